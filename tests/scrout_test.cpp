// The emitters: translation, status updates, messages and the full redraw.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "corutils.h"
#include "fake_term.h"
#include "kelutils.h"
#include "scrin.h"
#include "globals.h"
#include "float.h"
#include "pending.h"
#include "proc.h"
#include "scan.h"

namespace {

class Emit : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeTerm::install();
        resetouttran();
        resetstore();
        initcore();
        corenum = 3;
        core[3].curline = 12;
        core[3].curcol = 7;
        core[3].lncount = 40;
        core[3].viewtype = 0;
        strcpy(core[3].filname, "/home/u/notes.txt");
        full = 0;
        mode = 1;
        shadow_ptr = 0;
        shadow_cmdline[0] = 0;
        bhelp = 0;
        del = 1;
        oldcore = oldline = oldcol = oldlncnt = oldcoreview = -1;
    }
    void TearDown() override {
        FakeTerm::restore();
        corenum = 0;
        // Corefile 3 is reset so that later tests don't see this fixture's name and counts.
        core[3] = COREFILE{};
        mode = 0;
        visible = 1;
        shadow_ptr = 0;
    }
    // The writes logged since the last call, as "W<text>;" entries.
    static std::string writes() {
        // Each ";W" marker starts an entry; the substring runs from the W through the next ';'.
        // For the log ";Wab;" that is "Wab;". The log is cleared, so the next call sees only newer
        // writes.
        std::string w;
        const std::string &log = FakeTerm::log;
        for (size_t i = 0; (i = log.find(";W", i)) != std::string::npos; i++)
            w += log.substr(i + 1, log.find(';', i + 1) - i);
        FakeTerm::log.clear();
        return w;
    }
};

TEST_F(Emit, OuttranStartValues) {
    // Each row pairs a code with the byte outtran holds for it after resetouttran; codes not
    // listed are not checked.
    const int rows[][2] = {
        // code shown
        {0, 126},   {14, 126},  {15, 238},  {16, 229},  {17, 243}, {18, 247},  {19, 126},
        {20, 232},  {21, 246},  {25, 194},  {30, 215},  {31, 126}, {32, 32},   {65, 65},
        {126, 126}, {127, 126}, {150, 126}, {172, 126}, {173, 45}, {174, 126}, {191, 126},
        {192, 192}, {233, 233}, {254, 254}, {255, 126},
    };
    for (auto [code, shown] : rows)
        EXPECT_EQ(outtran[code], shown) << "code " << code;
}

TEST_F(Emit, TextLineGoesThroughOuttran) {
    // Through the table above, these five bytes show as 'a', '~', '-', 0xC8 and 0xF3. The sixth
    // cell read stays blank.
    const unsigned char text[] = {'a', 0, 173, 200, 17};
    memcpy(textbase + 100, text, sizeof text);
    putstg(100, 5, 4);
    EXPECT_EQ(FakeTerm::at(4, 2, 6), std::string("a~-\xC8\xF3 "));
    putch(127);
    putstg(ARENASIZE - 2, 50, 5); // a count past the arena is cut
    EXPECT_EQ(FakeTerm::offscreen, 0);
}

TEST_F(Emit, PutstatsSendsOnlyChangedFields) {
    putstats();
    // Status fields on row 0: corefile number at column 7, line at 11 and column at 17, both
    // right-aligned in five cells, line count at 56 left-aligned, view name at 70.
    EXPECT_EQ(FakeTerm::at(0, 7, 2), " 3");
    EXPECT_EQ(FakeTerm::at(0, 11, 5), "   12");
    EXPECT_EQ(FakeTerm::at(0, 17, 5), "    7");
    EXPECT_EQ(FakeTerm::at(0, 56, 5), "40   ");
    EXPECT_EQ(FakeTerm::at(0, 70, 9), "TEXT     ");
    writes();
    termlost(); // the renderer now sends every cell it is given: the log shows each field
    putstats();
    // An empty log after termlost means nothing changed and nothing was sent. Moving to column 8
    // then sends only that field.
    EXPECT_EQ(writes(), "");
    core[3].curcol = 8;
    putstats();
    EXPECT_EQ(writes(), "W    8;");
}

TEST_F(Emit, InvisiblePutstatsCatchesUpLater) {
    putstats();
    writes();
    // While invisible, putstats writes nothing and keeps oldline at 12. Once visible again, the
    // line and the count are sent, the count as its digits and then its padding.
    visible = 0;
    core[3].curline = 13;
    core[3].lncount = 41;
    putstats();
    EXPECT_EQ(oldline, 12);
    EXPECT_EQ(FakeTerm::log, "");
    visible = 1;
    termlost();
    putstats();
    EXPECT_EQ(writes(), "W   13;W41;W   ;");
}

TEST_F(Emit, FullArenaShownOnce) {
    putstats();
    writes();
    // The view field shows FULL once. A repeat putstats writes nothing, and clearing full brings
    // TEXT back.
    full = 1;
    putstats();
    EXPECT_EQ(FakeTerm::at(0, 70, 9), "FULL     ");
    writes();
    putstats();
    EXPECT_EQ(writes(), "");
    full = 0;
    putstats();
    EXPECT_EQ(FakeTerm::at(0, 70, 9), "TEXT     ");
}

TEST_F(Emit, ProgressStaysUntilClearhelp) {
    // progress writes its text after six dashes of the rule on row 22. Only a clearhelp after it
    // redraws the rule; a second clearhelp writes nothing.
    progress("Working");
    EXPECT_EQ(FakeTerm::at(22, 0, 13), "------Working");
    putstats();
    clearhelp(); // the message was there: now the plain rule
    EXPECT_EQ(FakeTerm::at(22, 0, 13), "-------------");
    writes();
    clearhelp(); // nothing more to erase
    EXPECT_EQ(writes(), "");
}

TEST_F(Emit, DiserrShowsAndClearsTheMessage) {
    strcpy(dumsg, " File Truncated ");
    // The pushed return answers the wait. With del set to 2, the same call returns 2 instead of 1.
    pushfn("\r");
    EXPECT_EQ(diserr(dumsg), 1); // the text may come in the shared buffer itself
    EXPECT_NE(FakeTerm::log.find("W File Truncated ;"), std::string::npos);
    EXPECT_EQ(FakeTerm::at(22, 0, 30), std::string(30, '-'));
    EXPECT_EQ(bhelp, 0);
    del = 2;
    EXPECT_EQ(diserr("x"), 2);
}

TEST_F(Emit, LongTextsAreBounded) {
    // Each output is bounded by its field. diserr and progress share row 22 from column 6, where
    // 74 cells reach column 80. putstring keeps 20 letters and a blank from column 26 on row 0.
    std::string longmsg(5000, 'm');
    diserr(longmsg.c_str());
    progress(longmsg.c_str());
    putstring(longmsg.c_str(), 'n');
    EXPECT_EQ(FakeTerm::at(22, 6, 74), std::string(74, 'm'));
    EXPECT_EQ(FakeTerm::at(0, 26, 21), std::string(20, 'm') + " ");
    EXPECT_EQ(FakeTerm::offscreen, 0);
}

TEST_F(Emit, ShadowCommandLineStopsAt199) {
    // The pointer stops one short of SHADOWLEN, keeping room for the terminator. Once it is full,
    // shadowappend adds nothing. backspace takes one off, and at zero it stays at zero.
    for (int i = 0; i < 300; i++)
        putcmdlett('A' + i % 26);
    EXPECT_EQ(shadow_ptr, SHADOWLEN - 1);
    EXPECT_EQ(strlen(shadow_cmdline), size_t(SHADOWLEN - 1));
    shadowappend("more text");
    EXPECT_EQ(shadow_ptr, SHADOWLEN - 1);
    backspace();
    EXPECT_EQ(shadow_ptr, SHADOWLEN - 2);
    shadow_ptr = 0;
    backspace(); // nothing to remove
    EXPECT_EQ(shadow_ptr, 0);
}

TEST_F(Emit, GendisInCommandModeBringsBackTheCommand) {
    // cmdlen 8 is "FE" plus " x.txt". The full redraw clears once, rewrites the command row from
    // column 19, shows only the file name's last part, and leaves an 80-dash rule with bhelp
    // cleared.
    mode = 0;
    dutransmit("$Cx");
    for (char c : std::string("FE"))
        putcmdlett(c);
    shadowappend(" x.txt");
    gendis();
    EXPECT_EQ(FakeTerm::clears, 1);
    EXPECT_EQ(FakeTerm::at(23, 0, 10), "Expecting ");
    EXPECT_EQ(FakeTerm::at(23, 19, 9), "FE x.txt ");
    EXPECT_EQ(cmdlen, 8);
    EXPECT_EQ(FakeTerm::at(0, 2, 22), "Core: 3 (   12,    7) ");
    EXPECT_EQ(FakeTerm::at(0, 26, 10), "/notes.txt");
    EXPECT_EQ(FakeTerm::at(22, 0, 80), std::string(80, '-'));
    EXPECT_EQ(bhelp, 0);
}

TEST_F(Emit, GendisInTypingModeLeavesTheCommandLine) {
    // In typing mode the redraw leaves the command row blank where "FE" was typed.
    for (char c : std::string("FE"))
        putcmdlett(c);
    mode = 1;
    gendis();
    EXPECT_EQ(FakeTerm::at(23, 19, 2), "  ");
}

TEST_F(Emit, SmallEmitters) {
    const struct {
        void (*emit)();
        const char *log;
    } rows[] = {
        {ibeep, "W\a;"},
        {clrtextzone, "M2,0;E;"},
        {[] { postcur(5, 3); }, ""},
        {txtcur, "M3,5;"},
        {[] {
             mode = 0;
             restorecursor();
         },
         "M23,19;"},
        {[] {
             mode = 1;
             restorecursor();
         },
         "M3,5;"},
        {[] { putcmdlett('Q'); }, "M23,19;WQ;"},
        {backspace, "M23,19;W ;M23,19;"},
    };
    // The rows run in order and share state: postcur(5,3) logs nothing itself, yet the txtcur and
    // mode-1 restorecursor rows after it log M3,5. Only a prefix is compared, so later entries
    // don't matter.
    for (const auto &r : rows) {
        FakeTerm::log.clear();
        r.emit();
        EXPECT_EQ(FakeTerm::log.substr(0, strlen(r.log)), r.log);
    }
}

TEST_F(Emit, CalculatorAndResultMessages) {
    // One value on the stack, 1e10, shows as "FP 1'+10". fperror 2 and 1 show their error names,
    // and the dash after each is the rule.
    ni = 1;
    numstack[1] = 1e10;
    fperror = 0;
    putfloat();
    EXPECT_EQ(FakeTerm::at(22, 6, 9), "FP 1'+10-");
    fperror = 2;
    putfloat();
    EXPECT_EQ(FakeTerm::at(22, 6, 18), "FP Overflow Error-");
    fperror = 1;
    putfloat();
    EXPECT_EQ(FakeTerm::at(22, 6, 16), "FP Syntax Error-");
    fperror = 3; // a field beyond the line's fields: nothing is shown
    putfloat();
    EXPECT_EQ(FakeTerm::at(22, 6, 16), "FP Syntax Error-");
    fperror = 0;
    // The result shown is the one at the current loopdepth. Four checks with bits 0b1010 show as
    // "CH 1010".
    loopdepth = 2;
    vl_result[2] = 17;
    putresult();
    EXPECT_EQ(FakeTerm::at(22, 6, 7), "RES 17-");
    loopdepth = 0;
    numchecks = 4;
    boolcheck = 0b1010;
    boolerror = 0;
    putbool();
    EXPECT_EQ(FakeTerm::at(22, 6, 8), "CH 1010-");
    numchecks = 0;
    boolcheck = 0;
}

} // namespace

// Commands put together without a format string read as the formatted ones did.
TEST(DisplayCommand, PiecesMakeTheCommand) {
    struct {
        long v;
        int width;
        const char *text;
    } cases[] = {
        {7, 5, "$mr    7"},
        {12345, 5, "$mr12345"},
        {1234567, 5, "$mr1234567"},
        {-12, 0, "$mr-12"},
        {-3, 4, "$mr  -3"},
        {0, 0, "$mr0"},
        {LONG_MIN, 0, "$mr-9223372036854775808"},
    };
    // Numbers are right-aligned to the width, with no padding at width 0. A wider number such as
    // 1234567 is not cut, and LONG_MIN comes out in full.
    for (const auto &c : cases)
        EXPECT_STREQ(dcmd("$mr").num(c.v, c.width).text(), c.text) << c.v;
    EXPECT_STREQ(dcmd("$TF").num(4).ch(',').ch('*').ch('+').text(), "$TF4,*+");
    // DUMSGLEN letters are offered, but only DUMSGLEN - 1 fit beside the terminator.
    dcmd big("$TL");
    for (int i = 0; i < DUMSGLEN; i++)
        big.ch('a');
    EXPECT_EQ(strlen(big.text()), size_t(DUMSGLEN - 1)) << "cut to the buffer";
}
