// The engine's semantic commands: the transformation file and the analysis of the
// expression on the current line.
#include <cstring>
#include "nembo.h"
#include "corutils.h"
#include "getparam.h"
#include "ops.h"
#include "semantic.h"
#include "uninstall.h"

constexpr int B_SM = 1 << 10;

// SMTRANSF: remove the semantic transformations, read the file; no name is recorded.
void vreadsem() {
    uninstall_n(11);
    read_sem_trans(curfile);
    installed |= B_SM;
}

// Code 106: the current line, cut to fit `semexpr`, analysed into corefile 14.
void vmakepre() {
    const LINE *l = cc().lnptr;
    int n = 0;
    if (l && l != cc().header && l->length > 0) {
        n = l->length < SEMEXPRLEN - 1 ? l->length : SEMEXPRLEN - 1;
        memcpy(semexpr, textbase + l->index, size_t(n));
    }
    semexpr[n] = 0;
    analyse_sem_expr(semexpr);
}
