// The main loop against runaway input: messages that would nest, procedures that never
// end (stopped by the interrupt wherever they are), and margins at the column limit.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <string>

#include "build.h"
#include "commands.h"
#include "corutils.h"
#include "cursors.h"
#include "editor.h"
#include "getparam.h"
#include "globals.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "proc.h"
#include "scrout.h"
#include "store_check.h"
#include "syshandler.h"
#include "tabs.h"

namespace {

constexpr long RUNAWAY = 3000; // keys a procedure plays before the test interrupts it

long fromstring = 0; // keys played from strings since the last keyboard key
long raisedat = -1;  // fromstring when the interrupt was raised

// Watches every key: a procedure that has played RUNAWAY keys is interrupted.
void watch(bool string) {
    if (!string) {
        fromstring = 0;
        return;
    }
    if (++fromstring == RUNAWAY) {
        raisedat = fromstring;
        raise(SIGINT);
    }
}

struct Runaway : ::testing::Test {
    void SetUp() override {
        resetstore();
        setsig();
        keytaken = watch;
        fromstring = 0;
        raisedat = -1;
        visible = 0;
        corenum = 1;
    }
    void TearDown() override {
        for (int s : {SIGWINCH, SIGCONT, SIGTSTP, SIGINT, SIGPIPE, SIGTERM, SIGHUP})
            signal(s, SIG_DFL);
        handlesignals();
        keytaken = nullptr;
        visible = 1;
        resetkeys();
        resetstore();
    }
    // The main loop over a procedure (played first, in command mode) and then the keyboard.
    void run(const std::string &procedure, const std::string &keys) {
        resetkeys(keys);
        pushfn(procedure.c_str());
        pushfn("\x03");
        editor();
    }
};

// Each runaway is interrupted; it stops at once, and the command line opens for the
// keyboard: the NAME typed there names the corefile.
TEST_F(Runaway, TheInterruptStopsProceduresWhereverTheyRun) {
    const struct {
        const char *what;
        std::string procedure, keys;
    } cases[] = {
        {"loop spinning in the key translation", "\r\xfb\xfc", ""},
        {"loop typing text",
         "\r\xfb"
         "abc\xfc",
         ""},
        {"loop raising a message while one waits", "\r\xfb\x97\xfc", ""},
        {"function key playing itself in a loop", "FU0|{[}0\r\r\xfb\xb0\xfc", ""},
        {"loop after a pause for the keyboard", "\r\x99\xfb\xfc", std::string(1, '\0')},
    };
    for (const auto &c : cases) {
        resetstore();
        corenum = 1;
        run(c.procedure, c.keys + "NAstopped\r");
        EXPECT_EQ(raisedat, RUNAWAY) << c.what;
        EXPECT_LE(fromstring, RUNAWAY + 2) << c.what << ": keys played after the interrupt";
        EXPECT_EQ(fnptr, 0) << c.what;
        EXPECT_EQ(loopptr, 0) << c.what << ": the abandoned loops stay open";
        EXPECT_STREQ(cc().filname, "stopped") << c.what;
        EXPECT_EQ(checkstore(), "") << c.what;
    }
}

// 130,000 resume keys from the keyboard, each raising " No suspended program! " while the
// first one waits: no message nests another, and return ends the wait.
TEST_F(Runaway, AFloodOfMessagesDoesNotNest) {
    run("\r", std::string(130000, '\0') + "\r\x03NAafter\r");
    EXPECT_STREQ(cc().filname, "after");
}

// Margins are bound by the column limit, and a tab never walks past it.
TEST(Margins, BoundByTheColumnLimit) {
    const struct {
        int left, right;      // typed
        int lmargin, rmargin; // set
        int from, tabto;      // a tab from this column lands here
    } cases[] = {
        {INT_MAX, 0, MAXCOL, MAXCOL, 1, MAXCOL},
        {0, INT_MAX, 1, MAXCOL, 200, 208},
        {MAXCOL - 3, MAXCOL + 5, MAXCOL - 3, MAXCOL, MAXCOL - 1, MAXCOL},
        {5, 60, 5, 60, MAXCOL, MAXCOL},
    };
    for (const auto &c : cases) {
        lmargin = 1;
        rmargin = 72;
        param[1] = c.left;
        param[2] = c.right;
        marginchk();
        EXPECT_EQ(lmargin, c.lmargin);
        EXPECT_EQ(rmargin, c.rmargin);
        cc().curcol = c.from;
        tabcur();
        EXPECT_EQ(cc().curcol, c.tabto) << c.left << " " << c.right << " from " << c.from;
    }
    lmargin = 1;
    rmargin = 72;
    cc().curcol = 1;
}

} // namespace
