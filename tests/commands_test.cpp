/*
 * Checks the command table against a reference, the entry of a command's parameter line and its
 * conversion into param, curfile and pstring, the brace notation for control codes, and the
 * effects of the setting commands on editor globals. key sets holdch and type as the key reader
 * would and calls paramkey; enter runs beginparam, feeds keys until del or done, then endparam;
 * run adds the row's checker and operation unless del became 2. The CommandLoop tests instead push
 * keystrokes with pushfn and let getcmnd or prcmnd read them. All steps work on shared globals, so
 * each fixture resets the store, the corefile and the function-key texts first.
 */
#include <gtest/gtest.h>
#include "kelutils.h"
#include <climits>
#include <cstring>
#include <string>
#include "commands.h"
#include "corutils.h"
#include "display.h"
#include "editor.h"
#include "getparam.h"
#include "globals.h"
#include "keyfeed.h"
#include "pending.h"
#include "reformat.h"
#include "prcmnd.h"
#include "sys_linux.h"
#include "scrin.h"
#include "scrout.h"
#include "build.h"
#include "cursors.h"
#include "file.h"
#include "tabs.h"
#include "terminal.h"

namespace {

// One row of the command table as the command reference lists it.
struct RowRef {
    int row;
    const char *name;
    // Side-effect letters, turned into CS_ bits by effectbits.
    const char *effects; // letters W N L R F
    // Two characters per parameter; the first is a letter whose place in the alphabet indexes
    // promptword, so 'f' - 96 = 6 gives "Filename".
    const char *types;
    // Defaults separated by "|", whose first field is never used.
    const char *defaults;
    const char *words; // prompt words of the parameters, in order
    const char *prompt;
};

// clang-format off
const RowRef reference[] = {
    {0, "FETCH", "WNL", "f1gUgLcC", "|1|200000||", "Filename Integer Integer String", ""},
    {1, "GOODBYE", "", "e ", "|", "<return>", ""},
    {2, "OVERWRITE", "", "f1gUgL", "|1|200000|", "Filename Integer Integer", ""},
    {3, "JOIN", "", "f1gUgL", "|1|200000|", "Filename Integer Integer", ""},
    {4, "FIND", "LR", "d7c2", "||", "Digit String", "0:char; 1:word; 2:line; 3:sent; 4:up; 5:rec; 6:check; 7: pattern"},
    {5, "SCANSET", "", "d7c2", "||", "Digit String", "0:char; 1:word; 2:line; 3:sent; 4:up; 5:rec; 6:check; 7: pattern"},
    {6, "DELETE", "", "f1", "|", "Filename", ""},
    {7, "SORT", "LF", "d3j gUgL", "|15|1|200000|", "Digit Integer Integer Integer", "0:ascending; 1:descending | keylength | startline | endline"},
    {8, "HYPHENS", "", "d3", "|", "Digit", "degree of hyphenation"},
    {9, "JUSTIFY", "", "d1", "|", "Digit", "0:no justification   1:right justify"},
    {10, "SAVE", "", "f1gUgL", "|1|200000|", "Filename Integer Integer", ""},
    {11, "CLEAR", "WNL", "e ", "|", "<return>", ""},
    {12, "POSITION", "L", "hUj ", "||", "Integer Integer", ""},
    {13, "ADVANCE", "L", "j j ", "||", "Integer Integer", ""},
    {14, "APPEND", "F", "f1gUgLcC", "|1|200000||", "Filename Integer Integer String", ""},
    {15, "INSERT", "F", "f1gUgLcC", "|1|200000||", "Filename Integer Integer String", ""},
    {16, "GENERATE DISPLAY", "", "e ", "|", "<return>", ""},
    {17, "BEGIN", "L", "e ", "|", "<return>", ""},
    {18, "FUNCTION", "", "d9c0", "||", "Digit String", ""},
    {19, "TEMPLATE", "W", "d4f1", "||", "Digit Filename", "0,1:record template; 2:merge template"},
    {20, "PROCEDURE", "R", "f1", "|", "Filename", ""},
    {21, "NAME", "N", "f1", "|", "Filename", ""},
    {22, "MARGINS", "", "i i ", "||", "Integer Integer", ""},
    {23, "EVALUATE", "", "cB", "|", "String", ""},
    {24, "VIEW", "F", "d2", "|", "Digit", ""},
    {25, "OBJECT", "W", "d7", "|", "Digit", "0:txt 1:rec/txt 2:rec/tmp 3:lin/txt 4:lin/gr 5:mat/txt 6:mat/gr 7:page"},
    {26, "CORE", "NL", "i ", "|", "Integer", ""},
    {27, "RUN", "W", "f1", "|", "Filename", ""},
    {28, "SHELL", "", "c5", "|", "String", ""},
    {29, "UNIX SHELL", "", "c5", "|", "String", ""},
    {30, "CDIRECTORY", "", "c5", "|", "String", "enter directory string; <return> displays current directory"},
    {31, "ASK", "R", "i f1", "||", "Integer Filename", ""},
    {32, "KEY", "", "i i ", "||", "Integer Integer", "enter key and operation"},
    {33, "FONT", "", "i i ", "||", "Integer Integer", "enter key and output Value"},
    {34, "EDITOR OPTION", "", "i ", "|", "Integer", "0,1,2 RETN opt; 3,4 rpt lim; 5,6 FE opt; 7,8 TAB opt; 9,10 SA opt"},
    {35, "TAB", "", "i ", "|", "Integer", "enter tab interval"},
    {36, "EXPRESSION", "", "c4", "|", "String", ""},
    {37, "MERGE", "", "c3", "|", "String", ""},
    {38, "IDENTIFY", "", "e ", "|", "<return>", ""},
    {39, "WINDOW", "", "i i ", "|200000|", "Integer Integer", ""},
    {40, "EMIT", "", "i gUgLd1", "|1|200000||", "Integer Integer Integer Digit", "corefile | firstline | lastline |0:kel output, 1:driver input"},
    {41, "SKEY", "", "d2", "|", "Digit", "0: ASCII; 1: French unaccented; 2: accents"},
    {42, "SWITCH", "", "d2", "|", "Digit", "0: to keybd/suspend; 1: to driver; 2: to keybd/abort"},
    {43, "ATTRIBUTE", "", "f1", "|", "Filename", "attribute file"},
    {44, "SYNTAX", "", "f1", "|", "Filename", "syntax file"},
    {45, "MORPHOLOGY", "", "f1", "|", "Filename", "morphology file"},
    {46, "LEXICON", "", "f1", "|", "Filename", "lexicon file"},
    {47, "TBLS", "", "f1", "|", "Filename", "tables file"},
    {48, "TMNLS", "", "f1", "|", "Filename", "terminals file"},
    {49, "USER", "", "f1", "|", "Filename", "user file"},
    {50, "IPA", "", "f1", "|", "Filename", "ipa tables file"},
    {51, "MRPHERROR", "", "f1", "|", "Filename", "morph errors file"},
    {52, "SMTRANSF", "", "f1", "|", "Filename", "semantic transf file"},
    {53, "TGINFO", "", "f1", "|", "Filename", "tag info file"},
    {54, "LXTRANSF", "", "f1", "|", "Filename", "lexical transf file"},
    {55, "RM_VFILES", "", "cA", "|", "String", "remove NEMBO files"},
    {56, "RXTRANSF", "", "i ", "|", "Integer", "transformation number"},
    {57, "VADDLEX", "", "f1", "|", "Filename", "lexicon file"},
    {58, "MPASSES", "", "i i i i i ", "0|0|0|0|0|", "Integer Integer Integer Integer Integer", "set morphology passes"},
    {59, "VDISPLAY", "", "i ", "|", "Integer", "0: 1: 2: ..."},
    {60, "VFREQ", "", "cA", "|", "String", "vary lexical frequency"},
    {61, "VROOTSET", "", "cA", "|", "String", "set error-test roots"},
    {62, "RANDOM SEED", "", "i ", "|", "Integer", "odd integer"},
    {63, "PSEED", "", "i ", "|", "Integer", "print random seed"},
    {64, "TSTINPUT", "", "f1", "|", "Filename", "test file"},
    {65, "VERROR", "", "i cG", "||", "Integer String", "error function string"},
    {66, "STORE", "", "d2d1", "||", "Digit Digit", "leafnodes(0),fulltrees(1),indenttrees(2)|core(0),driver(1)"},
    {67, "RECOVER", "", "cA", "||", "String", "stored tree filename"},
    {68, "VTALK", "", "d2", "|", "Digit", "specify root number"},
    {69, "ESCORE", "", "i i i i i i ", "0|0|0|0|0|0|", "Integer Integer Integer Integer Integer Integer", "missing/extra|order|lex|morph|phon|spell"},
    {70, "PERRORSCORES", "", "e ", "|", "<return>", "print error scores"},
    {71, "AUTOWRAP", "", "d1", "|", "Digit", "1: on, 0: off"},
    {72, "BYE", "", "e ", "|", "<return>", ""},
    {73, "CHANGE", "LF", "c2cD", "||", "String String", "scan pattern | replacement pattern"},
    {74, "DIRECTORY", "", "k1", "|", "Letter", "B: brief, F: full, T: top"},
    {75, "DTAB", "", "d1", "|", "Digit", "1: on, 0: off"},
    {76, "END", "L", "e ", "||", "<return>", ""},
    {77, "LIST", "", "fEgUgLi fF", "|1|200000|1|||", "Filename Integer Integer Integer Filename", "file | fromline | toline | numcopies | initfile"},
    {78, "NEWNAME", "", "f1fD", "||", "Filename Filename", "current file name | new file name"},
    {79, "UPDATE", "", "e ", "|", "<return>", ""},
    {80, "WSHIFT", "", "i ", "|", "Integer", "enter overlap"},
};
// clang-format on

int effectbits(const char *letters) {
    // Letters other than W, N, L, R and F add no bit.
    int bits = 0;
    for (const char *l = letters; *l; l++) {
        switch (*l) {
        case 'W':
            bits |= CS_W;
            break;
        case 'N':
            bits |= CS_N;
            break;
        case 'L':
            bits |= CS_L;
            break;
        case 'R':
            bits |= CS_R;
            break;
        case 'F':
            bits |= CS_F;
            break;
        }
    }
    return bits;
}

// promptword pads to eight columns, so trailing blanks are cut before comparing with the reference
// words.
std::string trim(const char *s) {
    std::string t = s;
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// An unknown name records a failure and falls back to row 0 so the test can carry on.
int rowof(const char *name) {
    for (int row = 0; row < NCMDS; row++)
        if (strcmp(commands[row].name, name) == 0) return row;
    ADD_FAILURE() << "no row " << name;
    return 0;
}

// Feed one key to the parameter entry: "\r" return, "\b" rubout, else a typing key.
void key(char ch) {
    // paramkey takes the key from holdch and its class from type: 1 return, 5 rubout, 3 digit, 4
    // letter, 2 anything else.
    holdch = ch;
    if (ch == '\r')
        type = 1;
    else if (ch == '\b')
        type = 5;
    else if (ch >= '0' && ch <= '9')
        type = 3;
    else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
        type = 4;
    else
        type = 2;
    paramkey();
}

// Enter the keys as the parameter line of the named command; convert when it ended.
void enter(const char *name, const std::string &keys) {
    cmdptr = rowof(name);
    beginparam();
    for (char ch : keys) {
        // Keys after the entry finished or was abandoned are not fed.
        if (del || done) break;
        key(ch);
    }
    // Conversion needs a finished line; an abandoned one leaves param untouched.
    if (done && !del) endparam();
}

// Enter the keys and run the row's checker and operation as the command loop does.
void run(const char *name, const std::string &keys) {
    enter(name, keys);
    const CMDSPEC &cmd = commands[cmdptr];
    // del 2 marks an abandoned line or a refusal; the checker can refuse, and then the operation
    // is skipped.
    if (del != 2 && cmd.checker) cmd.checker();
    if (del != 2 && cmd.cmdop) cmd.cmdop();
}

class Commands : public ::testing::Test {
  protected:
    void SetUp() override {
        resetstore();
        initcore();
        corenum = 1;
        core[1].viewtype = 0;
        core[1].filname[0] = 0;
        core[1].starcount = 0;
        core[1].starA = core[1].starB = nullptr;
        del = 0;
        for (auto &f : fn)
            f[0] = 0;
    }
};

TEST(CommandTable, EveryRowMatchesTheReference) {
    ASSERT_EQ(sizeof reference / sizeof reference[0], size_t(NCMDS));
    for (const RowRef &r : reference) {
        SCOPED_TRACE(r.name);
        const CMDSPEC &c = commands[r.row];
        EXPECT_STREQ(c.name, r.name);
        EXPECT_EQ(c.sideffects, effectbits(r.effects));
        EXPECT_STREQ(c.paramtype, r.types);
        EXPECT_STREQ(c.defstr, r.defaults);
        EXPECT_STREQ(c.prompt, r.prompt);
        std::string words;
        // Each parameter takes two characters of paramtype; a trailing odd character starts no
        // parameter.
        for (const char *t = c.paramtype; t[0] && t[1]; t += 2) {
            if (!words.empty()) words += ' ';
            words += trim(promptword(t[0] - 96));
        }
        EXPECT_EQ(words, r.words);
    }
    // The row at NCMDS is the end marker "**", with no checker or operation.
    EXPECT_STREQ(commands[NCMDS].name, "**");
    EXPECT_STREQ(commands[NCMDS].defstr, "|");
    EXPECT_EQ(commands[NCMDS].checker, nullptr);
    EXPECT_EQ(commands[NCMDS].cmdop, nullptr);
}

// Names must differ in their first two letters because getcmnd picks a command from two letters.
TEST(CommandTable, FirstTwoLettersAreUnique) {
    for (int a = 0; a < NCMDS; a++)
        for (int b = a + 1; b < NCMDS; b++)
            EXPECT_FALSE(commands[a].name[0] == commands[b].name[0] &&
                         commands[a].name[1] == commands[b].name[1])
                << commands[a].name << " " << commands[b].name;
}

// Return alone fills every parameter from the default string, whose first field is never used.
TEST_F(Commands, ReturnAloneTakesEveryDefault) {
    for (const RowRef &r : reference) {
        SCOPED_TRACE(r.name);
        enter(r.name, "\r");
        ASSERT_EQ(del, 0);
        const char *tail = strchr(r.defaults, '|');
        // From pstring[1] on, the line must be "|" and the defaults after the first field:
        // MPASSES's "0|0|0|0|0|" gives "|0|0|0|0|", GOODBYE's "|" gives "|".
        EXPECT_EQ(std::string(pstring + 1), std::string("|") + (tail ? tail + 1 : ""));
    }
}

TEST(PromptWords, ModesAndLetters) {
    const char *expected[] = {"Command ", "Typing  ", "Insert  ", "String  ",
                              "Digit   ", "<return>", "Filename", "Integer ",
                              "Integer ", "Integer ", "Integer ", "Letter  "};
    for (int i = 0; i < 12; i++)
        EXPECT_STREQ(promptword(i), expected[i]);
    // Indexes outside 0..11 give an empty word.
    EXPECT_STREQ(promptword(-1), "");
    EXPECT_STREQ(promptword(12), "");
}

struct EntryCase {
    const char *command;
    const char *keys;
    int p1, p2, p3;
    const char *file; // expected curfile, or null
};

TEST_F(Commands, ParameterLinesConvert) {
    // A typed "|" makes an empty field that converts to 0 rather than its default, so "30|"
    // differs from "30". A Letter converts to its place in the alphabet, either case, first letter
    // only: b 2, F 6, t 20. Digits too many for an int are held at INT_MAX or -INT_MAX.
    const EntryCase cases[] = {
        {"FETCH", "abc\r", 0, 1, 200000, "abc"},
        {"FETCH", "abc|5\r", 0, 5, 200000, "abc"},
        {"FETCH", "abc|5|9\r", 0, 5, 9, "abc"},
        {"FETCH", "abc||\r", 0, 0, 0, "abc"},         // fields typed empty give 0
        {"FETCH", "a*b|*|*\r", 0, 1, 200000, "ab"},   // "*" only first; no block
        {"FETCH", "ab:c d\r", 0, 1, 200000, "abcd"},  // punctuation is not part of a name
        {"FETCH", "abc|\b|7\r", 0, 7, 200000, "abc"}, // rubout over "|" and back
        {"FIND", "9x3\r", 3, 0, 0, nullptr},          // digits above 7 and letters ignored
        {"FIND", "33\r", 3, 0, 0, nullptr},           // one digit only
        {"SORT", "1|-20|3|4\r", 1, -20, 3, nullptr},
        {"SORT", "1|2-0\r", 1, 20, 1, nullptr}, // "-" only first
        {"POSITION", "-5|-3\r", -5, -3, 0, nullptr},
        {"POSITION", "*\r", 1, 0, 0, nullptr},
        {"CORE", "-5|\r", 5, 0, 0, nullptr}, // "-" ignored, "|" in the last field ignored
        {"WINDOW", "30\r", 30, 200000, 0, nullptr},
        {"WINDOW", "30|\r", 30, 0, 0, nullptr},
        {"DIRECTORY", "b\r", 2, 0, 0, nullptr},
        {"DIRECTORY", "F\r", 6, 0, 0, nullptr},
        {"DIRECTORY", "tx\r", 20, 0, 0, nullptr},
        {"DIRECTORY", "\r", 0, 0, 0, nullptr},
        {"CORE", "999999999999999999999999999999999999999999999999\r", INT_MAX, 0, 0, nullptr},
        {"ADVANCE", "-99999999999999999999|7\r", -INT_MAX, 7, 0, nullptr},
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.keys);
        curfile[0] = 0;
        enter(c.command, c.keys);
        ASSERT_EQ(del, 0);
        ASSERT_EQ(done, 1);
        EXPECT_EQ(param[1], c.p1);
        EXPECT_EQ(param[2], c.p2);
        EXPECT_EQ(param[3], c.p3);
        // Only the cases with a Filename parameter check curfile.
        if (c.file) {
            EXPECT_STREQ(curfile, c.file);
        }
    }
}

// Rubbing out past the first typed character, even back over a "|", abandons the entry with del 2.
TEST_F(Commands, RuboutWithNothingTypedAbandons) {
    enter("FETCH", "\b");
    EXPECT_EQ(del, 2);
    enter("FETCH", "ab\b\b\b");
    EXPECT_EQ(del, 2);
    enter("FETCH", "ab|\b\b\b\b");
    EXPECT_EQ(del, 2);
}

TEST_F(Commands, BarStepsPromptAndRuboutStepsBack) {
    enter("FETCH", "abc|");
    // After "abc|", tptr 2 points at FETCH's second pair of types; the rubout returns to the first
    // pair with sptr 4, the slot after "abc" in pstring from index 1. CORE has one parameter, so
    // "|" moves nothing and only the digit advances sptr.
    EXPECT_EQ(tptr, 2);
    key('\b');
    EXPECT_EQ(tptr, 0);
    EXPECT_EQ(sptr, 4);
    enter("CORE", "1|||");
    EXPECT_EQ(tptr, 0); // no next parameter: "|" ignored
    EXPECT_EQ(sptr, 2);
}

TEST_F(Commands, StarFileNameIsTheCorefileName) {
    strcpy(core[1].filname, "notes.txt");
    enter("NAME", "*x\r");
    EXPECT_STREQ(curfile, "notes.txt");
}

TEST_F(Commands, OverlongLinesAreCut) {
    enter("FETCH", std::string(60, 'a') + "|5\r");
    ASSERT_EQ(done, 1);
    // A name longer than STRLEN is cut at STRLEN, and the line stays under PSTRLEN - 1.
    EXPECT_EQ(strlen(curfile), size_t(STRLEN));
    EXPECT_LT(strlen(pstring + 1), size_t(PSTRLEN - 1));
    // Many "|": only as many as there are parameters are taken.
    enter("LIST", std::string(40, '|') + "\r");
    ASSERT_EQ(done, 1);
    // LIST keeps six bars for its five parameters and drops the rest.
    EXPECT_EQ(std::string(pstring + 1), "||||||");
    // Every row survives a full line of separators and digits.
    for (int row = 0; row < NCMDS; row++) {
        SCOPED_TRACE(commands[row].name);
        // Thirty digits, thirty bars, "*" and "-" must leave pstring shorter than PSTRLEN on every
        // row.
        enter(commands[row].name, std::string(30, '7') + std::string(30, '|') + "*-\r");
        EXPECT_LT(strlen(pstring + 1), size_t(PSTRLEN));
    }
}

// With sptr at the last slot and a "|" just before it, add_defaults must not write past
// pstring[PSTRLEN - 1].
TEST_F(Commands, AddDefaultsStaysInsideTheLine) {
    cmdptr = rowof("LIST");
    memset(pstring, 'x', sizeof pstring);
    pstring[0] = 0;
    pstring[PSTRLEN - 2] = '|';
    pstring[PSTRLEN - 1] = 0;
    sptr = PSTRLEN - 1;
    add_defaults();
    EXPECT_EQ(pstring[PSTRLEN - 1], 0);
}

TEST_F(Commands, FunctionKeyTextTakesBraceNotation) {
    // {M} stores a return and {@} nothing, and the unclosed "{c" still stores code 3. In slot 0,
    // "{(}" and "{!}" store the brace and bar that entry itself reads as notation and separator.
    enter("FUNCTION", "3|up{M}x{@}{c\r");
    EXPECT_STREQ(fn[3], "up\rx\x03");
    enter("FUNCTION", "0|{(}{!}\r");
    EXPECT_STREQ(fn[0], "{|");
    enter("FUNCTION", "9|" + std::string(60, 'k') + "\r"); // 48 typed, "9|" included
    // The typed keys count toward MAXTYPED, "9|" among them, so 60 k's keep MAXTYPED - 2.
    EXPECT_EQ(strlen(fn[9]), size_t(MAXTYPED - 2));
    // The shell command takes braces as they are.
    enter("SHELL", "a{M}\r");
    // SHELL's parameter is not translated, so braces stay as typed.
    EXPECT_STREQ(sysstring, "a{M}");
}

// Brace notation: each typed character inside braces and the code it stands for.
TEST(BraceNotation, ControlTable) {
    // Each character inside braces stores one code; "{" and "}" store nothing but switch ctrlmode
    // on and off, and with xlate 0 a brace is stored as itself.
    const struct {
        char typed;
        int stored;
    } table[] = {
        {'!', 124}, {'$', 254}, {'%', 247}, {'&', 214}, {'(', 123}, {')', 125}, {'-', 217},
        {'.', 246}, {'/', 127}, {':', 245}, {'<', 251}, {'=', 211}, {'>', 252}, {'?', 241},
        {'^', 253}, {'`', 126}, {'M', 13},  {'m', 13},  {'C', 3},   {'[', 27},  {'a', 1},
    };
    for (const auto &t : table) {
        SCOPED_TRACE(t.typed);
        xlate = 1;
        ctrlmode = 0;
        char out[4] = {};
        EXPECT_EQ(transchar('{', out), 0);
        EXPECT_EQ(transchar(t.typed, out), 1);
        EXPECT_EQ((unsigned char)out[0], t.stored);
        EXPECT_EQ(transchar('}', out + 1), 0);
        EXPECT_EQ(ctrlmode, 0);
    }
    xlate = 0;
    char out[2] = {};
    EXPECT_EQ(transchar('{', out), 1); // without the notation a brace is a character
    EXPECT_EQ(out[0], '{');
}

// untranschar writes up to three bytes and returns how many; a run of control codes shares one
// brace group ("\x01\x02" gives "{AB}"), and the final call with 0 closes a group still open.
std::string typeback(const std::string &stored) {
    ctrlmode = 0;
    std::string shown;
    char buf[3];
    for (unsigned char ch : stored)
        shown.append(buf, untranschar(ch, buf));
    shown.append(buf, untranschar(0, buf));
    return shown;
}

std::string typein(const std::string &typed) {
    ctrlmode = 0;
    xlate = 1;
    std::string stored;
    char buf[2];
    for (unsigned char ch : typed)
        stored.append(buf, transchar(ch, buf));
    return stored;
}

TEST(BraceNotation, ReverseAndRoundTrip) {
    EXPECT_EQ(typeback("\x03up\x0d"), "{C}up{M}");
    EXPECT_EQ(typeback("a|b"), "a{!}b");
    EXPECT_EQ(typeback("\x01\x02"), "{AB}");
    EXPECT_EQ(typeback("\x1e\xfd"), "{~^}"); // 30 and 253 stay apart
    // Every code 1 to 254, typed back and read in again, must come out the same, alone and all in
    // one string.
    for (int ch = 1; ch < 255; ch++) {
        std::string one(1, char(ch));
        EXPECT_EQ(typein(typeback(one)), one) << ch;
    }
    std::string all;
    for (int ch = 1; ch < 255; ch++)
        all += char(ch);
    EXPECT_EQ(typein(typeback(all)), all);
}

TEST(BraceNotation, UnclosedBraceAndNul) {
    // The unclosed "{m" still stores the return it stands for.
    EXPECT_EQ(typein("ab{m"), "ab\r");
    EXPECT_EQ(typein("{@}x"), "x"); // a NUL never enters a text
    EXPECT_EQ(typein("a}b"), "ab"); // a closing brace is never stored, even outside braces
}

// KEY takes a key up to 623 and an operation up to 127; FONT takes two values up to 255;
// overflowing digits are refused as well.
TEST_F(Commands, KeyAndFontRefuseOutOfRange) {
    const struct {
        const char *command, *keys;
        bool accepted;
    } cases[] = {
        {"KEY", "623|127\r", true},  {"KEY", "624|5\r", false},
        {"KEY", "5|128\r", false},   {"KEY", "99999999999999|5\r", false},
        {"FONT", "255|255\r", true}, {"FONT", "256|5\r", false},
        {"FONT", "5|256\r", false},  {"FONT", "5|99999999999999999999\r", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.keys);
        // Both tables are cleared per case, but only del shows whether a case was accepted.
        intran[623] = 0;
        outtran[255] = 0;
        run(c.command, c.keys);
        EXPECT_EQ(del == 2, !c.accepted);
    }
    run("KEY", "623|127\r");
    EXPECT_EQ(intran[623], 127);
    run("FONT", "65|66\r");
    EXPECT_EQ(outtran[65], 66);
    // outtran is a global table, so its entry is put back for later tests.
    outtran[65] = 65;
    // Negative values from a direct call are refused too.
    param[1] = -1;
    param[2] = 3;
    del = 0;
    inkeyset();
    EXPECT_EQ(del, 2);
    del = 0;
    outkeyset();
    EXPECT_EQ(del, 2);
}

TEST_F(Commands, CoreSwitchesAndRefuses) {
    // Switching corefile loads the edit mask of that corefile's view type and asks for a full
    // redraw.
    core[3].viewtype = 1;
    run("CORE", "3\r");
    EXPECT_EQ(corenum, 3);
    EXPECT_EQ(cureditmask, editmask[1]);
    EXPECT_EQ(redisplay, RD_ALL);
    // 19 and an overflowing number are refused, and naming the current corefile leaves it;
    // corefile 0 is allowed.
    for (const char *k : {"19\r", "99999999999999999999\r", "3\r"}) {
        run("CORE", k);
        EXPECT_EQ(corenum, 3) << k;
    }
    param[1] = -1;
    coreset();
    EXPECT_EQ(corenum, 3);
    run("CORE", "0\r");
    EXPECT_EQ(corenum, 0);
    EXPECT_EQ(cureditmask, editmask[0]);
    corenum = 1;
}

TEST_F(Commands, ObjectSetsTheView) {
    core[1].lncount = 0;
    run("OBJECT", "5\r");
    EXPECT_EQ(core[1].viewtype, 5);
    EXPECT_EQ(cureditmask, editmask[5]);
    run("OBJECT", "9\r"); // above 7: the digit is not taken, so view 0
    EXPECT_EQ(core[1].viewtype, 0);
}

// Options come in pairs, one flag each: 0 to 2 set crinsert, 3 and 4 set repflag 1 and 0, 5 and 6
// fetchstyle 1 and 2, 7 and 8 octflag 0 and 1, 9 and 10 lfonly 1 and 0; 11 and above change
// nothing.
TEST_F(Commands, EditorOptions) {
    run("EDITOR OPTION", "2\r");
    EXPECT_EQ(crinsert, 2);
    run("EDITOR OPTION", "4\r");
    EXPECT_EQ(repflag, 0);
    run("EDITOR OPTION", "3\r");
    EXPECT_EQ(repflag, 1);
    run("EDITOR OPTION", "6\r");
    EXPECT_EQ(fetchstyle, 2);
    run("EDITOR OPTION", "8\r");
    EXPECT_EQ(octflag, 1);
    run("EDITOR OPTION", "10\r");
    EXPECT_EQ(lfonly, 0);
    run("EDITOR OPTION", "11\r"); // nothing changes
    EXPECT_EQ(crinsert, 2);
    EXPECT_EQ(lfonly, 0);
    for (const char *k : {"1\r", "5\r", "7\r", "9\r"})
        run("EDITOR OPTION", k);
    EXPECT_EQ(crinsert, 1);
    EXPECT_EQ(fetchstyle, 1);
    EXPECT_EQ(octflag, 0);
    EXPECT_EQ(lfonly, 1);
}

// Columns below NTABS whose tab flag is set, each followed by a blank.
std::string stops() {
    std::string s;
    for (int c = 0; c < NTABS; c++)
        if (tabs[c]) s += std::to_string(c) + " ";
    return s;
}

// TAB 0 clears every stop; a positive interval sets stops from column 1 at that step, 64 giving 1,
// 65 and 129. An interval of 144 or more is refused and leaves the stops as they were.
TEST_F(Commands, TabStops) {
    run("TAB", "0\r");
    EXPECT_EQ(stops(), "");
    run("TAB", "64\r");
    EXPECT_EQ(stops(), "1 65 129 ");
    run("TAB", "0\r");
    run("TAB", "143\r");
    EXPECT_EQ(stops(), "1 144 ");
    run("TAB", "144\r"); // nothing changes
    run("TAB", "99999999999999\r");
    EXPECT_EQ(stops(), "1 144 ");
    run("TAB", "0\r");
    run("TAB", "8\r"); // back to the start-up stops
}

// A left margin of 0 is not taken, so it stays 1; "60|10" leaves both margins at 60. The last call
// restores 1 and 72 for later tests.
TEST_F(Commands, Margins) {
    lmargin = 1;
    rmargin = 72;
    run("MARGINS", "0|60\r");
    EXPECT_EQ(lmargin, 1);
    EXPECT_EQ(rmargin, 60);
    run("MARGINS", "60|10\r");
    EXPECT_EQ(lmargin, 60);
    EXPECT_EQ(rmargin, 60);
    run("MARGINS", "1|72\r");
}

TEST_F(Commands, HyphensJustifyAndPositionColumn) {
    // 4 is above HYPHENS' digit limit of 3, so the digit is not taken and the level becomes 0.
    run("HYPHENS", "3\r");
    EXPECT_EQ(hyphlevel, 3);
    run("HYPHENS", "4\r");
    EXPECT_EQ(hyphlevel, 0);
    run("JUSTIFY", "1\r");
    EXPECT_EQ(jmode, 1);
    run("JUSTIFY", "0\r");
    core[1].curcol = 9;
    enter("POSITION", "4\r");
    // positchk fills an omitted column with the cursor column, 9 here.
    positchk();
    EXPECT_EQ(param[1], 4);
    EXPECT_EQ(param[2], 9);
}

// Overlap and screen size are globals, so each test starts and ends at overlap 19 on 24 lines by
// 80 columns.
class WindowCommand : public Commands {
  protected:
    void SetUp() override {
        Commands::SetUp();
        overlap = 19;
        setgeometry(24, 80);
    }
    void TearDown() override {
        overlap = 19;
        setgeometry(24, 80);
    }
};

// Each request, too small or omitted, must still leave at least five lines and 22 columns: depth
// is lines less 4 and swidth columns less 2, with the help and command lines right below the text.
TEST_F(WindowCommand, WindowIsClampedToASaneSize) {
    const struct {
        const char *keys;
        int minl, minw; // the least lines and columns that must result
    } cases[] = {{"0|0\r", 5, 22}, {"3|3\r", 5, 22}, {"30\r", 5, 22}, {"\r", 5, 22}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        run("WINDOW", c.keys);
        EXPECT_GE(depth, c.minl - 4);
        EXPECT_GE(swidth, c.minw - 2);
        EXPECT_GE(shiftc, 1);
        EXPECT_EQ(helpline, depth + 2);
        EXPECT_EQ(cmdline, depth + 3);
        EXPECT_LT(swidth + 10, DUMSGLEN);
    }
}

// 10 lines give depth 6 and window end 7; 40 columns give swidth 38 and, with overlap 19, a shift
// of 40 - 19 - 2 = 19.
TEST_F(WindowCommand, WindowShrinks) {
    run("WINDOW", "10|40\r");
    EXPECT_EQ(depth, 6);
    EXPECT_EQ(swidth, 38);
    EXPECT_EQ(shiftc, 40 - 19 - 2);
    EXPECT_EQ(windowend, 7);
}

TEST_F(WindowCommand, Wshift) {
    // On 80 columns an overlap of 71 is refused and 0 is raised to 1, making the shift swidth - 1.
    // On 40 columns 70 is accepted, with the shift held at 1 or more, rightcol at swidth and
    // pshift 0.
    run("WSHIFT", "71\r");
    EXPECT_EQ(del, 2);
    EXPECT_EQ(overlap, 19);
    run("WSHIFT", "0\r");
    EXPECT_EQ(overlap, 1);
    EXPECT_EQ(shiftc, swidth - 1);
    setgeometry(24, 40);
    run("WSHIFT", "70\r");
    EXPECT_NE(del, 2);
    EXPECT_EQ(overlap, 70);
    EXPECT_GE(shiftc, 1);
    EXPECT_EQ(rightcol, swidth);
    EXPECT_EQ(pshift, 0);
}

} // namespace

namespace {

// The command loop read from keystroke strings through the key translation.
class CommandLoop : public Commands {
  protected:
    // Key state and the full flag are globals, so both are reset around each test and the key
    // source goes back to kelgetc.
    void SetUp() override {
        Commands::SetUp();
        resetkeys(); // default keys, an empty stack and a keyboard without keys
        full = 0;
    }
    void TearDown() override {
        resetkeys();
        full = 0;
        corenum = 1;
        keysource = kelgetc;
    }
    // pushfn stacks the keys and getcmnd reads one name: its row, -1 when return or the end of the
    // keys comes first, -2 for two letters that name no command.
    static int command(const char *keys) {
        pushfn(keys);
        return getcmnd();
    }
};

TEST_F(CommandLoop, NamesCompleteFromTwoLetters) {
    EXPECT_EQ(command("fe"), 0);
    // Only letters count and case is ignored; a rubout takes back the letter before it.
    EXPECT_EQ(command("co"), rowof("CORE"));
    EXPECT_EQ(command("f\x7f"
                      "co"),
              rowof("CORE"));                   // rubout of the first letter
    EXPECT_EQ(command("?wS"), rowof("WSHIFT")); // punctuation ignored, capitals too
    EXPECT_EQ(command("fx"), -2);
    EXPECT_EQ(command("\r"), -1);
    EXPECT_EQ(command("**"), -1); // "**" is never a name; the keys end
    EXPECT_EQ(transb, 0);
}

TEST_F(CommandLoop, CommandsRunUntilReturn) {
    // "co3" with return switches to corefile 3; "co" then a rubout, and "co7" with two rubouts,
    // abandon their entries; "fe" with "abc|5" fills FETCH's parameters; the lone return ends the
    // loop.
    pushfn("co3\r"
           "co\x7f"
           "co7\x7f\x7f"
           "fe"
           "abc|5\r"
           "\r");
    prcmnd();
    EXPECT_EQ(corenum, 3);
    EXPECT_EQ(mode, 1);
    EXPECT_STREQ(curfile, "abc");
    EXPECT_EQ(param[2], 5);
    EXPECT_EQ(param[3], 200000);
    EXPECT_EQ(fnbyte(), -1); // every key was used
}

// With the store full, SORT is refused before its parameters are read and the refusal takes the
// next return; CORE then still runs.
TEST_F(CommandLoop, FullStoreRefusesWithoutParameters) {
    full = 1;
    pushfn("so\r" // the refusal waits for return
           "co5\r"
           "\r");
    prcmnd();
    EXPECT_EQ(corenum, 5);
}

TEST_F(CommandLoop, EndOfKeysLeavesCommandMode) {
    // Keys ending inside a parameter line leave it unconverted, so the corefile stays 1 and the
    // loop returns with mode 1.
    pushfn("co4");
    prcmnd();
    EXPECT_EQ(corenum, 1);
    EXPECT_EQ(mode, 1);
}

} // namespace
