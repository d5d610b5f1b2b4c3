// The expression evaluator. Operators wait on `opstack` until an arriving operator
// of no higher priority pushes them out; values wait on `numstack` above the register.
// Every result is checked: a division by zero or a value that is not finite is an
// arithmetic fault (2), so no floating-point trap is needed. A SIGFPE that arrives
// anyway while an expression is evaluated still ends it with the same error.
#include "float.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstdint>

#include "syshandler.h"

double numstack[NSTACK];
int ni = 1;
int oldindex = 1;
int opstack[NSTACK];
int opindex = 0;
int fperror = 0;
double fp_num = 0;
int fpnumused = 0;

// Character classes, which are also the operator codes.
enum : int {
    X_DIGIT = 0,
    X_SPACE = 1,
    X_POINT = 2,
    X_EXP = 3,
    X_PLUS = 4,
    X_MINUS = 5,
    X_END = 6,
    X_TIMES = 7,
    X_DIV = 8,
    X_OPEN = 9,
    X_CLOSE = 10,
    X_NEG = 11, // unary minus
    X_LESS = 12,
    X_EQUAL = 13,
    X_GREATER = 14,
    X_AND = 15,
    X_OR = 16,
    X_POS = 17, // unary plus
    X_SKIP = 18,
    X_NCLASS = 19,
};

// Classes of the codes 32 to 62; every other code ends an expression.
static constexpr int typextable[31] = {
    X_SPACE,   // ' '
    X_OR,      // '!'
    X_END,     // '"'
    X_SKIP,    // '#'
    X_END,     // '$'
    X_END,     // '%'
    X_AND,     // '&'
    X_EXP,     // '\''
    X_OPEN,    // '('
    X_CLOSE,   // ')'
    X_TIMES,   // '*'
    X_PLUS,    // '+'
    X_END,     // ','
    X_MINUS,   // '-'
    X_POINT,   // '.'
    X_DIV,     // '/'
    X_DIGIT,   // '0'
    X_DIGIT,   // '1'
    X_DIGIT,   // '2'
    X_DIGIT,   // '3'
    X_DIGIT,   // '4'
    X_DIGIT,   // '5'
    X_DIGIT,   // '6'
    X_DIGIT,   // '7'
    X_DIGIT,   // '8'
    X_DIGIT,   // '9'
    X_END,     // ':'
    X_END,     // ';'
    X_LESS,    // '<'
    X_EQUAL,   // '='
    X_GREATER, // '>'
};

// Priority of an arriving operator and of one on the stack, by operator code.
//                                  0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18
static constexpr int iprior[X_NCLASS] = {0, 0, 0, 0, 5, 5, 0, 6, 6, 8, 1, 7, 4, 4, 4, 3, 2, 0, 0};
static constexpr int sprior[X_NCLASS] = {0, 0, 0, 0, 5, 5, 0, 6, 6, 0, 0, 6, 4, 4, 4, 3, 2, 0, 0};

// The class of one byte.
static int typex(unsigned char c) { return c >= 32 && c <= 62 ? typextable[c - 32] : X_END; }

// The number reader's classes and states.
enum : int { F_DIGIT, F_SPACE, F_POINT, F_EXP, F_PLUS, F_MINUS, F_OTHER, F_NCLASS };
constexpr int FLEND = -1; // the number ends before this character

// Next state by class and state (states: 1 start, 2 after a sign, 3 integer digits,
// 4 after the point, 5 fraction digits, 6 after the exponent mark, 7 after the
// exponent's sign, 0 exponent digits).
//                                                 0      1      2      3      4      5      6 7
static constexpr int fltable[F_NCLASS][8] = {
    /* digit */ {0, 3, 3, 3, 5, 5, 0, 0},
    /* space */ {FLEND, 1, 2, FLEND, FLEND, FLEND, FLEND, FLEND},
    /* point */ {FLEND, 4, 4, 4, FLEND, FLEND, FLEND, FLEND},
    /* exp   */ {FLEND, 6, 6, 6, FLEND, 6, FLEND, FLEND},
    /* plus  */ {FLEND, 2, FLEND, FLEND, FLEND, FLEND, 7, FLEND},
    /* minus */ {FLEND, 2, FLEND, FLEND, FLEND, FLEND, 7, FLEND},
    /* other */ {FLEND, FLEND, FLEND, FLEND, FLEND, FLEND, FLEND, FLEND},
};

constexpr int MAXMANT = 99999999; // past this a digit only scales the number
constexpr int MAXEXP = 9999;      // exponents saturate here
constexpr int MAXSCALE = 1000000; // and scale steps here

// The reader's class of one byte.
static int flclass(unsigned char c) {
    if (c >= '0' && c <= '9') return F_DIGIT;
    switch (c) {
    case ' ':
        return F_SPACE;
    case '.':
        return F_POINT;
    case '\'':
        return F_EXP;
    case '+':
        return F_PLUS;
    case '-':
        return F_MINUS;
    default:
        return F_OTHER;
    }
}

// mantissa × 10^power by repeated steps, stopping once the value is 0 or not finite.
static double scale10(double v, int power) {
    for (; power > 0 && std::isfinite(v); power--)
        v *= 10;
    for (; power < 0 && v != 0; power++)
        v /= 10;
    return v;
}

double flread(const char *text, int len, int *used) {
    int state = 1, mantissa = 0, flexp = 0, exponent = 0;
    bool negmant = false, negexp = false;
    int i = 0;
    for (; i < len; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int cls = flclass(c);
        int next = fltable[cls][state];
        if (next == FLEND) break;
        if (cls == F_DIGIT) {
            int d = c - '0';
            if (state >= 1 && state <= 3) {
                if (mantissa > MAXMANT)
                    flexp = std::min(flexp + 1, MAXSCALE);
                else
                    mantissa = mantissa * 10 + d;
            } else if (state == 4 || state == 5) {
                if (mantissa <= MAXMANT) {
                    mantissa = mantissa * 10 + d;
                    flexp = std::max(flexp - 1, -MAXSCALE);
                }
            } else {
                exponent = std::min(exponent * 10 + d, MAXEXP);
            }
        } else if (cls == F_EXP && state <= 2) {
            mantissa = 1;
        } else if (cls == F_MINUS) {
            (state == 1 ? negmant : negexp) = true;
        }
        state = next;
    }
    *used = i;
    if (mantissa == 0) return 0;
    double v = scale10(negmant ? -mantissa : mantissa, (negexp ? -exponent : exponent) + flexp);
    float single = static_cast<float>(v);
    if (!std::isfinite(v) || !std::isfinite(single)) fperror = 2;
    return single;
}

// Reading state of the running evaluation.
static const char *expstart;
static int expptr, explen;
static int unary;

// Recovery from a floating-point trap during an evaluation.
static sigjmp_buf fpjump;
static volatile sig_atomic_t inexpr;

// SIGFPE: the running evaluation ends with an overflow; elsewhere the default action.
static void fphandler(int) {
    if (inexpr) {
        fperror = 2;
        siglongjmp(fpjump, 1);
    }
    signal(SIGFPE, SIG_DFL);
}

// Push a value; a full stack is a syntax error.
static void pushnum(double v) {
    if (ni >= NSTACK - 1) {
        fperror = 1;
        return;
    }
    numstack[++ni] = v;
}

// Push an operator; a full stack is a syntax error.
static void pushop(int op) {
    if (opindex >= NSTACK - 1) {
        fperror = 1;
        return;
    }
    opstack[++opindex] = op;
}

// The result of a binary operator, or NAN with fperror set.
static double apply(int op, double a, double b) {
    switch (op) {
    case X_PLUS:
        return a + b;
    case X_MINUS:
        return a - b;
    case X_TIMES:
        return a * b;
    case X_DIV:
        if (b == 0) fperror = 2;
        return b == 0 ? NAN : a / b;
    case X_LESS:
        return a < b;
    case X_GREATER:
        return a > b;
    case X_EQUAL:
        return std::fabs(a - b) <= 1e-8 * std::max(std::fabs(a), std::fabs(b));
    case X_AND:
        return a * b >= 1e-12;
    case X_OR:
        return a + b >= 1e-12;
    default: // an unclosed "("
        fperror = 1;
        return NAN;
    }
}

// Apply stacked operators while the arriving priority is not above theirs.
static void unstack(int prior) {
    while (opindex > 0 && fperror == 0 && prior <= sprior[opstack[opindex]]) {
        int op = opstack[opindex];
        int need = op == X_NEG ? 1 : 2;
        if (ni - oldindex < need) {
            fperror = 1;
            return;
        }
        opindex--;
        double r = op == X_NEG ? -numstack[ni] : apply(op, numstack[ni - 1], numstack[ni]);
        if (fperror == 0 && !std::isfinite(r)) fperror = 2;
        if (fperror != 0) return;
        ni -= need - 1;
        numstack[ni] = r;
    }
}

// One step at expptr; -1 in fperror marks the end of the expression.
static void step() {
    unsigned char c = expptr < explen ? static_cast<unsigned char>(expstart[expptr]) : 0;
    int cls = typex(c);
    if (cls == X_DIGIT || cls == X_POINT || cls == X_EXP) {
        int n = 0;
        double v = flread(expstart + expptr, explen - expptr, &n);
        expptr += n;
        if (fperror == 0) pushnum(v);
        unary = 0;
        return;
    }
    if (expptr < explen) expptr++;
    if (cls == X_SPACE || cls == X_END) {
        unstack(0);
        if (fperror == 0) fperror = -1;
    } else if (cls == X_CLOSE) {
        unstack(iprior[X_CLOSE]);
        if (fperror != 0) return;
        if (opindex == 0) {
            fperror = 1;
            return;
        }
        opindex--;
        unary = 0;
    } else if (cls == X_SKIP || (cls == X_PLUS && unary)) {
        // "#" and unary plus change nothing
    } else {
        int op = cls == X_MINUS && unary ? X_NEG : cls;
        unstack(iprior[op]);
        if (fperror == 0) pushop(op);
        unary = 1;
    }
}

int dijkstra(const char *eptr, int elen) {
    static bool hooked = false;
    if (!hooked) {
        setfpehook(fphandler);
        hooked = true;
    }
    ni = oldindex;
    opindex = 0;
    fperror = 0;
    unary = 1;
    expstart = eptr;
    explen = eptr ? (elen > 0 ? elen : 0) : 0;
    expptr = 0;
    while (expptr < explen && expstart[expptr] == ' ')
        expptr++;
    if (expptr == explen || expstart[expptr] == 0) {
        fperror = 1;
    } else if (sigsetjmp(fpjump, 1) == 0) { // the mask comes back unblocked
        inexpr = 1;
        while (fperror == 0)
            step();
    }
    inexpr = 0;
    if (fperror == -1) fperror = ni == oldindex + 1 ? 0 : 1;
    if (fperror != 0) {
        ni = oldindex;
        opindex = 0;
    } else {
        fp_num = numstack[ni];
    }
    fpnumused = expptr;
    return expptr;
}
