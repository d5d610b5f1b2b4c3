// Scrolling the terminal: the window moves line by line, by pages and by finds while the
// status line and a help-line message show. After every key the screen must be exactly
// what a full redraw draws: a second kel gets the same keys and then a window-size
// signal, which redraws everything from nothing.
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

class Scrolling : public ::testing::TestWithParam<Sized> {
  protected:
    TempDir dir;
    std::vector<std::unique_ptr<PtyScreen>> kels; // [0] draws as it goes, [1] is redrawn

    void SetUp() override {
        dir.write("text.txt", text());
        for (int i = 0; i < 2; i++) {
            kels.push_back(
                std::make_unique<PtyScreen>(PtyScreen::Options{.args = {"text.txt"},
                                                               .cwd = dir.path(),
                                                               .rows = GetParam().rows,
                                                               .cols = GetParam().cols}));
            ASSERT_TRUE(kels[i]->waitFor("Expecting Command")) << kels[i]->text();
        }
        // A first "mark" found, typing at the start of its line, and the calculator's
        // result on the help line.
        keys("fimark\r\r" + kLineStart + kStore, false);
        ASSERT_EQ(kels[0]->row(helprow()).substr(6, 3), "FP ") << kels[0]->text();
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
        std::string help = drawn.row(helprow()).substr(6, 3);
        EXPECT_TRUE(help == "FP " || help == "RES") << drawn.text(); // a message still shows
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

INSTANTIATE_TEST_SUITE_P(Sizes, Scrolling, ::testing::Values(Sized{24, 80}, Sized{50, 132}),
                         [](const auto &info) {
                             return std::to_string(info.param.cols) + "x" +
                                    std::to_string(info.param.rows);
                         });

} // namespace
