// Parameter entry for the named commands.
#include "getparam.h"
#include "commands.h"
#include "globals.h"
#include "linutils.h"
#include "scrin.h"
#include "scrout.h"
#include <climits>
#include <cstring>

char pstring[PSTRLEN];
int sptr = 1, tptr = 0;
int param[NPARAM];
int paramcount = 0, cmdptr = 0, done = 0;
int ctrlmode = 0, xlate = 0;

char curfile[NAMELEN + 1];
char scanpattern[STRLEN + 1];
char mrgstring[STRLEN + 1];
char expression[STRLEN + 1];
char sysstring[STRLEN + 1];
char termstring[STRLEN + 1];
char picstring[STRLEN + 1];
char mathstring[STRLEN + 1];
char recboolcheck[STRLEN + 1];
char targetstring[STRLEN + 1];
char listfile[STRLEN + 1];
char listinitfile[STRLEN + 1];
char v_error[STRLEN + 1];

static_assert(NAMELEN == STRLEN && FKEYLEN == STRLEN, "every string buffer holds 48 bytes");

// Qualifier:            "0"      "1"      "2"          "3"        "4"         "5"
char *const destination[NDEST] = {nullptr, curfile, scanpattern, mrgstring, expression, sysstring,
                                  // "6" to "?": function keys 0 to 9
                                  fn[0], fn[1], fn[2], fn[3], fn[4], fn[5], fn[6], fn[7], fn[8],
                                  fn[9],
                                  // "@"     "A"        "B"         "C"           "D"
                                  termstring, picstring, mathstring, recboolcheck, targetstring,
                                  // "E"   "F"           "G"
                                  listfile, listinitfile, v_error};
const int ctrltype[NDEST] = {1, 0, 1, 1, 0, 0,             // "0" to "5"
                             1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // "6" to "?"
                             1, 0, 0, 0, 0, 0, 0, 1};      // "@" to "G"

// The prompt words: modes 0 to 2, then the parameter letters "c" to "k".
static const char *const prompts[12] = {
    "Command ", "Typing  ", "Insert  ", "String  ", "Digit   ", "<return>",
    "Filename", "Integer ", "Integer ", "Integer ", "Integer ", "Letter  ",
};

const char *promptword(int ptype) { return ptype >= 0 && ptype < 12 ? prompts[ptype] : ""; }

void prmptpar(int ptype) {
    if (ptype >= 0 && ptype < 12) putstring(prompts[ptype], 'm');
}

// The current pair of the command's type string: letter and qualifier.
static const char *curpair() { return commands[cmdptr].paramtype + tptr; }

void disprompt() { prmptpar(curpair()[0] - 96); }

// The character before sptr on the parameter line, 0 at the start.
static char prevch() { return sptr > 1 ? pstring[sptr - 1] : 0; }

// add: store the key and echo it, while fewer than 48 characters are stored.
static void adch() {
    if (sptr > MAXTYPED) return progress(" 48 characters at most: the rest is dropped ");
    pstring[sptr++] = holdch;
    pstring[sptr] = 0;
    putcmdlett((unsigned char)holdch);
}

// add-first: only at the start of a field.
static void adfirst() {
    if (sptr == 1 || prevch() == '|') adch();
}

// add-nostar: nothing may follow a "*".
static void adnostar() {
    if (prevch() != '*') adch();
}

// digit: a digit not above the qualifier digit, as the only character of the field.
static void addig() {
    if (holdch <= curpair()[1]) adfirst();
}

// rub: step back one character; over a "|" back to the previous parameter.
static void delop() {
    if (sptr == 1) {
        del = 2;
        return;
    }
    sptr--;
    backspace();
    if (pstring[sptr] == '|' && tptr >= 2) {
        tptr -= 2;
        disprompt();
    }
    pstring[sptr] = 0;
}

// next: "|" moves to the next parameter, when there is one.
static void barop() {
    if (curpair()[2] == 0 || sptr >= PSTRLEN - 1) return;
    pstring[sptr++] = '|';
    pstring[sptr] = 0;
    putcmdlett('|');
    tptr += 2;
    disprompt();
}

// end: close the line with a "|" that is not echoed.
static void retop() {
    if (sptr < PSTRLEN - 1) pstring[sptr++] = '|';
    pstring[sptr] = 0;
    done = 1;
}

static void ignore() {}

// A key a file name cannot hold is dropped, and the help line says so.
static void ignorename() { progress(" Only letters, digits and - . / _ ~ in a file name "); }

#define END retop
#define ADD adch
#define RUB delop
#define NEXT barop
#define IGN ignore
#define ADDF adfirst
#define ADDN adnostar
#define DIG addig
#define IGNF ignorename
// clang-format off
void (*const optable[9][8])() = {
    //       return punct digit letter rubout "-"   "*"   "|"
    /* c */ {END,   ADD,  ADD,  ADD,   RUB,   ADD,  ADD,  NEXT},
    /* d */ {END,   IGN,  DIG,  IGN,   RUB,   IGN,  IGN,  NEXT},
    /* e */ {END,   IGN,  IGN,  IGN,   RUB,   IGN,  IGN,  NEXT},
    /* f */ {END,   IGNF, ADDN, ADDN,  RUB,   ADDN, ADDF, NEXT},
    /* g */ {END,   IGN,  ADDN, IGN,   RUB,   IGN,  ADDF, NEXT},
    /* h */ {END,   IGN,  ADDN, IGN,   RUB,   ADDF, ADDF, NEXT},
    /* i */ {END,   IGN,  ADD,  IGN,   RUB,   IGN,  IGN,  NEXT},
    /* j */ {END,   IGN,  ADD,  IGN,   RUB,   ADDF, IGN,  NEXT},
    /* k */ {END,   IGN,  IGN,  ADDF,  RUB,   IGN,  IGN,  NEXT},
};
// clang-format on
#undef END
#undef ADD
#undef RUB
#undef NEXT
#undef IGN
#undef ADDF
#undef ADDN
#undef DIG
#undef IGNF

// Entry class of the key just read: 1 return ... 5 rubout, 6 "-", 7 "*", 8 "|".
static int entryclass() {
    if (type >= 2 && type <= 4) {
        if (holdch == '*') return 7;
        if (holdch == '-') return 6;
        if (holdch == '|') return 8;
    }
    return type;
}

// Read keys until one of class 1 to 5 arrives, the command cursor shown meanwhile.
static void getkey() {
    cmdcur();
    do
        fetchchar();
    while (type < 1 || type > 5);
    rmcmdcur();
}

void add_defaults() {
    int bars = 0;
    for (int i = 1; i < sptr && pstring[i]; i++)
        if (pstring[i] == '|') bars++;
    if (bars < 1) bars = 1;
    const char *d = commands[cmdptr].defstr;
    while (*d && bars > 0)
        if (*d++ == '|') bars--;
    int n = (int)strlen(pstring + 1) + 1; // end of the line as stored
    while (*d && n < PSTRLEN - 1)
        pstring[n++] = *d++;
    pstring[n] = 0;
}

// Step sptr to the "|" that closes the current field (or to the end of the line).
static void skipfield() {
    while (sptr < PSTRLEN - 1 && pstring[sptr] && pstring[sptr] != '|')
        sptr++;
}

void gstr() {
    int q = curpair()[1] - '0';
    if (q < 0 || q >= NDEST) return skipfield();
    char *dest = destination[q];
    int brace = ctrltype[q];
    if (q == 0) {
        if (param[1] < 0 || param[1] >= NFKEYS) return skipfield();
        dest = fn[param[1]];
        brace = 1;
    }
    int n = 0;
    if (curpair()[0] == 'f' && pstring[sptr] == '*') {
        const char *name = cc().filname;
        while (n < STRLEN && name[n]) {
            dest[n] = name[n];
            n++;
        }
        sptr++;
    } else {
        ctrlmode = 0;
        xlate = 1;
        for (; sptr < PSTRLEN - 1 && pstring[sptr] && pstring[sptr] != '|'; sptr++) {
            if (!brace) {
                if (n < STRLEN) dest[n++] = pstring[sptr];
            } else if (n < STRLEN) {
                n += transchar((unsigned char)pstring[sptr], dest + n);
            }
        }
    }
    dest[n] = 0;
    skipfield();
}

// Line number of the first (upper) or last line of the current corefile's block.
static int starline(bool last) {
    COREFILE &c = cc();
    if (c.starcount < 1 || (!c.starA && !c.starB)) return last ? 200000 : 1;
    int a = c.starA ? linenum(c.starA) : -1;
    int b = c.starB ? linenum(c.starB) : -1;
    if (a < 0) a = b;
    if (b < 0) b = a;
    if (last) return a > b ? a : b;
    return a < b ? a : b;
}

void gint() {
    int value = 0;
    if (pstring[sptr] == '*') {
        value = starline(curpair()[1] == 'L');
        sptr++;
    } else {
        bool negative = false;
        for (; sptr < PSTRLEN - 1 && pstring[sptr] && pstring[sptr] != '|'; sptr++) {
            char ch = pstring[sptr];
            if (ch == '-') negative = true;
            if (ch < '0' || ch > '9') continue;
            int digit = ch - '0';
            value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
        }
        if (negative) value = -value;
    }
    if (paramcount > 0 && paramcount < NPARAM) param[paramcount] = value;
    skipfield();
}

// Convert one single-character field: "d" digit or "k" letter, 0 when empty.
static void gchar() {
    char ch = pstring[sptr];
    int value = 0;
    if (curpair()[0] == 'd' && ch >= '0' && ch <= '9') value = ch - '0';
    if (curpair()[0] == 'k') {
        if (ch >= 'a' && ch <= 'z') value = ch - 'a' + 1;
        if (ch >= 'A' && ch <= 'Z') value = ch - 'A' + 1;
    }
    if (paramcount > 0 && paramcount < NPARAM) param[paramcount] = value;
    skipfield();
}

// Walk the type string pair by pair and convert the completed line.
static void convert() {
    tptr = 0;
    paramcount = 1;
    sptr = 1;
    const char *types = commands[cmdptr].paramtype;
    while (types[tptr] && types[tptr + 1]) {
        switch (types[tptr]) {
        case 'c':
        case 'f':
            gstr();
            break;
        case 'd':
        case 'k':
            gchar();
            break;
        case 'g':
        case 'h':
        case 'i':
        case 'j':
            gint();
            break;
        default:
            skipfield();
            break;
        }
        tptr += 2;
        paramcount++;
        if (pstring[sptr] == '|') sptr++;
    }
}

void beginparam() {
    del = 0;
    done = 0;
    sptr = 1;
    tptr = 0;
    memset(pstring, 0, sizeof pstring);
    for (int &p : param)
        p = 0;
    disprompt();
}

void paramkey() {
    int letter = curpair()[0] - 'c';
    if (letter < 0 || letter > 8) letter = 2; // an unknown letter takes nothing, like "e"
    int cls = entryclass();
    if (cls >= 1 && cls <= 8) optable[letter][cls - 1]();
}

void endparam() {
    add_defaults();
    convert();
}

void getparam() {
    beginparam();
    while (!del && !done) {
        getkey();
        paramkey();
    }
    if (del) return;
    endparam();
}

// The brace notation's control table: a character typed inside braces and the
// code stored for it. Any other character keeps its low five bits.
struct bracecode {
    char typed;
    unsigned char stored;
};
// clang-format off
constexpr bracecode bracetable[] = {
    // typed  stored
    {'!', 124}, // "|"
    {'$', 254},
    {'%', 247},
    {'&', 214},
    {'(', 123}, // "{"
    {')', 125}, // "}"
    {'-', 217},
    {'.', 246},
    {'/', 127},
    {':', 245},
    {'<', 251},
    {'=', 211},
    {'>', 252},
    {'?', 241},
    {'^', 253},
    {'`', 126}, // "~"
};
// clang-format on
constexpr int CTRLMASK = 0x1F;

// Stored code of a character typed inside braces.
static int ctrlcode(int ch) {
    for (const bracecode &b : bracetable)
        if (b.typed == ch) return b.stored;
    return ch & CTRLMASK;
}

int transchar(int ch, char *dest) {
    ch &= 0xFF;
    if (xlate == 1) {
        if (ch == '{') {
            ctrlmode = 1;
            return 0;
        }
        if (ch == '}') { // a closing brace is never stored, in control mode or not
            ctrlmode = 0;
            return 0;
        }
        if (ctrlmode) ch = ctrlcode(ch);
    }
    if (ch == 0 || ch == 0xFF) return 0; // neither may enter a text
    *dest = (char)ch;
    return 1;
}

// Typed character for a stored code that is shown inside braces, 0 for others.
static int typedcode(int ch) {
    if (ch == 30) return '~'; // "^" stands for 253, so 30 is typed by its other letter
    if (ch >= 1 && ch <= CTRLMASK) return ch + 64;
    for (const bracecode &b : bracetable)
        if (b.stored == ch) return (unsigned char)b.typed;
    return 0;
}

int untranschar(int ch, char *dest) {
    ch &= 0xFF;
    int n = 0;
    int typed = typedcode(ch);
    if (typed) {
        if (!ctrlmode) dest[n++] = '{';
        ctrlmode = 1;
        dest[n++] = (char)typed;
        return n;
    }
    if (ctrlmode) {
        dest[n++] = '}';
        ctrlmode = 0;
    }
    if (ch != 0) dest[n++] = (char)ch;
    return n;
}
