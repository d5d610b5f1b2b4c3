// The calculator's commands and edit operations. The register is numstack[oldindex];
// each operation evaluates above it and leaves the stack at the register.
#include "compute.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "corutils.h"
#include "display.h"
#include "float.h"
#include "getparam.h"
#include "globals.h"
#include "ops.h"
#include "proc.h"
#include "scrin.h"
#include "scrout.h"
#include "termutils.h"

// Runs the calculator: dijkstra evaluates text onto numstack above the register, and each command
// then calls resetstack so ni is back at the register with no operator waiting. evaluate works on
// mathstring and reports faults itself. compute0 works on the text from the cursor and folds its
// value into the register by operation code. regdis types fpresult at the cursor.
char fpresult[FPRESULTLEN + 1] = "0";

// The register.
static double &reg() { return numstack[oldindex]; }

// Back to the register with no operator waiting.
static void resetstack() {
    ni = oldindex;
    opindex = 0;
}

void evaluate() {
    dijkstra(mathstring, int(strnlen(mathstring, sizeof mathstring)));
    if (fperror != 0) {
        // fperror 2 means overflow; any other nonzero value is shown as a syntax error.
        diserr(fperror == 2 ? "Overflow Error" : "Syntax Error");
        fperror = 0;
        resetstack();
        return;
    }
    char shown[40];
    snprintf(shown, sizeof shown, " = %.8g", numstack[ni]);
    char cmd[DUMSGLEN];
    snprintf(cmd, sizeof cmd, "$CL%s", shown);
    dutransmit(cmd);
    shadowappend(shown);
    resetstack();
    gcr();
}

// The register combined with v by the operation code; false on an arithmetic fault.
static bool combine(int code, double v) {
    double r = reg();
    switch (code) {
    case 42:
        r = v;
        break;
    case 43:
        r += v;
        break;
    case 44:
        r -= v;
        break;
    case 45:
        r *= v;
        break;
    default:
        // Code 46, and any code not listed, divides; dividing by zero fails and leaves the
        // register as it was.
        if (v == 0) return false;
        r /= v;
        break;
    }
    // An infinite or NaN result also leaves the register unchanged.
    if (!std::isfinite(r)) return false;
    reg() = r;
    return true;
}

void compute0() {
    COREFILE &c = cc();
    LINE *l = c.lnptr;
    int col = c.curcol;
    // Bytes from the cursor to the line's end: length 10 at column 4 gives 7; a cursor past the
    // end gives empty text.
    int len = l && col >= 1 && col <= l->length ? l->length - (col - 1) : 0;
    const char *text = len > 0 ? reinterpret_cast<const char *>(textbase + l->index + col - 1) : "";
    dijkstra(text, len);
    if (fperror == 0) {
        double v = numstack[ni];
        resetstack();
        if (!combine(type, v)) fperror = 2;
    }
    resetstack();
    redisplay = RD_FLOAT;
}

void reginc() {
    if (std::isfinite(reg() + 1)) reg() += 1;
    resetstack();
}

void regclear() {
    reg() = 0;
    resetstack();
}

void regdis() {
    char text[FPRESULTLEN + 1];
    memcpy(text, fpresult, sizeof text);
    // View types 1, 2 and 7 take the characters as record input, the others as text.
    bool record = cc().viewtype == 1 || cc().viewtype == 2 || cc().viewtype == 7;
    for (const char *p = text; *p; p++) {
        holdch = *p;
        if (record)
            bldrec();
        else
            bldtxt();
    }
    redisplay = RD_LINE;
}

void regshow() {
    double r = reg();
    // NaN becomes 0 and values beyond int are clamped; the rest truncate toward zero, so 3.9 gives
    // 3 and -2.7 gives -2.
    int whole = std::isnan(r)          ? 0
                : r >= double(INT_MAX) ? INT_MAX
                : r <= double(INT_MIN) ? INT_MIN
                                       : int(r);
    setresult(whole);
    resetstack();
    redisplay = RD_FLOAT;
}
