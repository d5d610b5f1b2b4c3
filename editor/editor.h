// The main loop and the edit-operation table.
#pragma once

// Side-effect flags of an edit operation.
enum : int {
    SE_L = 1, // recompute curline afterwards
    SE_E = 2, // mark the corefile edited afterwards
    SE_4 = 4, // set in some rows; no effect in the loop
    SE_F = 8, // refused while the store is full
};

constexpr int NOPS = 107; // operation codes 0 to 106
constexpr int NVIEWS = 8; // view types 0 to 7

struct edtable {
    int sideffects;            // SE_ flags
    int replimit;              // runs in a row allowed while repflag is 0
    int cmpmask;               // views in which it runs whatever the line's kind
    void (*operatn[NVIEWS])(); // one operation per view type
};

extern const edtable edittable[NOPS];
extern const int viewmask[7]; // views in which a line of each kind may be edited
extern const int editmask[NVIEWS];

extern int opcount;  // runs in a row of the last code, the first counting 0
extern int prevtype; // the code of the previous pass
extern long opsrun;  // operations dispatched since start

void editor();   // the main loop; returns when overflg is 1
int refused();   // 1 when the loop must drop the code in `type` here and now
void dispatch(); // run the operation of `type` and bring the screen up to date
