// The generation-run globals shared by the engine modules.
#include "syn_globals.h"

pre_rule preselect_list = nullptr;
int morph_passes[MPROWS][MPCOLS];
treenode *current_node = nullptr;

void init_morph_passes() {
    // Zeroing every entry first leaves entries 0 and 3..5 at 0 in each row, so only entries 1 and
    // 2 name passes.
    for (auto &row : morph_passes)
        for (int &e : row)
            e = 0;
    for (int r = 0; r < PHONOROW; r++) {
        morph_passes[r][1] = 5;
        morph_passes[r][2] = 6;
    }
    morph_passes[PHONOROW][1] = 22;
    morph_passes[PHONOROW][2] = 23;
}
