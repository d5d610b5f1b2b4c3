// The renderer against a fake terminal: what each display command draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_term.h"

namespace {

// Fixture that gives each test a fresh fake terminal. TearDown also puts the geometry back to 24
// by 80 and sets visible to 1, because some tests resize the window or hide output, and the next
// test expects the default screen.
class Render : public ::testing::Test {
  protected:
    void SetUp() override { FakeTerm::install(); }
    void TearDown() override {
        FakeTerm::restore();
        setgeometry(24, 80);
        visible = 1;
    }
    // Passes each string to dutransmit in order, one renderer command per call, so a vector reads
    // as a script of commands.
    static void send(const std::vector<std::string> &cmds) {
        for (const std::string &c : cmds)
            dutransmit(c.c_str());
    }
};

// Expected text at a row and column. It is compared with FakeTerm::at over exactly the text's
// length, so trailing spaces in the text are checked too.
struct Cell {
    int row, col;
    std::string text;
};
struct DrawCase {
    const char *name;
    std::vector<std::string> cmds;
    std::vector<Cell> expect; // cells after the commands; the screen starts filled with "x"
};

// t78 fills a row exactly from column 2 of an 80-column screen (2 + 78 = 80), and its final "b"
// shows whether the last cell was kept or cut.
const std::string x78(78, 'x');
const std::string t78 = std::string(77, 'a') + "b";

// Each case starts from a screen of "x", so the expected cells show both what was drawn and the
// "x" left around it. For example, with "$TR4,70,20,abc", width 20 from column 70 gives 10 cells
// on row 4 ("abc" and seven "^"), and the other 10 "^" go on row 5 from column 2.
const DrawCase drawcases[] = {
    {"TL without text clears from column 2", {"$TL5"}, {{5, 0, "xx" + std::string(78, ' ')}}},
    {"TL with text writes and clears", {"$TL5,abc"}, {{5, 0, "xxabc" + std::string(75, ' ')}}},
    {"TL text of exactly the width", {"$TL5," + t78}, {{5, 0, "xx" + t78}}},
    {"TL text keeps commas", {"$TL6,a,b"}, {{6, 2, "a,b "}}},
    {"TL longer text is cut at the edge", {"$TL7," + t78 + "zzz"}, {{7, 2, t78}, {8, 0, "xx"}}},
    {"TR wraps to the next row",
     {"$TR4,70,20,abc"},
     {{4, 68, "xxabc^^^^^^^"}, {5, 0, "xx^^^^^^^^^^xx"}}},
    {"TR on the last text row stays there",
     {"$TR21,75,10,abcdefghij"},
     {{21, 73, "xxabcde"}, {21, 0, "xxfghijxx"}, {22, 0, "xxxx"}}},
    {"TF writes the two flags", {"$TF3,*+"}, {{3, 0, "*+x"}}},
    {"Tf writes the record flags on row 2", {"$Tf\\r"}, {{2, 0, "\\rx"}}},
    {"Tx clears the text rows only",
     {"$Tx"},
     {{1, 0, "xx"}, {2, 0, "  "}, {21, 79, " "}, {22, 0, "xx"}}},
    {"p folds a long column onto the next row", {"$p3,81", "$cQ"}, {{4, 2, "xQx"}}},
    {"p on the last text row folds the column only", {"$p21,81", "$cQ"}, {{21, 2, "xQx"}}},
    {"c advances the text cursor", {"$p2,5", "$ca", "$cb"}, {{2, 4, "xabx"}}},
    {"W writes the labels",
     {"$W"},
     {{0, 0, "xxCore: x"},
      {0, 10, "(     ,     )"},
      {0, 49, "Lines: "},
      {0, 63, "View: "},
      {23, 0, "Expecting x"}}},
    {"status fields are padded to their width",
     {"$mw 3", "$mr   12", "$mc7", "$ml4", "$mvTEXT    "},
     {{0, 7, " 3x"},
      {0, 11, "   12x"},
      {0, 17, "7    x"},
      {0, 56, "4    "},
      {0, 70, "TEXT     x"}}},
    {"wider numbers are written in full", {"$mc1234567"}, {{0, 17, "1234567x"}}},
    {"file name keeps its part from the last slash",
     {"$mn/usr/lib/abc"},
     {{0, 24, "xx/abc" + std::string(16, ' ') + "xx"}}},
    {"file name without slash is cut to 20",
     {"$mnabcdefghijklmnopqrstuvwxyz0123"},
     {{0, 26, "abcdefghijklmnopqrstx"}}},
    {"prompt word on the command line", {"$mmCommand"}, {{23, 8, "xxCommand  x"}}},
    {"tab ruler from column 2", {"$mt----T----"}, {{1, 0, "xx----T----x"}}},
    {"help line rule and message",
     {"$mhHello"},
     {{22, 0, "------Hello" + std::string(69, '-')}, {23, 0, "x"}}},
    {"empty help text leaves the plain rule", {"$me"}, {{22, 0, std::string(80, '-')}}},
    {"control bytes reach the terminal as ~",
     {"$meA\x1b[2J\aB\x9b"
      "C\x7f\xe9",
      "$CcX\x08", "$Cc\x0d", "$TL3,a\nb"},
     {{22, 6, "A~[2J~B~C~\xe9-"}, {23, 19, "X~"}, {3, 2, "a~b "}}},
    {"command line echo and rub-out",
     {"$Cx", "$CcA", "$CcB", "$Cb", "$CLxy"},
     {{23, 17, "xxAxy "}}},
};

TEST_F(Render, CommandsDrawTheirZones) {
    for (const DrawCase &c : drawcases) {
        SCOPED_TRACE(c.name);
        // The terminal is installed again for each case, so the state left by one case's commands
        // does not carry into the next.
        FakeTerm::install();
        for (int r = 0; r < 24; r++)
            FakeTerm::fillrow(r, 'x');
        send(c.cmds);
        for (const Cell &e : c.expect)
            EXPECT_EQ(FakeTerm::at(e.row, e.col, (int)e.text.size()), e.text) << "row " << e.row;
        EXPECT_EQ(FakeTerm::offscreen, 0);
    }
}

// The 78-character text reaches the last column, so no clear to end of line is needed. The
// 77-character text written over it leaves column 79 holding the old "b", which costs exactly one
// clear.
TEST_F(Render, TextOfExactWidthIsNotCleared) {
    send({"$TL5," + t78});
    EXPECT_EQ(FakeTerm::clreols, 0);
    send({"$TL5," + t78.substr(1)});
    EXPECT_EQ(FakeTerm::clreols, 1);
}

// The renderer remembers what the screen shows and sends only the cells that change.
TEST_F(Render, RewritesSendOnlyChangedCells) {
    const std::string abc = "abcdefghijklmnopqrstuvwxyz";
    struct Step {
        const char *what;
        std::string cmd;
        // In the log, "Mr,c;" is a move, "Wtext;" a write and "E;" a clear to end of line.
        std::string log; // primitive calls it makes
    };
    // In "a changed word", "hello " matches, so the write starts at column 2 + 6 = 8. The field
    // "$mr" starts at column 11, so its three blanks are skipped and "12" goes at column 14, and
    // then only column 15 changes. In "XbcY", the unchanged "bc" between columns 2 and 5 is
    // rewritten rather than paying for a second move. "Z" at column 27 is too far from column 5
    // and gets its own move.
    const Step steps[] = {
        {"first text after a clear", "$TL5,hello world", "M5,2;Whello world;"},
        {"the same text again", "$TL5,hello world", ""},
        {"a changed word", "$TL5,hello there", "M5,8;Wthere;"},
        {"a shorter text only clears", "$TL5,hello", "M5,7;E;"},
        {"an empty row is not cleared again", "$TL5", "M5,2;E;"},
        {"", "$TL5", ""},
        {"blanks on a cleared screen are not sent", "$mr   12", "M0,14;W12;"},
        {"one digit changed", "$mr   13", "M0,15;W3;"},
        {"", "$TL6," + abc, "M6,2;W" + abc + ";"},
        {"changes a short gap apart go in one write", "$TL6,XbcYefghijklmnopqrstuvwxyz",
         "M6,2;WXbcY;"},
        {"changes far apart go in two", "$TL6,abcdefghijklmnopqrstuvwxyZ", "M6,2;Wabcd;M6,27;WZ;"},
        {"blank flags on a cleared row", "$TF6,  ", ""},
        {"flags", "$TF6,*+", "M6,0;W*+;"},
        {"", "$TF6,*+", ""},
    };
    // After "$X" the renderer knows the screen is blank, which is why the first steps send only
    // non-blank cells.
    send({"$X"});
    FakeTerm::log.clear();
    for (const Step &st : steps) {
        send({st.cmd});
        EXPECT_EQ(FakeTerm::log, st.log) << st.what << ": " << st.cmd;
        FakeTerm::log.clear();
    }
    EXPECT_EQ(FakeTerm::at(6, 0, 28), "*+abcdefghijklmnopqrstuvwxyZ");

    // Once the screen is unknown, the row that was already cleared gets its clear sent again.
    termlost(); // output outside the renderer: the screen is unknown again
    send({"$TL5"});
    EXPECT_EQ(FakeTerm::log, "M5,2;E;") << "a clear is sent again";
}

TEST_F(Render, CommandCursorFollowsTheEcho) {
    // The echo starts at column 19. After "A" and "B" are typed and "B" is rubbed out, one
    // character is left, so "$C+" puts the cursor at column 20.
    send({"$Cx", "$CcA", "$CcB", "$Cb", "$C+"});
    EXPECT_EQ(cmdlen, 1);
    EXPECT_EQ(FakeTerm::row, 23);
    EXPECT_EQ(FakeTerm::col, 20);
    send({"$Cx"});
    EXPECT_EQ(cmdlen, 0);
    // A rub-out on an empty command line keeps cmdlen at 0 instead of going below it.
    send({"$Cb"}); // nothing to rub out
    EXPECT_EQ(cmdlen, 0);
}

TEST_F(Render, HelpLineIsFlushed) {
    send({"$mhWorking"});
    EXPECT_EQ(FakeTerm::flushes, 1);
}

TEST_F(Render, TextCursorAndBell) {
    send({"$p7,12", "$+", "$b"});
    EXPECT_EQ(FakeTerm::row, 7);
    EXPECT_EQ(FakeTerm::col, 12);
    EXPECT_EQ(FakeTerm::bells, 1);
    send({"$X"});
    EXPECT_EQ(FakeTerm::clears, 1);
}

TEST_F(Render, UnknownAndSilentCommandsDrawNothing) {
    // These are unknown, malformed or output-free commands. None of them may reach a terminal
    // primitive.
    send({"", "$", "$Z", "$Tq", "$Tsu", "$Tsd", "$C-", "$-", "$e+", "$e-", "$mU###", "$mVxabc",
          "$Q5,abc", "$C", "$T", "$m"});
    EXPECT_EQ(FakeTerm::log, "");
}

TEST_F(Render, InvisibleDropsEverything) {
    // With visible at 0, even the command echo is not counted, so cmdlen stays 0 after "$CcA".
    visible = 0;
    send({"$X", "$W", "$TL5,abc", "$mhmsg", "$b", "$Cx", "$CcA", "$p3,4", "$+"});
    EXPECT_EQ(FakeTerm::log, "");
    EXPECT_EQ(cmdlen, 0);
}

TEST_F(Render, RowsOutsideTheTextZoneAreIgnored) {
    // The text rows are 2 to 21. Rows 0, 1, 22, 23, -3 and a missing row are all dropped. "$cZ"
    // after a position on row 30 draws nothing either.
    send({"$TL0,abc", "$TL1,abc", "$TL22,abc", "$TL-3,abc", "$TR23,2,5,abc", "$TF22,ab", "$TL,abc",
          "$p30,5", "$cZ"});
    EXPECT_EQ(FakeTerm::log, "");
}

TEST_F(Render, HugeNumbersStayBounded) {
    // Columns, widths and numbers beyond int range are clamped. The cursor stays on a text row,
    // and the oversized widths fill with "^" as far as the last two cells of row 21 and no
    // further.
    send({"$p2,2147483647", "$cQ", "$p99999999999999999999,-99999999999999", "$+",
          "$TR2,2,2000000000,x", "$TR3,999999999,3,abc", "$mc99999999999999999999"});
    EXPECT_GE(textline, 2);
    EXPECT_EQ(FakeTerm::offscreen, 0);
    EXPECT_EQ(FakeTerm::at(2, 2, 2), "x^");
    EXPECT_EQ(FakeTerm::at(21, 78, 2), "^^");
}

TEST_F(Render, TinyAndHugeWindowsDrawInside) {
    // Window sizes go from 1 by 1 up to 2000 by 5000. Each size gets every kind of command, and
    // none of them may put a cell outside the grid.
    for (auto [l, c] : {std::pair{1, 1}, {3, 5}, {5, 22}, {2000, 5000}}) {
        SCOPED_TRACE(std::to_string(l) + "x" + std::to_string(c));
        FakeTerm::install(l, c);
        send({"$X", "$W", "$mhA message longer than a narrow window can hold",
              "$mn/a/long-file-name.txt",
              "$mv"
              "GRAPHICS",
              "$Tx", "$TL2," + std::string(500, 'q'), "$TR2,2,900,abc", "$p2,100000", "$cQ", "$+",
              "$Cx", "$CLa command longer than the window", "$C+"});
        EXPECT_EQ(FakeTerm::offscreen, 0);
    }
}

} // namespace

// The fake terminal's grid scrolled as a terminal scrolls rows top to bottom.
int fakescroll(int top, int bottom, int n, int &row, int &col) {
    // The cursor position is reported as unknown (-1), so the renderer has to send a move before
    // its next write.
    row = col = -1;
    FakeTerm::log += "S" + std::to_string(n) + ";";
    std::vector<std::string> &g = FakeTerm::grid;
    // A positive n drops the top row and adds a blank one at the bottom, once per line, so the
    // content moves up. With top 2, bottom 21 and n = 1, rows 3 to 21 become rows 2 to 20 and row
    // 21 is blank. A negative n does the reverse.
    for (; n > 0; n--) {
        g.erase(g.begin() + top);
        g.insert(g.begin() + bottom, std::string(FakeTerm::COLS, ' '));
    }
    for (; n < 0; n++) {
        g.erase(g.begin() + bottom);
        g.insert(g.begin() + top, std::string(FakeTerm::COLS, ' '));
    }
    return 1;
}

// Scroll commands make one scroll before the next command; the rows then rewritten send
// only what differs from the scrolled screen. A zone with too little to keep, or a
// terminal that cannot scroll, gets the rows rewritten in full and shows the same.
TEST_F(Render, ScrollsKeepTheRowsThatMove) {
    // Window rows 2 to 21 showing "line 0" to "line 19", then moved by `by` lines.
    auto window = [](int first) {
        // Builds the commands for a full window whose row r shows "line first+r-2".
        std::vector<std::string> cmds;
        for (int r = 2; r <= 21; r++)
            cmds.push_back("$TL" + std::to_string(r) + ",line " + std::to_string(first + r - 2));
        return cmds;
    };
    struct {
        const char *what;
        int by;          // lines the window moves down (negative: up)
        bool canscroll;  // the terminal has a scroll primitive
        int blankbefore; // rows of the window left blank before the move
        const char *scrolls;
    } cases[] = {
        {"one line down", 1, true, 0, "S1;"},
        {"three lines up", -3, true, 0, "S-3;"},
        {"a blank zone is not scrolled", 2, true, 20, ""},
        {"no scroll primitive", 2, false, 0, ""},
        {"a whole page is not scrolled", 20, true, 0, ""},
    };
    for (const auto &c : cases) {
        FakeTerm::install();
        termio.scroll = c.canscroll ? fakescroll : nullptr;
        send({"$X"});
        if (c.blankbefore < 20) send(window(100));
        FakeTerm::log.clear();
        // There are |by| commands: "$Tsu" to move down and "$Tsd" to move up. The expected log
        // shows them merged into a single scroll, such as "S-3;" for three "$Tsd".
        std::vector<std::string> cmds(size_t(c.by > 0 ? c.by : -c.by), c.by > 0 ? "$Tsu" : "$Tsd");
        for (const std::string &row : window(100 + c.by))
            cmds.push_back(row);
        send(cmds);
        // Whether or not the terminal scrolled, every row must end up showing the new lines.
        for (int r = 2; r <= 21; r++) {
            std::string want = "line " + std::to_string(100 + c.by + r - 2) + " ";
            EXPECT_EQ(FakeTerm::at(r, 2, int(want.size())), want) << c.what << " row " << r;
        }
        EXPECT_EQ(FakeTerm::log.substr(0, strlen(c.scrolls)), c.scrolls) << c.what;
        // For a move by 1, rows 2 to 20 already match after "S1;", so only row 21 is written. The
        // count of ";W" therefore equals |by|.
        if (*c.scrolls) { // only the rows that came in are written
            int written = 0;
            for (size_t at = 0; (at = FakeTerm::log.find(";W", at)) != std::string::npos; at++)
                written++;
            EXPECT_EQ(written, c.by > 0 ? c.by : -c.by) << c.what << ": " << FakeTerm::log;
        }
    }
}

// A terminal that saves and restores its cursor, strictly: a clear or a scroll loses the
// saved cell, and a restore without one is a fault. It always agrees to save.
struct SavingTerm {
    // A saverow of -1 means no cell is saved. The counters are reset by install.
    static inline int saverow = -1, savecol = -1, saves, restores, faults;
    // Counts a fault if the renderer's idea of the cursor differs from where the fake cursor
    // really is.
    static int save(int fromrow, int fromcol, int, int) {
        if (fromrow != FakeTerm::row || fromcol != FakeTerm::col) faults++;
        saverow = FakeTerm::row;
        savecol = FakeTerm::col;
        saves++;
        return 1;
    }
    // Counts a fault if nothing is saved, or if the renderer expects a cell other than the saved
    // one. The fake cursor still moves to the saved cell.
    static int restore(int, int, int row, int col) {
        if (saverow < 0 || saverow != row || savecol != col) faults++;
        FakeTerm::row = saverow;
        FakeTerm::col = savecol;
        restores++;
        return 1;
    }
    // Like scroll below, this wraps the plain fake and forgets the saved cell, so a restore after
    // it would be a fault.
    static void clear() {
        FakeTerm::clear();
        saverow = savecol = -1;
    }
    static int scroll(int top, int bottom, int n, int &row, int &col) {
        saverow = savecol = -1;
        return fakescroll(top, bottom, n, row, col);
    }
    // Replaces the clear, scroll, save and restore hooks, and resets the saved cell and all
    // counters.
    static void install() {
        FakeTerm::install();
        termio.clear = clear;
        termio.scroll = scroll;
        termio.save = save;
        termio.restore = restore;
        saverow = savecol = -1;
        saves = restores = faults = 0;
    }
};

// The cursor is saved when it leaves the text cursor for the status or help line, and
// restored on the way back unless something but writes off its row came between.
TEST_F(Render, SavedCursorOnlyRestoredWhileItHolds) {
    std::vector<std::string> window; // rows 2 to 21 showing text, the cursor on row 21
    for (int r = 2; r <= 21; r++)
        window.push_back("$TL" + std::to_string(r) + ",row " + std::to_string(r));
    // The cursor is placed at row 21, column 8. A typed "$ca" then leaves it at column 9.
    window.insert(window.end(), {"$p21,8", "$+"});
    struct {
        const char *what;
        std::vector<std::string> cmds; // after the window; "!size": the geometry changes
        int saves, restores;
        int row, col; // where the cursor ends
    } cases[] = {
        {"a typed character, then its column", {"$ca", "$mc    9", "$+"}, 1, 1, 21, 9},
        {"several status fields, one save",
         {"$ca", "$mr   21", "$mc    9", "$ml40", "$+"},
         1,
         1,
         21,
         9},
        {"a help-line message", {"$ca", "$mhmessage", "$+"}, 1, 1, 21, 9},
        {"the saved cell serves twice", {"$ca", "$mc    9", "$+", "$ml41", "$+"}, 1, 2, 21, 9},
        {"the text cursor moved before the status", {"$p5,2", "$mr    5", "$+"}, 0, 0, 5, 2},
        {"a scroll between", {"$ca", "$mc    9", "$Tsu", "$mr   22", "$+"}, 1, 0, 21, 9},
        {"a clear between", {"$ca", "$mc    9", "$X", "$+"}, 1, 0, 21, 9},
        {"a write on the saved row between",
         {"$ca", "$mc    9", "$TL21,ROW 21a", "$+"},
         1,
         0,
         21,
         9},
        {"a clear on the saved row between", {"$ca", "$mc    9", "$TL21", "$+"}, 1, 0, 21, 9},
        {"a write on another text row between",
         {"$ca", "$mc    9", "$TL20,other", "$+"},
         1,
         1,
         21,
         9},
        {"the window size changed between", {"$ca", "$mc    9", "!size", "$+"}, 1, 0, 21, 9},
        {"the terminal handed back between", {"$ca", "$mc    9", "!lost", "$+"}, 1, 0, 21, 9},
    };
    // Each case starts from a new terminal, a cleared screen and the same window. "!size" and
    // "!lost" are pseudo-commands that stand for a geometry change and a lost terminal.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SavingTerm::install();
        send({"$X"});
        send(window);
        for (const std::string &cmd : c.cmds) {
            if (cmd == "!size")
                setgeometry(30, 100);
            else if (cmd == "!lost")
                termlost();
            else
                dutransmit(cmd.c_str());
        }
        EXPECT_EQ(SavingTerm::saves, c.saves);
        EXPECT_EQ(SavingTerm::restores, c.restores);
        // A fault would mean the renderer restored a saved cell after the terminal had lost it, or
        // from the wrong position.
        EXPECT_EQ(SavingTerm::faults, 0);
        EXPECT_EQ(FakeTerm::row, c.row);
        EXPECT_EQ(FakeTerm::col, c.col);
        // The geometry is reset after each case, since "!size" changes it and the next case
        // assumes 24 by 80.
        setgeometry(24, 80);
    }
}
