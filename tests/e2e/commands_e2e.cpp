// The command line of the running editor: name completion, prompt words, parameter
// entry with defaults and rub-out, refusals, and the settings commands whose effect
// shows on the screen.
#include "pty_screen.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string RET = "\r";
const std::string RUB = "\x7f";
const std::string CMDKEY = ctrl('c');
const std::string ESC = "\x1b";

constexpr int ROWS = 24;
constexpr int COLS = 80;

// The prompt word as the command line shows it: nine columns from column 10.
std::string word(const std::string &w) { return w + std::string(9 - w.size(), ' '); }

// The text without its trailing blanks, as rows are read back.
std::string rtrim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// An empty help line: the rule of "-" across the screen.
std::string rule(int cols = COLS) { return std::string(size_t(cols), '-'); }

// A help line carrying a message from column 6.
std::string helpmsg(const std::string &msg) {
    std::string r = rule();
    return r.replace(6, msg.size(), msg);
}

// The editor in a fresh folder, in command mode as it starts.
class Commands : public ::testing::Test {
  protected:
    void SetUp() override {
        kel = std::make_unique<PtyScreen>(
            PtyScreen::Options{.cwd = dir.path(), .rows = ROWS, .cols = COLS});
        ASSERT_TRUE(kel->waitFor("Expecting Command")) << kel->text();
        ASSERT_TRUE(kel->settle());
    }
    void TearDown() override {
        if (kel->running()) kel->finish(PtyScreen::Ms(500));
    }

    // Types the keys and waits until the editor has taken them all and drawn.
    void keys(const std::string &k) {
        kel->type(k);
        ASSERT_TRUE(kel->settle()) << kel->text();
    }
    std::string cmdrow() const { return kel->row(kel->rows() - 1); }
    std::string helprow() const { return kel->row(kel->rows() - 2); }
    // The prompt word field of the command line.
    std::string promptword() const { return kel->row(kel->rows() - 1, Blanks::keep).substr(10, 9); }
    // A status-line field, blanks at both ends removed.
    std::string status(int col, int width) const {
        std::string s = kel->row(0, Blanks::keep).substr(size_t(col), size_t(width));
        size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
        return a == std::string::npos ? "" : s.substr(a, b - a + 1);
    }
    std::string corefield() const { return status(7, 2); }
    std::string linefield() const { return status(11, 5); }
    std::string colfield() const { return status(17, 5); }
    std::string namefield() const { return status(26, 20); }
    std::string countfield() const { return status(56, 5); }
    std::string viewfield() const { return status(70, 9); }
    std::string ruler() const { return kel->row(1); }
    // A row of the text zone without the two flag columns.
    std::string textrow(int r) const {
        std::string s = kel->row(r);
        return s.size() > 2 ? s.substr(2) : "";
    }

    // Leaves command mode with return typed before any letter.
    void totyping() {
        keys(RET);
        ASSERT_EQ(promptword(), word("Typing")) << kel->text();
    }
    // Opens command mode from typing mode.
    void tocommand() {
        keys(CMDKEY);
        ASSERT_EQ(cmdrow(), "Expecting Command") << kel->text();
    }
    // Runs one command from command mode: two letters, the parameter line, return;
    // command mode continues afterwards.
    void run(const std::string &letters, const std::string &params) {
        keys(letters + params + RET);
        ASSERT_EQ(cmdrow(), "Expecting Command") << kel->text();
    }
    // Types lines of text in typing mode, each but the last ended by return.
    void typelines(const std::vector<std::string> &lines) {
        for (size_t i = 0; i < lines.size(); i++)
            keys(lines[i] + (i + 1 < lines.size() ? RET : ""));
    }

    TempDir dir;
    std::unique_ptr<PtyScreen> kel;
};

// Two letters complete the name; each "|" moves to the next parameter's prompt word,
// rub-out over a "|" returns to the previous one, and rub-out with nothing typed
// abandons the command.
TEST_F(Commands, CompletesTheNameAndPromptsForEachParameter) {
    struct Case {
        const char *letters;
        const char *name;
        const char *help; // the command's prompt on the help line, "" for none
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"fe", "FETCH", "", {"Filename", "Integer", "Integer", "String"}},
        {"fi",
         "FIND",
         "0:char; 1:word; 2:line; 3:sent; 4:up; 5:rec; 6:check; 7: pattern",
         {"Digit", "String"}},
        {"di", "DIRECTORY", "B: brief, F: full, T: top", {"Letter"}},
        {"go", "GOODBYE", "", {"<return>"}},
        {"Ke", "KEY", "enter key and operation", {"Integer", "Integer"}},
        {"ge", "GENERATE DISPLAY", "", {"<return>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + " ";
        keys(c.letters);
        EXPECT_EQ(cmdrow(), "Expecting " + word(c.words[0]) + c.name);
        EXPECT_EQ(kel->cursor(), (ScreenPos{ROWS - 1, int(19 + name.size())}))
            << "the command cursor waits after the name and a space";
        EXPECT_EQ(helprow(), *c.help ? helpmsg(c.help) : rule());

        std::string line = name;
        for (size_t i = 1; i < c.words.size(); i++) {
            keys("|");
            line += "|";
            EXPECT_EQ(promptword(), word(c.words[i]));
            EXPECT_EQ(cmdrow(), rtrim("Expecting " + word(c.words[i]) + line));
        }
        keys("|");
        EXPECT_EQ(cmdrow(), rtrim("Expecting " + word(c.words.back()) + line))
            << "a \"|\" in the last parameter is ignored";
        if (c.words.size() > 1) {
            keys(RUB);
            line.pop_back();
            EXPECT_EQ(cmdrow(), rtrim("Expecting " + word(c.words[c.words.size() - 2]) + line))
                << "rub-out over a \"|\" returns to the previous parameter";
            keys(std::string(c.words.size() - 2, RUB[0]));
        }
        keys(RUB);
        EXPECT_EQ(cmdrow(), "Expecting Command") << "rub-out with nothing typed abandons";
        EXPECT_EQ(helprow(), rule()) << "the command's prompt is cleared";
    }
    EXPECT_TRUE(kel->running());
}

// Each parameter type takes only its own keys: digits up to the qualifier, a "*" or
// "-" only at the start of a field, nothing after a "*" in a file name or line number.
TEST_F(Commands, EachParameterTypeTakesOnlyItsKeys) {
    struct Case {
        std::string letters, typed, shown;
    };
    const std::string full(48, 'a');
    const Case cases[] = {
        {"fi", "87", "FIND 7"},                            // digit up to 7, one only
        {"fi", "x|a b-*{", "FIND |a b-*{"},                // a string takes any key
        {"di", "b1c", "DIRECTORY b"},                      // one letter
        {"fe", "ab*c|*5|5*|", "FETCH abc|*|5|"},           // "*" first only, nothing after it
        {"na", "a.b/c_d~e-f*g", "NAME a.b/c_d~e-fg"},      // the letter-class characters
        {"po", "-5-*|-3*", "POSITION -5|-3"},              // "-" first only
        {"ke", "1-2a|x3", "KEY 12|3"},                     // digits only
        {"ta", " ,5\x06\x03\x1b[A", "TAB 5"},              // edit keys are ignored here
        {"fe", full + "b|||||9", "FETCH " + full + "|||"}, // 48 characters, then "|" only
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        keys(c.letters + c.typed);
        EXPECT_EQ(cmdrow().substr(19), c.shown);
        keys(std::string(c.shown.size() - c.shown.find(' '), RUB[0]));
        EXPECT_EQ(cmdrow(), "Expecting Command") << "every rub-out took one character back";
    }
}

// A full redraw in the middle of a command puts the partly typed line back.
TEST_F(Commands, RedrawKeepsThePartlyTypedCommand) {
    keys("fenotes|3");
    kel->resize(20, 70);
    ASSERT_TRUE(kel->waitUntil([&] { return kel->row(18) == rule(70); })) << kel->text();
    ASSERT_TRUE(kel->settle());
    EXPECT_EQ(kel->row(19).substr(19), "FETCH notes|3") << kel->text();
    keys(RUB + RUB + "|4");
    EXPECT_EQ(kel->row(19).substr(19), "FETCH notes|4");
    keys(std::string(8, RUB[0]));
    EXPECT_EQ(kel->row(19), "Expecting Command");
}

// Name entry: rub-out at the second letter goes back to the first; an unknown name
// rings the bell and is reported, and command mode goes on; return as the first key
// leaves command mode, and the command key comes back to it.
TEST_F(Commands, NameEntryRubOutUnknownNameAndLeaving) {
    keys("f");
    EXPECT_EQ(cmdrow(), "Expecting " + word("Command") + "F") << "letters arrive as capitals";
    keys(RUB + "ta");
    EXPECT_EQ(cmdrow(), "Expecting " + word("Integer") + "TAB");
    keys(RUB);
    EXPECT_EQ(cmdrow(), "Expecting Command");

    int bells = kel->bells();
    keys("fx");
    EXPECT_EQ(helprow(), helpmsg("Invalid Command Request"));
    EXPECT_EQ(kel->bells(), bells + 1);
    keys(RET);
    EXPECT_EQ(helprow(), rule());
    EXPECT_EQ(cmdrow(), "Expecting Command") << "the line is cleared, command mode goes on";
    keys("Co");
    EXPECT_EQ(cmdrow(), "Expecting " + word("Integer") + "CORE");
    keys(RUB);

    totyping();
    keys("ab");
    EXPECT_EQ(textrow(2), "ab") << "keys type text again";
    tocommand();
    EXPECT_EQ(promptword(), word("Command"));
}

// A parameter line holds at most 48 typed characters; a file name field "*" stands
// for the corefile's own name and nothing may follow it; the file name goes to the
// status line afterwards.
TEST_F(Commands, NameTakesABoundedLineAndTheStarName) {
    const std::string longname(60, 'n');
    keys("na" + longname);
    EXPECT_EQ(cmdrow(), "Expecting " + word("Filename") + "NAME " + std::string(48, 'n'));
    keys(RET);
    EXPECT_EQ(namefield(), std::string(20, 'n'));

    run("na", "dir/notes.txt");
    EXPECT_EQ(namefield(), "/notes.txt") << "the status line keeps the part from the last \"/\"";
    keys("na*abc");
    EXPECT_EQ(cmdrow(), "Expecting " + word("Filename") + "NAME *");
    keys(RET);
    EXPECT_EQ(namefield(), "/notes.txt");
}

// Return takes the defaults of the fields not typed: WINDOW's second number defaults
// to the full width; sizes are kept within what the terminal can show.
TEST_F(Commands, WindowTakesDefaultsAndStaysWithinTheTerminal) {
    struct Case {
        const char *params;
        int lines, cols;
        const char *top; // the line at the top of the window
    };
    const Case cases[] = {
        {"12", 12, COLS, "alpha"},     // second number left out: the full width
        {"10|40", 10, 40, "alpha"},    //
        {"0|0", 5, 22, "beta"},        // one text row: the current line goes to the top;
        {"3|3", 5, 22, "beta"},        // the narrowest window keeps the overlap in view
        {"30", ROWS, COLS, "beta"},    // no larger than the terminal
        {"24|80", ROWS, COLS, "beta"}, //
    };
    totyping();
    typelines({"alpha", "beta"});
    tocommand();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.params);
        keys("wi" + std::string(c.params) + RET);
        EXPECT_EQ(kel->row(c.lines - 1), "Expecting Command") << kel->text();
        EXPECT_EQ(kel->row(c.lines - 2), rule(c.cols)) << kel->text();
        EXPECT_EQ(textrow(2), c.top);
        for (int r = c.lines; r < ROWS; r++)
            EXPECT_EQ(kel->row(r), "") << "row " << r << " lies outside the window";
    }
}

// MARGINS and TAB redraw the tab ruler.
TEST_F(Commands, MarginsAndTabsShowOnTheRuler) {
    struct Step {
        const char *letters, *params;
        std::string ruler; // the ruler's 78 columns
    };
    const std::string dots(78, '.');
    auto mark = [](std::string r, std::vector<std::pair<int, char>> marks) {
        for (auto [col, ch] : marks)
            r[size_t(col - 1)] = ch;
        return r;
    };
    // The stops of an interval that lie between the margins l and r.
    auto stops = [](int interval, int l, int r) {
        std::vector<std::pair<int, char>> v;
        for (int col = 1 + interval; col < 145; col += interval)
            if (col > l && col < r) v.push_back({col, '!'});
        return v;
    };
    auto with = [&](std::vector<std::pair<int, char>> marks, int l, int r) {
        marks.push_back({l, l == r ? '+' : '<'});
        marks.push_back({r, l == r ? '+' : '>'});
        return mark(dots, marks);
    };
    auto both = stops(8, 1, 72);
    for (auto m : stops(5, 1, 72))
        both.push_back(m);
    const std::string start = with(stops(8, 1, 72), 1, 72);
    const std::string r1 = with(stops(8, 10, 50), 10, 50);
    const std::string r2 = with(stops(8, 10, 60), 10, 60);
    const std::string r3 = with({}, 60, 60);
    const std::string r4 = with(both, 1, 72);
    const std::string r5 = with({}, 1, 72);
    const std::string r6 = with(stops(5, 1, 72), 1, 72);
    EXPECT_EQ(ruler(), "  " + start);
    const Step steps[] = {
        {"ma", "10|50", r1},   {"ma", "0|60", r2}, // 0 keeps the left margin
        {"ma", "60|10", r3},                       // right of the left margin: set equal to it
        {"ma", "1|72", start}, {"ta", "5", r4},    // the new stops join the old ones
        {"ta", "0", r5},       {"ta", "5", r6},
        {"ta", "144", r6}, // too wide an interval changes nothing
    };
    for (const Step &c : steps) {
        SCOPED_TRACE(std::string(c.letters) + " " + c.params);
        run(c.letters, c.params);
        EXPECT_EQ(ruler(), "  " + c.ruler);
    }
}

// OBJECT changes the view named on the status line; the digit is bounded by 7.
TEST_F(Commands, ObjectChangesTheViewName) {
    struct Case {
        const char *params, *view;
    };
    const Case cases[] = {
        {"1", "RECORD"}, {"3", "GRAPHICS"}, {"5", "MATH"}, {"7", "VIEWTAB"},
        {"0", "TEXT"},   {"8", "TEXT"}, // not a digit of this command: ignored, the empty field
                                        // gives 0
    };
    EXPECT_EQ(viewfield(), "TEXT");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.params);
        keys(std::string("ob") + c.params);
        EXPECT_EQ(
            helprow(),
            helpmsg("0:txt 1:rec/txt 2:rec/tmp 3:lin/txt 4:lin/gr 5:mat/txt 6:mat/gr 7:page"));
        EXPECT_EQ(cmdrow(), rtrim("Expecting " + word("Digit") + "OBJECT " +
                                  (c.params[0] <= '7' ? c.params : "")));
        keys(RET);
        EXPECT_EQ(viewfield(), c.view);
        EXPECT_EQ(helprow(), rule());
    }
}

// CORE switches corefiles and the status line follows; 19, the current one and
// overlong numbers change nothing.
TEST_F(Commands, CoreSwitchesCorefilesAndTheStatusFollows) {
    totyping();
    typelines({"first", "file"});
    tocommand();
    run("na", "one.txt");
    EXPECT_EQ(corefield(), "1");
    EXPECT_EQ(countfield(), "2");

    run("co", "2");
    EXPECT_EQ(corefield(), "2");
    EXPECT_EQ(countfield(), "1");
    EXPECT_EQ(namefield(), "");
    EXPECT_EQ(textrow(2), "") << "corefile 2 is empty";
    EXPECT_EQ(textrow(3), "");
    totyping();
    keys("second");
    tocommand();
    EXPECT_EQ(colfield(), "7");

    run("co", "1");
    EXPECT_EQ(corefield(), "1");
    EXPECT_EQ(textrow(2), "first");
    EXPECT_EQ(textrow(3), "file");
    EXPECT_EQ(countfield(), "2");
    EXPECT_EQ(linefield(), "2");
    EXPECT_EQ(colfield(), "5");
    EXPECT_EQ(namefield(), "one.txt");

    for (const std::string &ignored : {std::string("19"), std::string("1"), std::string(48, '9')}) {
        SCOPED_TRACE(ignored.substr(0, 3));
        run("co", ignored);
        EXPECT_EQ(corefield(), "1");
        EXPECT_EQ(textrow(2), "first");
    }
    run("co", "2|");
    EXPECT_EQ(corefield(), "2");
    EXPECT_EQ(textrow(2), "second");
}

// POSITION goes to a line and column, counted from the end when negative; ADVANCE
// moves by offsets; both stop at the first and last lines.
TEST_F(Commands, PositionAndAdvanceMoveTheCursor) {
    struct Case {
        const char *letters, *params;
        const char *line, *col;
    };
    const Case cases[] = {
        {"po", "3|2", "3", "2"},
        {"po", "-1|-1", "5", "4"},  // the last line, onto its last character
        {"po", "0|7", "5", "7"},    // line 0: only the column changes
        {"po", "2", "2", "7"},      // column 0: the current column is kept
        {"ad", "-3", "1", "7"},     // stops at line 1
        {"ad", "2|-3", "3", "4"},   //
        {"ad", "0|-9", "3", "1"},   // never left of column 1
        {"po", "1000|1", "5", "1"}, // stops at the last line
        {"po", "-2|-3", "4", "2"},  //
        {"ad", "-1|10", "3", "12"}, //
        {"po", "|", "3", "12"},     // both fields empty: nothing moves
    };
    totyping();
    typelines({"one", "two", "three", "four", "five"});
    tocommand();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.letters) + " " + c.params);
        run(c.letters, c.params);
        EXPECT_EQ(linefield(), c.line);
        EXPECT_EQ(colfield(), c.col);
    }
    totyping();
    keys("X");
    EXPECT_EQ(textrow(2), "three      X") << "the moved-to line is at the top, the cursor on it";
    EXPECT_EQ(textrow(3), "four");
}

// KEY and FONT refuse out-of-range values with their messages and change nothing;
// values in range take effect at once.
TEST_F(Commands, KeyAndFontRefuseOutOfRangeValues) {
    struct Case {
        const char *letters;
        std::string params;
        const char *message;
    };
    const std::string huge(48, '9'); // saturates instead of wrapping round
    const Case cases[] = {
        {"ke", "624|1", "Invalid Key Assignment"},
        {"ke", "1|128", "Invalid Key Assignment"},
        {"ke", huge + "|1", "Invalid Key Assignment"},
        {"ke", "1|" + huge, "Invalid Key Assignment"},
        {"fo", "256|65", "Invalid Font Assignment"},
        {"fo", "65|256", "Invalid Font Assignment"},
        {"fo", huge + "|65", "Invalid Font Assignment"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.letters) + " " + c.params.substr(0, 8));
        keys(c.letters + c.params + RET);
        EXPECT_EQ(helprow(), helpmsg(c.message));
        keys(RET);
        EXPECT_EQ(helprow(), rule());
        EXPECT_EQ(cmdrow(), "Expecting Command");
    }
    totyping();
    keys("xq");
    EXPECT_EQ(textrow(2), "xq") << "the refused assignments changed nothing";
    tocommand();

    run("fo", "120|65"); // "x" shows as "A"
    run("ke", "113|10"); // "q" makes a new line
    totyping();
    keys("xq");
    EXPECT_EQ(textrow(2), "xqA") << "a new \"x\" shows through the new font";
    EXPECT_EQ(countfield(), "2");
}

// WSHIFT sets how many columns stay in view when the window shifts sideways (0 counts
// as 1) and refuses an overlap above 70.
TEST_F(Commands, WshiftSetsTheSidewaysOverlap) {
    struct Case {
        const char *overlap;
        size_t shown; // columns of the 80-character line left in view at its end
    };
    const Case cases[] = {{"0", 3}, {"19", 21}, {"10", 12}, {"70", 72}};
    totyping();
    keys(std::string(80, 'a'));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.overlap);
        tocommand();
        run("ws", c.overlap);
        totyping();
        EXPECT_EQ(kel->row(2), "--" + std::string(c.shown, 'a'));
        EXPECT_EQ(kel->cursor(), (ScreenPos{2, int(c.shown) + 2}));
    }
    tocommand();
    keys("ws71" + RET);
    EXPECT_EQ(helprow(), helpmsg("Overlap must be less than 70"));
    keys(RET);
    EXPECT_EQ(cmdrow(), "Expecting Command");
    totyping();
    EXPECT_EQ(kel->row(2), "--" + std::string(72, 'a')) << "the refused overlap changed nothing";
}

// EDITOR OPTION 0 makes return in insert mode open a new line below the cursor's;
// option 1 brings back the plain move to the next line.
TEST_F(Commands, EditorOptionChangesTheReturnKey) {
    struct Case {
        const char *option, *count; // lines after return on line 1 in insert mode; 11 is no option
    };
    const Case cases[] = {{"0", "3"}, {"1", "3"}, {"0", "4"}, {"11", "5"}};
    totyping();
    typelines({"a", "b"});
    keys(ctrl('w'));
    ASSERT_EQ(promptword(), word("Insert"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        tocommand();
        run("ed", c.option);
        run("po", "1|1");
        keys(RET); // back to insert mode
        ASSERT_EQ(promptword(), word("Insert"));
        keys(RET);
        EXPECT_EQ(countfield(), c.count);
        EXPECT_EQ(linefield(), "2");
    }
}

// A W command warns on the help line while the corefile has unsaved changes, until
// its parameters are taken; CLEAR then empties the corefile.
TEST_F(Commands, ClearWarnsAboutUnsavedChanges) {
    keys("cl");
    EXPECT_EQ(helprow(), rule()) << "nothing to warn about yet";
    keys(RUB);
    totyping();
    typelines({"keep", "me"});
    tocommand();
    keys("cl");
    EXPECT_EQ(helprow(), helpmsg("Warning: corefile not saved"));
    EXPECT_EQ(cmdrow(), "Expecting " + word("<return>") + "CLEAR");
    keys(RUB);
    EXPECT_EQ(helprow(), rule());
    EXPECT_EQ(textrow(2), "keep") << "the abandoned CLEAR did nothing";
    EXPECT_EQ(countfield(), "2");
    run("cl", "");
    EXPECT_EQ(textrow(2), "");
    EXPECT_EQ(countfield(), "1");
}

// FUNCTION stores a key text under the brace notation; the key plays it back.
TEST_F(Commands, FunctionKeyTextTakesTheBraceNotation) {
    struct Case {
        const char *key, *text;
        std::vector<std::string> rows; // what the key types, line by line
    };
    const Case cases[] = {
        {"3", "xy{M}z", {"xy", "z"}},   // {M} stands for return
        {"4", "a}b{(}c{)}", {"ab{c}"}}, // braces are typed as {(} and {)}
        {"5", "{!}x", {"|x"}},          //
        {"6", "p{", {"p"}},             // an unclosed brace
        {"7", "{@}q", {"q"}},           // no NUL enters a text
    };
    for (const Case &c : cases)
        run("fu", std::string(c.key) + "|" + c.text);
    totyping();
    int row = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        keys(ESC + c.key);
        for (const std::string &want : c.rows)
            EXPECT_EQ(textrow(row++), want);
        keys(RET);
    }
}

// GOODBYE warns about each corefile with unsaved changes; rub-out keeps the editor
// running, return goes on to the next corefile and finally ends the editor.
TEST_F(Commands, GoodbyeWarnsAboutUnsavedCorefiles) {
    totyping();
    keys("text");
    tocommand();
    run("co", "2");
    totyping();
    keys("more");
    tocommand();

    keys("go" + RET);
    EXPECT_EQ(helprow(), helpmsg("WARNING: corefile 1 not saved. <del> aborts"));
    keys(RUB);
    EXPECT_TRUE(kel->running());
    EXPECT_EQ(helprow(), rule());
    EXPECT_EQ(cmdrow(), "Expecting Command");
    EXPECT_EQ(corefield(), "2") << "the current corefile is kept";
    EXPECT_EQ(textrow(2), "more");

    keys("go" + RET);
    EXPECT_EQ(helprow(), helpmsg("WARNING: corefile 1 not saved. <del> aborts"));
    keys(RET);
    EXPECT_EQ(helprow(), helpmsg("WARNING: corefile 2 not saved. <del> aborts"));
    kel->type(RET);
    ExitStatus st = kel->finish();
    EXPECT_TRUE(st.exitedWith(0)) << st;
    EXPECT_EQ(termiosDiff(kel->startModes(), kel->exitModes()), "");
}

// GOODBYE and BYE end the editor at once when nothing is unsaved.
TEST(CommandsEnd, GoodbyeAndByeWithNothingUnsavedEndAtOnce) {
    for (const char *letters : {"go", "by"}) {
        SCOPED_TRACE(letters);
        TempDir dir;
        PtyScreen kel({.cwd = dir.path(), .rows = ROWS, .cols = COLS});
        ASSERT_TRUE(kel.waitFor("Expecting Command")) << kel.text();
        kel.type(letters + RET);
        ExitStatus st = kel.finish();
        EXPECT_TRUE(st.exitedWith(0)) << st;
        EXPECT_EQ(termiosDiff(kel.startModes(), kel.exitModes()), "");
    }
}

// While the store is full a command marked for it is refused; the others still run.
// The store is filled by doubling one line: new line, repeat the line above, back up,
// join the two.
TEST_F(Commands, CommandRefusedWhileTheStoreIsFull) {
    totyping();
    keys("x");
    const std::string doubling = ctrl('f') + ESC + ctrl('b') + ctrl('z') + ESC + ESC + "j";
    for (int i = 0; i < 26 && viewfield() != "FULL"; i++) {
        kel->type(doubling);
        ASSERT_TRUE(kel->settle(PtyScreen::Ms(150), PtyScreen::Ms(60000))) << kel->text();
    }
    ASSERT_EQ(viewfield(), "FULL") << kel->text();
    tocommand();
    keys("ap");
    EXPECT_EQ(helprow(), helpmsg("files full; command ignored"));
    keys(RET);
    EXPECT_EQ(helprow(), rule());
    EXPECT_EQ(cmdrow(), "Expecting Command") << "command mode goes on";
    run("co", "3");
    EXPECT_EQ(corefield(), "3") << "commands not marked for a full store still run";
}

} // namespace

namespace {

// On a narrow terminal a large overlap asks for a window wider than the screen; the
// window stays within the terminal and shifts sideways to follow the cursor.
TEST(CommandsNarrow, WindowStaysWithinANarrowTerminal) {
    TempDir dir;
    PtyScreen kel({.cwd = dir.path(), .rows = 24, .cols = 40});
    ASSERT_TRUE(kel.waitFor("Expecting Command")) << kel.text();
    kel.type("ws70" + RET + "wi10|40" + RET + RET);
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(kel.row(8), rule(40)) << kel.text();
    EXPECT_EQ(kel.row(9), "Expecting Typing");
    kel.type(std::string(45, 'a'));
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(kel.row(9), "Expecting Typing") << kel.text();
    EXPECT_EQ(kel.cursor(), (ScreenPos{2, 39}));
    EXPECT_EQ(kel.row(2), "--" + std::string(37, 'a')) << "the window has shifted sideways";
    EXPECT_EQ(kel.row(0).substr(17, 5), "   46");
}

} // namespace
