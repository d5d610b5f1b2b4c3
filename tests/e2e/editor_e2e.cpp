// What a person sees at the terminal: the real kel in a pseudo-terminal, read through
// its screen. Start-up, typing in both modes, wrap, deletion, split and join, sideways
// shift, window size changes, and every way the program ends.
#include "pty_screen.h"

#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Keys of the default key table.
const std::string kLeft = "\x1b[D";
const std::string kUp = "\x1b[A";
// The line-start and line-end keys put the cursor at column 1 or just after the last character, as
// the shift test shows with 101 for a line of 100.
const std::string kBegLine = "\x1b[b";
const std::string kEndLine = "\x1b[f";
const std::string kSplit = "\x1b[s";
const std::string kJoin = "\x1b[j";
// Word deletion and word recovery are escape followed by a control character; the deletion test
// types recovery in insert mode.
const std::string kDelWord = "\x1b\x04";
const std::string kDelWordEnd = "\x1b[W";
const std::string kRecWord = "\x1b\x14";
const std::string kRubout = "\x7f";
// kSwitchMode toggles overwrite ("Expecting Typing") and insert ("Expecting Insert"); kPageUp
// moves the window back 20 lines and control-Q forward 20, as the paging test traces.
const std::string kSwitchMode = ctrl('w');
const std::string kPageUp = ctrl('p');
// kCommand opens the command line from typing; a command ends with return, and an empty command
// line goes back to typing.
const std::string kCommand = ctrl('c');

// The keys repeated n times.
std::string times(int n, const std::string &keys) {
    std::string out;
    // For n of zero or less the loop never runs and the result is empty.
    for (int i = 0; i < n; i++)
        out += keys;
    return out;
}

// The numbers of the status line: cursor line and column, line count, view name.
struct Status {
    // -1 marks a field that was not read or holds no number, the same value field() returns.
    int line = -1, col = -1, count = -1;
    std::string view;
    // The defaulted comparison checks all four members, so one EXPECT_EQ covers position, count
    // and view.
    bool operator==(const Status &) const = default;
};

std::ostream &operator<<(std::ostream &o, const Status &s) {
    return o << "(" << s.line << "," << s.col << ") lines " << s.count << " view " << s.view;
}

// A number written in a status field; -1 when the field holds none.
int field(const std::string &row0, size_t col, size_t width) {
    // The size check comes first because substr throws when col is past the end of the row.
    if (row0.size() <= col) return -1;
    try {
        // stoi skips leading blanks and stops at the first non-digit, so "    1" read at column 11
        // gives 1; an all-blank or non-numeric field throws and is caught below.
        return std::stoi(row0.substr(col, width));
    } catch (const std::exception &) {
        return -1;
    }
}

Status status(const PtyScreen &s) {
    // Row 0 keeps its blanks so each field stays at a fixed column: line at 11, column at 17 and
    // line count at 56, five wide each, and the view name in the nine columns from 70.
    std::string r = s.row(0, Blanks::keep);
    std::string view = r.substr(70, 9);
    // Trims trailing blanks; for an all-blank name find_last_not_of gives npos, npos + 1 wraps to
    // 0, and the whole string is erased.
    view.erase(view.find_last_not_of(' ') + 1);
    return {field(r, 11, 5), field(r, 17, 5), field(r, 56, 5), view};
}

// The row a help line shows with nothing on it: a rule of "-" across the screen.
std::string rule(int cols) { return std::string(size_t(cols), '-'); }

// kel started without a file in a temporary folder, through its start-up command line
// and into typing (overwrite) mode.
class Kel {
  public:
    // The return is typed only after the start-up prompt appears, and an empty command line leaves
    // command mode; if either wait fails, ready stays false and tests stop at ASSERT_READY.
    explicit Kel(int rows = 24, int cols = 80)
        : s({.cwd = dir.path(), .rows = rows, .cols = cols}) {
        ready = s.waitFor("Expecting Command");
        if (!ready) return;
        s.type("\r");
        ready = s.waitFor("Expecting Typing");
    }

    // Types the keys and waits until kel has read and drawn them all.
    bool keys(std::string_view k) {
        // settle's result is returned so callers can assert that kel caught up before reading the
        // screen.
        s.type(k);
        return s.settle();
    }

    // dir is declared before s, so it is built first and its path exists when s's initializer
    // calls dir.path(); reordering these members would hand PtyScreen an unbuilt TempDir.
    TempDir dir;
    PtyScreen s;
    bool ready = false;
};

// On failure it prints the whole screen, which shows which start-up prompt never came.
#define ASSERT_READY(k) ASSERT_TRUE((k).ready) << (k).s.text()

} // namespace

// ---------------------------------------------------------------------------------------
// Start-up

TEST(EditorStartup, ScreenLayoutAt80By24) {
    TempDir dir;
    PtyScreen s({.cwd = dir.path(), .rows = 24, .cols = 80});
    ASSERT_TRUE(s.waitFor("Expecting Command")) << s.text();
    ASSERT_TRUE(s.settle());

    const std::string top = s.row(0, Blanks::keep);
    // "Core: " spans columns 2 to 7 and the corefile number fills columns 7 and 8; the parentheses
    // from column 10 put the line and column numbers at 11 and 17, where status() reads them.
    EXPECT_EQ(top.substr(2, 6), "Core: ") << top;
    EXPECT_EQ(top.substr(7, 2), " 1") << "corefile 1 in its two columns";
    EXPECT_EQ(top.substr(10, 13), "(    1,    1)") << "line and column in five columns each";
    EXPECT_EQ(top.substr(49, 7), "Lines: ");
    EXPECT_EQ(top.substr(63, 6), "View: ");
    EXPECT_EQ(status(s), (Status{1, 1, 1, "TEXT"}));

    // The ruler: margins 1 and 72, stops every 8 columns from 1, for text columns 1 to 78.
    std::string ruler = "<";
    // Column 1 is "<" and 72 is ">"; a column before 72 gets "!" when col - 1 is a multiple of 8,
    // so 9, 17 up to 65 are stops, while 73 stays "." although 72 divides by 8. The row is 2 + 78
    // = 80 wide.
    for (int col = 2; col <= 78; col++)
        ruler += col == 72 ? '>' : (col < 72 && (col - 1) % 8 == 0) ? '!' : '.';
    EXPECT_EQ(s.row(1), "  " + ruler);

    // Rows 2 to 21 are the 20 text rows, 22 is the help line and 23 the prompt.
    for (int r = 2; r <= 21; r++)
        EXPECT_EQ(s.row(r), "") << "text row " << r << " is empty";
    EXPECT_EQ(s.row(22), rule(80)) << "the help line is a plain rule";
    EXPECT_EQ(s.row(23), "Expecting Command");
    EXPECT_EQ(s.cursor(), (ScreenPos{23, 19})) << "the cursor waits on the command line";

    s.type("\r"); // an empty command line leaves command mode
    ASSERT_TRUE(s.waitFor("Expecting Typing")) << s.text();
    ASSERT_TRUE(s.settle());
    // The screen column is the text column plus one: columns 0 and 1 hold the flags, as the shift
    // test shows, so text column 1 sits at screen column 2.
    EXPECT_EQ(s.cursor(), (ScreenPos{2, 2})) << "line 1, column 1";
    EXPECT_EQ(status(s), (Status{1, 1, 1, "TEXT"}));
}

TEST(EditorStartup, FileNameShowsInTheStatusLine) {
    TempDir dir;
    PtyScreen s({.args = {"notes.txt"}, .cwd = dir.path()});
    ASSERT_TRUE(s.waitFor("notes.txt")) << s.text();
    ASSERT_TRUE(s.settle());
    // The file-name field is the 20 columns from 26, padded with blanks.
    EXPECT_EQ(s.row(0, Blanks::keep).substr(26, 20), "notes.txt           ") << s.text();
}

// A name of 48 characters is fetched (or named when missing); one of 49 is not queued.
TEST(EditorStartup, CommandLineNameOf48CharactersAtMost) {
    // n48 is 44 letters plus ".txt", 48 characters in all; n49 adds one letter in front.
    const std::string n48 = std::string(44, 'a') + ".txt", n49 = "b" + n48;
    struct Case {
        std::string name;
        bool exists;
        std::string field; // the status line's file-name field
        int lines;
    } cases[] = {
        {n48, true, n48.substr(0, 20), 2},
        {n48, false, n48.substr(0, 20), 1},
        {n49, true, std::string(20, ' '), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.size());
        TempDir dir;
        // A two-line file is written only where the name should be fetched; a count of 2 shows it
        // was read, and 1 shows the corefile stayed empty.
        if (c.exists) dir.write(c.name, "one\ntwo\n");
        PtyScreen s({.args = {c.name}, .cwd = dir.path()});
        ASSERT_TRUE(s.waitFor("Expecting Command")) << s.text();
        ASSERT_TRUE(s.settle());
        EXPECT_EQ(s.row(0, Blanks::keep).substr(26, 20), c.field) << s.text();
        EXPECT_EQ(status(s).count, c.lines) << s.text();
        // GO on the start-up command line ends kel, and the exit must be 0 in every case.
        s.type("GO\r");
        EXPECT_TRUE(s.finish().exitedWith(0)) << s.text();
    }
}

TEST(EditorStartup, WrongUseIsAnsweredWithoutTouchingTheTerminal) {
    // The usage text carries these trailing blanks, so the expected lines do too.
    const std::string B19(19, ' ');
    const std::vector<std::string> usage = {
        "To start kel, use one of the following:",
        "\tkel <filename>" + B19,
        "\tkel -p <procedurefilename>",
        "\tkel -d <driverfilename>" + B19,
        "",
        "Notes:" + B19,
        "(1) You MUST provide the exact path to <driverfilename> if" + B19,
        "it is not in the current directory." + B19,
        "",
        "(2) To use dukel, replace kel by dukel." + B19,
        "",
        "(3) In a UTF-8 locale accented text is shown, typed and kept as",
        "UTF-8 (EDITOR OPTION 11: files as bytes, 12: UTF-8 in any locale).",
        "",
        "(4) For more help, see" + B19,
        "the manual page kel(1), or README.md beside the kel sources.",
    };
    std::string usageText;
    // Lines are joined by return and line feed, as the terminal outputs them, with no separator
    // before the first.
    for (size_t i = 0; i < usage.size(); i++)
        usageText += (i ? "\r\n" : "") + usage[i];

    struct Case {
        std::vector<std::string> args;
        std::string text;
        int status;
        std::vector<std::string> env{};
    };
    const Case cases[] = {
        {{"-h"}, usageText, 0},
        {{"a", "b", "c"}, "Too many arguments. Type kel -h for details.", 2},
        {{"-d"}, "You need to give the name of the driver file. Type kel -h for details.", 2},
        {{"-p"}, "You need to give the name of the procedure file. Type kel -h for details.", 2},
        {{"-q"}, "Unknown option -q. Type kel -h for details.", 2},
        {{"notes.txt"}, "TERM variable not found", 1, {"TERM"}},
        {{"notes.txt"}, "TERM nosuchterminal not found", 1, {"TERM=nosuchterminal"}},
    };
    for (const Case &c : cases) {
        TempDir dir;
        PtyScreen s({.args = c.args, .cwd = dir.path(), .env = c.env});
        ExitStatus st = s.finish();
        EXPECT_TRUE(st.exitedWith(c.status)) << c.args[0] << ": " << st;
        // The terminal turns each line end into return and line feed.
        std::string tail = c.status == 1 ? "\r\n" : "\r\n\r\n";
        EXPECT_EQ(s.output(), "\r\n" + c.text + tail) << c.args[0];
        // termiosDiff compares the terminal modes seen at start and at exit; an empty result means
        // kel left them as it found them.
        EXPECT_EQ(termiosDiff(s.startModes(), s.exitModes()), "") << c.args[0];
    }
}

// ---------------------------------------------------------------------------------------
// Typing

TEST(EditorTyping, OverwriteAndInsertWithTheStatusFollowing) {
    struct Case {
        const char *what;
        std::string keys;
        std::string row;
        Status st;
    };
    // Traces: "abcdef" leaves the cursor at 7 and three lefts bring it to 4; in overwrite XY
    // replaces d and e, giving "abcXYf" at column 6, while in insert they push "def" right. Past
    // the end, "ab" then three rights reach column 6, and x there leaves three blanks between.
    const Case cases[] = {
        {"plain typing", "hello", "hello", {1, 6, 1, "TEXT"}},
        {"overwrite replaces", "abcdef" + times(3, kLeft) + "XY", "abcXYf", {1, 6, 1, "TEXT"}},
        {"insert pushes right",
         "abcdef" + times(3, kLeft) + kSwitchMode + "XY",
         "abcXYdef",
         {1, 6, 1, "TEXT"}},
        {"switch twice is overwrite",
         "abcdef" + times(3, kLeft) + kSwitchMode + kSwitchMode + "X",
         "abcXef",
         {1, 5, 1, "TEXT"}},
        {"overwrite past the end pads with blanks",
         "ab" + times(3, "\x1b[C") + "x",
         "ab   x",
         {1, 7, 1, "TEXT"}},
        {"insert into the middle",
         "axc" + times(2, kLeft) + kSwitchMode + "b",
         "abxc",
         {1, 3, 1, "TEXT"}},
    };
    for (const Case &c : cases) {
        Kel k;
        ASSERT_READY(k);
        ASSERT_TRUE(k.keys(c.keys)) << c.what;
        EXPECT_EQ(k.s.row(2), "  " + c.row) << c.what << "\n" << k.s.text();
        EXPECT_EQ(status(k.s), c.st) << c.what;
        // The cursor's screen column is the text column plus one.
        EXPECT_EQ(k.s.cursor(), (ScreenPos{2, c.st.col + 1})) << c.what;
    }
}

TEST(EditorTyping, PromptWordFollowsTheMode) {
    Kel k;
    ASSERT_READY(k);
    ASSERT_TRUE(k.keys(kSwitchMode));
    EXPECT_EQ(k.s.row(23), "Expecting Insert");
    ASSERT_TRUE(k.keys(kSwitchMode));
    EXPECT_EQ(k.s.row(23), "Expecting Typing");
}

TEST(EditorTyping, ReturnMovesDownAndCountsLines) {
    Kel k;
    ASSERT_READY(k);
    ASSERT_TRUE(k.keys("one\rtwo\rthree"));
    EXPECT_EQ(k.s.row(2), "  one");
    EXPECT_EQ(k.s.row(3), "  two");
    EXPECT_EQ(k.s.row(4), "  three");
    EXPECT_EQ(status(k.s), (Status{3, 6, 3, "TEXT"}));
    ASSERT_TRUE(k.keys(kUp + kUp));
    // Moving up two lines keeps column 6, though "one" ends at column 3.
    EXPECT_EQ(status(k.s), (Status{1, 6, 3, "TEXT"}));
    EXPECT_EQ(k.s.cursor(), (ScreenPos{2, 7}));
}

TEST(EditorTyping, AutomaticWrapAtTheRightMargin) {
    Kel k;
    ASSERT_READY(k);
    // AUTOWRAP 1 on the command line, then back to typing.
    ASSERT_TRUE(k.keys(kCommand + "AU1\r\r")) << k.s.text();
    ASSERT_EQ(k.s.row(23), "Expecting Typing") << k.s.text();

    // Eight words of nine letters: the eighth starts at column 71, past margin 72 at its third.
    std::string text;
    for (char w = 'a'; w < 'h'; w++)
        text += std::string(9, w) + " ";
    const std::string last(9, 'h');
    ASSERT_TRUE(k.keys(text + last));
    std::string first = text.substr(0, text.size() - 1);
    EXPECT_EQ(k.s.row(2), "  " + first) << k.s.text();
    EXPECT_EQ(k.s.row(3), "  " + last) << "the word that crossed the margin moves down whole";
    EXPECT_EQ(status(k.s), (Status{2, 10, 2, "TEXT"})) << "cursor after the last typed letter";
    EXPECT_EQ(k.s.cursor(), (ScreenPos{3, 11}));

    ASSERT_TRUE(k.keys(" more"));
    EXPECT_EQ(k.s.row(3), "  " + last + " more");
    EXPECT_EQ(status(k.s).count, 2) << "typing on a short line adds no line";
}

// ---------------------------------------------------------------------------------------
// Deletion

TEST(EditorDeletion, RuboutAndWordDeletion) {
    struct Case {
        const char *what;
        std::string keys;
        std::string row;
        int col;
    };
    // Traces: "one two three" leaves the cursor at 14; seven lefts reach the "o" of "two" at 7,
    // and word deletion leaves "one three" with the cursor at 5, the word's start. Eight lefts and
    // one right also reach 7, and deleting to the word's end removes "o " there. Rub-out takes the
    // character under the cursor, or the one before it at the end of a line.
    const Case cases[] = {
        {"rub-out under the cursor", "abc" + times(2, kLeft) + kRubout, "ac", 2},
        {"rub-out at the end is a backspace", "abc" + kRubout, "ab", 3},
        {"rub-out twice at the end", "abc" + kRubout + kRubout, "a", 2},
        {"Ctrl-H rubs out too", "abc" + ctrl('h'), "ab", 3},
        {"delete word from its middle", "one two three" + times(6, kLeft) + kLeft + kDelWord,
         "one three", 5},
        {"delete word then recover it",
         "one two three" + times(7, kLeft) + kDelWord + kSwitchMode + kRecWord, "one two three", 5},
        {"delete to the end of the word",
         "one two three" + times(8, kLeft) + "\x1b[C" + kDelWordEnd, "one twthree", 7},
        {"delete word on a blank does nothing", "one two" + times(4, kLeft) + kDelWord, "one two",
         4},
    };
    for (const Case &c : cases) {
        Kel k;
        ASSERT_READY(k);
        ASSERT_TRUE(k.keys(c.keys)) << c.what;
        EXPECT_EQ(k.s.row(2), "  " + c.row) << c.what << "\n" << k.s.text();
        EXPECT_EQ(status(k.s).col, c.col) << c.what;
        EXPECT_EQ(k.s.cursor(), (ScreenPos{2, c.col + 1})) << c.what;
    }
}

TEST(EditorDeletion, RuboutOnAnEmptyLineRemovesItButNotTheLast) {
    Kel k;
    ASSERT_READY(k);
    ASSERT_TRUE(k.keys("one\r\rthree\r"));
    EXPECT_EQ(status(k.s), (Status{4, 1, 4, "TEXT"}));
    ASSERT_TRUE(k.keys(kRubout)) << "an empty last line stays";
    EXPECT_EQ(status(k.s), (Status{4, 1, 4, "TEXT"}));

    ASSERT_TRUE(k.keys(kUp + kUp + kBegLine + kRubout));
    EXPECT_EQ(k.s.row(2), "  one");
    EXPECT_EQ(k.s.row(3), "  three") << k.s.text();
    EXPECT_EQ(k.s.row(4), "");
    EXPECT_EQ(k.s.row(5), "");
    EXPECT_EQ(status(k.s), (Status{2, 1, 3, "TEXT"})) << "the next line becomes current";
}

// ---------------------------------------------------------------------------------------
// Split and join

TEST(EditorLines, SplitAndJoin) {
    Kel k;
    ASSERT_READY(k);
    ASSERT_TRUE(k.keys("hello world\rnext"));
    ASSERT_TRUE(k.keys(kUp + kBegLine + times(6, "\x1b[C") + kSplit));
    EXPECT_EQ(k.s.row(2), "  hello");
    EXPECT_EQ(k.s.row(3), "  world");
    EXPECT_EQ(k.s.row(4), "  next");
    EXPECT_EQ(status(k.s), (Status{2, 1, 3, "TEXT"})) << "cursor at the start of the new line";
    EXPECT_EQ(k.s.cursor(), (ScreenPos{3, 2}));

    ASSERT_TRUE(k.keys(kUp + kJoin));
    EXPECT_EQ(k.s.row(2), "  helloworld") << "the trailing blank was trimmed, nothing added";
    EXPECT_EQ(k.s.row(3), "  next");
    EXPECT_EQ(k.s.row(4), "") << "the row below the last line is cleared";
    EXPECT_EQ(status(k.s).count, 2);
    EXPECT_EQ(status(k.s).line, 1);

    ASSERT_TRUE(k.keys(kJoin));
    EXPECT_EQ(k.s.row(2), "  helloworldnext");
    EXPECT_EQ(status(k.s).count, 1);
    ASSERT_TRUE(k.keys(kJoin)) << "joining on the last line does nothing";
    EXPECT_EQ(k.s.row(2), "  helloworldnext");
    EXPECT_EQ(status(k.s).count, 1);
}

TEST(EditorLines, SplitAtTheEndOnlyAddsALine) {
    Kel k;
    ASSERT_READY(k);
    ASSERT_TRUE(k.keys("abc" + kSplit));
    EXPECT_EQ(k.s.row(2), "  abc");
    EXPECT_EQ(k.s.row(3), "");
    EXPECT_EQ(status(k.s), (Status{2, 1, 2, "TEXT"}));
}

// ---------------------------------------------------------------------------------------
// Sideways shift

TEST(EditorShift, LongLineShiftsSidewaysWithItsFlags) {
    Kel k;
    ASSERT_READY(k);
    std::string line;
    // Ten pieces of nine letters and a digit make 100 characters.
    for (int i = 0; i < 10; i++)
        line += "abcdefghi" + std::to_string(i);
    ASSERT_TRUE(k.keys(line)); // 100 characters; the cursor at column 101

    // Shifted by 59: columns 60 to 137; flags "-" "-".
    EXPECT_EQ(status(k.s).col, 101);
    // With 78 text columns, the cursor at 101 forces a shift; a shift of 59 shows columns 60 to
    // 137 and puts the cursor at screen column 101 - 59 + 1 = 43.
    EXPECT_EQ(k.s.row(2), "--" + line.substr(59)) << k.s.text();
    EXPECT_EQ(k.s.cursor(), (ScreenPos{2, 101 - 59 + 1}));
    std::string ruler = k.s.row(1);
    // The ruler from column 60: 60 to 64 are ".", 65 is "!" since 64 is a multiple of 8, 66 to 71
    // are ".", 72 is ">" and 73 is ".", all after the two flag columns.
    EXPECT_EQ(ruler.substr(0, 16), "  .....!......>.") << "columns 60 to 73 of the ruler";

    ASSERT_TRUE(k.keys(kBegLine));
    EXPECT_EQ(k.s.row(2), " +" + line.substr(0, 78)) << "longer than the window: \"+\"";
    EXPECT_EQ(k.s.row(1).substr(0, 3), "  <") << "the ruler is back at column 1";
    EXPECT_EQ(k.s.cursor(), (ScreenPos{2, 2}));

    // Back to the shift by 59 at column 79, then to 118 at column 138.
    ASSERT_TRUE(k.keys(times(78, "\x1b[C")));
    EXPECT_EQ(k.s.row(2), "--" + line.substr(59));
    // kEndLine puts the cursor at 101 and 38 rights reach 139, past 137; the shift becomes 118,
    // the 100-character line shows nothing, and the cursor sits at screen column 22.
    ASSERT_TRUE(k.keys(kEndLine + times(38, "\x1b[C")));
    EXPECT_EQ(status(k.s).col, 139);
    EXPECT_EQ(k.s.row(2), "--") << "nothing of the line from column 119 on";
    EXPECT_EQ(k.s.cursor(), (ScreenPos{2, 139 - 118 + 1}));

    // Other lines shift with the window.
    ASSERT_TRUE(k.keys(kBegLine + "\rshort"));
    EXPECT_EQ(k.s.row(2), " +" + line.substr(0, 78));
    EXPECT_EQ(k.s.row(3), "  short");
}

// ---------------------------------------------------------------------------------------
// Paging: every page shows its own lines, whatever was on the rows before.

TEST(EditorPaging, PagesShowTheirLines) {
    Kel k;
    ASSERT_READY(k);
    // Lines of different lengths, so that a page differs from the one before in every way.
    auto text = [](int n) { return "line " + std::to_string(n) + std::string(size_t(n % 7), '*'); };
    std::string keys = text(1);
    for (int n = 2; n <= 50; n++)
        keys += "\r" + text(n);
    ASSERT_TRUE(k.keys(keys + kPageUp + kPageUp + kPageUp));
    ASSERT_EQ(status(k.s).line, 1) << k.s.text();

    struct Step {
        std::string key;
        int top;  // line at the top of the window and under the cursor
        int last; // last line shown; rows after it are empty
    };
    const Step steps[] = {
        {ctrl('q'), 21, 40}, {ctrl('q'), 41, 50}, {ctrl('q'), 50, 50},
        {kPageUp, 30, 49},   {kPageUp, 10, 29},   {kPageUp, 1, 20},
    };
    for (const Step &st : steps) {
        ASSERT_TRUE(k.keys(st.key));
        EXPECT_EQ(status(k.s).line, st.top) << k.s.text();
        for (int r = 2; r <= 21; r++) {
            // Row r shows line top + r - 2; rows past the last line must be blank, not left over
            // from the page before.
            int n = st.top + r - 2;
            EXPECT_EQ(k.s.row(r), n <= st.last ? "  " + text(n) : "") << "row " << r << "\n"
                                                                      << k.s.text();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Window size

TEST(EditorWindow, ResizeTo100By30AndBack) {
    Kel k;
    ASSERT_READY(k);
    std::string wide;
    // Nine pieces of ten characters make a 90-column line, wider than the 78 text columns at 80
    // columns but within the 98 at 100.
    for (int i = 0; i < 9; i++)
        wide += "wide line" + std::to_string(i);
    std::string keys = wide;
    for (int n = 2; n <= 25; n++)
        keys += "\rline " + std::to_string(n);
    ASSERT_TRUE(k.keys(keys + kPageUp + kPageUp));
    ASSERT_EQ(status(k.s), (Status{1, 8, 25, "TEXT"})) << "paging keeps the column";
    ASSERT_TRUE(k.keys(kBegLine));

    struct Size {
        int rows, cols;
        std::string first; // how row 2 shows the 90-column line
        int lastLine;      // line shown on the last text row
    };
    const Size sizes[] = {
        {24, 80, " +" + wide.substr(0, 78), 20},
        {30, 100, "  " + wide, 25}, // rows 27 to 29 of the text zone stay empty
        {24, 80, " +" + wide.substr(0, 78), 20},
    };
    for (const Size &z : sizes) {
        k.s.resize(z.rows, z.cols);
        // The help rule is two rows above the bottom; waiting for it at the new width and for the
        // prompt on the new last row shows that the redraw finished.
        const int help = z.rows - 2;
        ASSERT_TRUE(k.s.waitUntil([&] {
            return k.s.row(help) == rule(z.cols) && k.s.row(z.rows - 1) == "Expecting Typing";
        })) << z.cols
            << "x" << z.rows << "\n"
            << k.s.text();
        ASSERT_TRUE(k.s.settle());
        // Column 1, set by kBegLine, survives each resize.
        EXPECT_EQ(status(k.s), (Status{1, 1, 25, "TEXT"})) << z.cols;
        EXPECT_EQ(k.s.row(0).substr(2, 6), "Core: ") << z.cols;
        EXPECT_EQ(k.s.row(1).size(), size_t(z.cols)) << "the ruler covers every text column";
        EXPECT_EQ(k.s.row(2), z.first) << z.cols;
        EXPECT_EQ(k.s.row(2 + z.lastLine - 1), "  line " + std::to_string(z.lastLine)) << z.cols;
        for (int r = 2 + z.lastLine; r < help; r++)
            EXPECT_EQ(k.s.row(r), "") << z.cols << " row " << r;
        EXPECT_EQ(k.s.cursor(), (ScreenPos{2, 2})) << z.cols;
    }
    // Typing still lands where the status line says.
    ASSERT_TRUE(k.keys(kSwitchMode + "X"));
    // In insert mode X goes in at column 1 and pushes the line right, so the first 77 of its
    // characters follow it in the 78 text columns.
    EXPECT_EQ(k.s.row(2), " +X" + wide.substr(0, 77));
    EXPECT_EQ(status(k.s), (Status{1, 2, 25, "TEXT"}));
}

// ---------------------------------------------------------------------------------------
// The end

TEST(EditorEnd, EndOfInputEndsWithTheTerminalRestored) {
    // Keys come from a pipe that ends; the terminal is the pseudo-terminal.
    struct Case {
        const char *what;
        const char *keys; // printf format
    };
    const Case cases[] = {
        {"on the start-up command line", ""},
        {"while typing", "\\rhello"},
        {"waiting for a command's number", "\\rhello\\003AU"},
        {"after a prefix key", "\\rab\\033"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.write("empty.proc", "");
        // printf turns \r, \003 and \033 into return, control-C and escape, and the pipe ends
        // after them; exec makes kel replace the shell, so the exit status checked is kel's own.
        std::string script =
            std::string("printf '") + c.keys + "' | exec " + KEL_BINARY + " -p empty.proc";
        PtyScreen s({.program = "/bin/sh", .args = {"-c", script}, .cwd = dir.path()});
        ExitStatus st = s.finish();
        // Each case reaches the end of input at a different point of reading keys, and each must
        // exit with 0.
        EXPECT_TRUE(st.exitedWith(0)) << c.what << ": " << st << "\n" << s.text();
        EXPECT_EQ(termiosDiff(s.startModes(), s.exitModes()), "") << c.what;
        EXPECT_TRUE(s.cursorVisible()) << c.what;
    }
}

// Nobody is left to answer GOODBYE's warnings: edited corefiles are written aside.
TEST(EditorEnd, EndOfInputWritesEditedCorefilesAside) {
    TempDir dir;
    dir.write("empty.proc", "");
    // The return leaves the start-up command line and "hello" edits corefile 1, which the end of
    // input then saves.
    std::string script = std::string("printf '\\rhello' | exec ") + KEL_BINARY + " -p empty.proc";
    PtyScreen s({.program = "/bin/sh", .args = {"-c", script}, .cwd = dir.path()});
    ExitStatus st = s.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << "\n" << s.text();
    // The saved copy ends the typed text with a line feed.
    EXPECT_EQ(dir.read("kel-core1.save"), "hello\n");
    EXPECT_TRUE(s.contains("written aside as 'kel-core1.save'")) << s.text();
}

TEST(EditorEnd, ByeEndsWithStatus0AndTheTerminalRestored) {
    Kel k;
    ASSERT_READY(k);
    // BY on the command line ends kel from typing mode.
    ASSERT_TRUE(k.keys(kCommand + "BY\r"));
    ExitStatus st = k.s.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << "\n" << k.s.text();
    EXPECT_EQ(termiosDiff(k.s.startModes(), k.s.exitModes()), "");
}

TEST(EditorEnd, FatalSignalsRestoreTheTerminal) {
    for (int sig : {SIGTERM, SIGHUP}) {
        Kel k;
        ASSERT_READY(k);
        ASSERT_TRUE(k.keys("some text"));
        // kel must end by that same signal, yet leave the terminal modes as they were at start and
        // the cursor visible, with unsaved text in the corefile.
        k.s.sendSignal(sig);
        ExitStatus st = k.s.finish();
        EXPECT_EQ(st.signal, sig) << st;
        EXPECT_EQ(termiosDiff(k.s.startModes(), k.s.exitModes()), "") << "signal " << sig;
        EXPECT_TRUE(k.s.cursorVisible()) << "signal " << sig;
    }
}
