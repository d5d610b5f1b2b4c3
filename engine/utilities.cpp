// Preselection matching and the table index.
#include "utilities.h"
#include <cstdlib>
#include "trees.h"

pre_rule pre_match = nullptr;
int pre_status = 0;
char *bad_pst = nullptr;
int attr_form = 0;
const char *const pre_error[7] = {
    "",
    "No preselection rule",
    "Attribute error in PST",
    "No matching PST: ",
    "Matching PST has no right-hand side: ",
    "PST has no lexical entry: ",
    "All is well!",
};

const unsigned char *find_pst(const unsigned char *text, int) { return text; }
const unsigned char *analyze_pre(const unsigned char *text) { return text; }
comp_attr attr_from_pre() { return nullptr; }
int bool_from_pre() { return 0; }
int match_index(treenode *, const unsigned char *, int *size) {
    *size = 0;
    return -1;
}
void pre_report() {}
