// Scrolling the terminal and typing: the window moves line by line, by pages and by finds
// while the status line and a help-line message show, and typed characters update the
// status line. After every key the screen must be exactly what a full redraw draws: a
// second kel gets the same keys and then a window-size signal, which redraws everything
// from nothing.
#include "pty_screen.h"

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string kDown = ctrl('k'), kUp = ctrl('z'), kPageDown = ctrl('q');
const std::string kPageUp = ctrl('p'), kFindNext = ctrl('n'), kStore = "\x1b#";
const std::string kLineStart = "\x1b"
                               "D";
const std::string kRestore = std::string("\x1b") + "8"; // xterm: restore the saved cursor
constexpr PtyScreen::Ms kQuiet(40), kCap(10000);

// Line n: its number first (the calculator reads it), some lines longer than the widest
// window so that their flags show "+", and empty lines between.
std::string textline(int n) {
    if (n % 9 == 0) return "";
    std::string line = std::to_string(n) + " line " + std::to_string(n);
    if (n % 7 == 0) line += " " + std::string(140, char('a' + n % 26));
    if (n % 5 == 0) line += " mark";
    return line;
}

std::string text() {
    std::string t;
    for (int n = 1; n <= 300; n++)
        t += textline(n) + "\n";
    return t;
}

struct Sized {
    int rows, cols;
};

// Two kels on the same keys: the first draws as it goes, the second is redrawn whole after
// each compared key, and both screens must then be the same.
class SideBySide : public ::testing::TestWithParam<Sized> {
  protected:
    TempDir dir;
    std::vector<std::unique_ptr<PtyScreen>> kels; // [0] draws as it goes, [1] is redrawn
    bool messagekept = false; // the help line keeps the calculator's message throughout

    void start(const std::vector<std::string> &args) {
        kels.clear();
        for (int i = 0; i < 2; i++) {
            kels.push_back(
                std::make_unique<PtyScreen>(PtyScreen::Options{.args = args,
                                                               .cwd = dir.path(),
                                                               .rows = GetParam().rows,
                                                               .cols = GetParam().cols}));
            ASSERT_TRUE(kels[i]->waitFor("Expecting Command")) << kels[i]->text();
        }
    }

    int helprow() const { return GetParam().rows - 2; }
    int depth() const { return GetParam().rows - 4; }

    // The keys to both; with `compare`, the second is then redrawn whole and both
    // screens must be the same, the help line apart, where the first keeps its message.
    void keys(const std::string &k, bool compare = true) {
        for (auto &s : kels) {
            s->type(k);
            ASSERT_TRUE(s->settle(kQuiet, kCap));
        }
        if (!compare) return;
        PtyScreen &drawn = *kels[0], &redrawn = *kels[1];
        redrawn.sendSignal(SIGWINCH);
        ASSERT_TRUE(redrawn.settle(kQuiet, kCap));
        for (int r = 0; r < drawn.rows(); r++) {
            if (r == helprow()) continue;
            ASSERT_EQ(drawn.row(r, Blanks::keep), redrawn.row(r, Blanks::keep))
                << "row " << r << " after " << testing::PrintToString(k) << "\n"
                << drawn.text();
        }
        EXPECT_EQ(drawn.cursor(), redrawn.cursor()) << testing::PrintToString(k);
        if (!messagekept) return;
        std::string help = drawn.row(helprow()).substr(6, 3);
        EXPECT_TRUE(help == "FP " || help == "RES") << drawn.text(); // a message still shows
    }

    // Each key of k alone, compared after each.
    void keybykey(const std::string &k) {
        for (char c : k)
            keys(std::string(1, c));
    }

    void times(int n, const std::string &k) {
        for (int i = 0; i < n; i++)
            keys(k);
    }

    std::string repeated(int n, const std::string &k) {
        std::string out;
        for (int i = 0; i < n; i++)
            out += k;
        return out;
    }
};

class Scrolling : public SideBySide {
  protected:
    void SetUp() override {
        dir.write("text.txt", text());
        ASSERT_NO_FATAL_FAILURE(start({"text.txt"}));
        // A first "mark" found, typing at the start of its line, and the calculator's
        // result on the help line.
        keys("fimark\r\r" + kLineStart + kStore, false);
        ASSERT_EQ(kels[0]->row(helprow()).substr(6, 3), "FP ") << kels[0]->text();
        messagekept = true;
    }
};

TEST_P(Scrolling, LineByLineDownAndUp) {
    keys(repeated(depth() - 1, kDown), false); // to the window's last row
    times(12, kDown);                          // each key scrolls one line
    keys(repeated(depth() - 1, kUp), false);   // to the window's first row
    times(14, kUp);
    times(2, kDown);
}

TEST_P(Scrolling, PagesAndFindsMoveTheWindowByMoreThanALine) {
    times(3, kPageDown);
    keys(repeated(depth() / 2, kDown), false);
    times(4, kFindNext); // the window follows the found lines, by a few lines at a time
    times(2, kPageUp);
    keys(repeated(depth() + 3, kDown), false);
    times(3, kUp);
}

// Typing: after each key the status line shows the new column (and line), and the cursor
// goes back to the text, where the terminal may have kept it saved. Between the save and
// the way back there may be a scroll or a message on the help line.
class Typing : public SideBySide {};

TEST_P(Typing, StatusLineUpdatesLeaveTheCursorWhereTheTextIs) {
    const std::string kLongLine = std::string(40, 'x') + "\n";
    std::string longtext;
    for (int n = 0; n < 200; n++)
        longtext += kLongLine;
    dir.write("long.txt", longtext);
    struct Step {
        std::string keys;
        bool compared; // key by key, compared after each; else all at once, not compared
    };
    struct Case {
        const char *what;
        const char *file; // new.txt is made empty
        std::vector<Step> steps;
        std::string shows; // on the screen at the end
    };
    auto lines = [](int from, int to) {
        std::string k;
        for (int n = from; n <= to; n++)
            k += "line " + std::to_string(n) + " typed\r";
        return k;
    };
    const Case cases[] = {
        {"lines typed into a new file, the window scrolling at its foot",
         "new.txt",
         {{lines(1, 1), true}, {lines(2, depth() - 1), false}, {lines(depth(), depth() + 1), true}},
         "line " + std::to_string(depth() + 1) + " typed"},
        {"the calculator's message on the help line between typed characters",
         "new.txt",
         {{"12 pounds", true}, {kStore, true}, {" of 3 kinds", true}, {kStore + "\r7", true}},
         "12 pounds of 3 kinds"},
        {"a scroll between typed characters",
         "long.txt",
         {{repeated(depth() - 1, kDown), false},
          {"ab", true},
          {kDown, true},
          {"cd" + kDown + kDown + "e", true},
          {repeated(depth() - 1, kUp), false},
          {"f" + kUp + "g", true}},
         "fxxxx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("new.txt", "");
        ASSERT_NO_FATAL_FAILURE(start({c.file}));
        keys("\r", false); // typing, at the start of the window's first line
        kels[0]->clearOutput();
        for (const Step &st : c.steps)
            if (st.compared)
                ASSERT_NO_FATAL_FAILURE(keybykey(st.keys));
            else
                ASSERT_NO_FATAL_FAILURE(keys(st.keys, false));
        EXPECT_TRUE(kels[0]->contains(c.shows)) << kels[0]->text();
        // The way back to the text was, at least once, a restore of the saved cursor.
        EXPECT_NE(kels[0]->output().find(kRestore), std::string::npos);
    }
}

const auto kSizes = ::testing::Values(Sized{24, 80}, Sized{50, 132});
std::string sizename(const ::testing::TestParamInfo<Sized> &info) {
    return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
}
INSTANTIATE_TEST_SUITE_P(Sizes, Scrolling, kSizes, sizename);
INSTANTIATE_TEST_SUITE_P(Sizes, Typing, kSizes, sizename);

} // namespace
