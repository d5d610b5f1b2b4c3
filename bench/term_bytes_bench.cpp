// Bytes written to the terminal by kel and by vim (`vim -u NONE -N`) for the same work in
// an 80x24 pseudo-terminal: typing 1,000 characters in the middle of a line in insert
// mode, and paging from the top to the end of a 5,000-line text. Each key is sent alone
// and the program is let settle before the next, as a person types. The counters give
// the bytes of each program and their ratio (kel / vim); the time is not of interest.
#include <benchmark/benchmark.h>

#include "pty_screen.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

namespace {

constexpr int kRows = 24, kCols = 80;
constexpr int kTyped = 1000;
constexpr int kLines = 5000;
const char *const kVim = "/usr/bin/vim";

// Line n (from 1) of the text that is paged through: its number, then 4 to 11 words
// drawn from a small list by a fixed generator, so that neighbouring lines differ.
std::string textline(int n) {
    static const char *const words[] = {
        "the", "quick", "brown",   "fox",  "jumps", "over",  "lazy", "dog",    "and", "runs",
        "far", "into",  "evening", "with", "seven", "small", "grey", "stones", "of",  "river"};
    uint32_t x = uint32_t(n) * 2654435761u;
    std::string line = std::to_string(n);
    int count = 4 + int(x % 8);
    for (int w = 0; w < count; w++) {
        x = x * 1103515245u + 12345u;
        line += " ";
        line += words[(x >> 16) % 20];
    }
    return line;
}

// The line in whose middle the characters are typed, and the typed character k.
const std::string kMiddleLine = "0123456789012345678901234567890123456789";
char typedchar(int k) { return char('a' + k % 26); }

// Sends each key alone and waits for the program to have drawn it.
void keybykey(PtyScreen &s, const std::string &keys) {
    for (char ch : keys) {
        s.type(std::string_view(&ch, 1));
        s.settle(PtyScreen::Ms(15), PtyScreen::Ms(5000));
    }
}

// Pages with `key` until the screen shows the text's last line; the number of presses.
int pagetoend(PtyScreen &s, const std::string &key) {
    const std::string last = textline(kLines);
    int presses = 0;
    while (!s.contains(last) && presses < 2 * kLines) {
        keybykey(s, key);
        presses++;
    }
    return presses;
}

PtyScreen::Options vimopts(const TempDir &dir, const char *file) {
    return {.program = kVim,
            .args = {"-u", "NONE", "-N", "-n", "-i", "NONE", file},
            .cwd = dir.path(),
            .rows = kRows,
            .cols = kCols,
            .env = {"HOME=" + dir.path()}};
}

// The kel measured: the one built beside the benchmark, or the one KEL_PROGRAM names.
std::string kelprogram() {
    const char *p = getenv("KEL_PROGRAM");
    return p && *p ? p : KEL_BINARY;
}

PtyScreen::Options kelopts(const TempDir &dir) {
    return {.program = kelprogram(),
            .cwd = dir.path(),
            .rows = kRows,
            .cols = kCols,
            .env = {"HOME=" + dir.path()}};
}

std::string typedtext() {
    std::string t;
    for (int k = 0; k < kTyped; k++)
        t += typedchar(k);
    return t;
}

// kel: the line typed, the cursor to its column 21, insert mode, then the 1,000 keys.
size_t kelTypingBytes() {
    TempDir dir;
    PtyScreen s(kelopts(dir));
    s.waitFor("Expecting Command");
    s.type("\r" + kMiddleLine + "\x1b[b" + std::string(20, '\x18') + "\x17");
    s.waitFor("Expecting Insert");
    s.settle();
    s.clearOutput();
    keybykey(s, typedtext());
    return s.output().size();
}

// vim: the same line from a file, the cursor to column 21, insert, the same 1,000 keys.
size_t vimTypingBytes() {
    TempDir dir;
    dir.write("line.txt", kMiddleLine + "\n");
    PtyScreen s(vimopts(dir, "line.txt"));
    s.waitFor(kMiddleLine);
    s.type("21|i");
    s.settle();
    s.clearOutput();
    keybykey(s, typedtext());
    return s.output().size();
}

// kel cannot read files yet: the text is typed in, then the window goes to the top.
size_t kelPagingBytes(int &presses) {
    TempDir dir;
    PtyScreen s(kelopts(dir));
    s.waitFor("Expecting Command");
    std::string keys = "\r";
    for (int n = 1; n <= kLines; n++)
        keys += textline(n) + (n < kLines ? "\r" : "");
    s.type(keys);
    s.settle(PtyScreen::Ms(300), PtyScreen::Ms(120000));
    for (int i = 0; i < kLines / 20 + 2; i++)
        s.type("\x10"); // page up
    s.settle();
    s.clearOutput();
    presses = pagetoend(s, "\x11"); // page down
    return s.output().size();
}

size_t vimPagingBytes(int &presses) {
    TempDir dir;
    std::string text;
    for (int n = 1; n <= kLines; n++)
        text += textline(n) + "\n";
    dir.write("text.txt", text);
    PtyScreen s(vimopts(dir, "text.txt"));
    s.waitFor(textline(1));
    s.settle();
    s.clearOutput();
    presses = pagetoend(s, "\x06"); // Ctrl-F, a page forward
    return s.output().size();
}

void report(benchmark::State &state, size_t kel, size_t vim) {
    state.counters["kel_bytes"] = double(kel);
    state.counters["vim_bytes"] = double(vim);
    state.counters["kel_per_vim"] = vim ? double(kel) / double(vim) : 0;
}

// One run of kel and one of vim through the same keys, reported side by side.
void sidebyside(benchmark::State &state, size_t (*kelrun)(), size_t (*vimrun)()) {
    size_t kel = 0, vim = 0;
    for (auto _ : state) {
        kel = kelrun();
        vim = vimrun();
    }
    report(state, kel, vim);
}

} // namespace

static void BM_TermBytes_Insert1000InMiddleOfLine(benchmark::State &state) {
    sidebyside(state, kelTypingBytes, vimTypingBytes);
}
BENCHMARK(BM_TermBytes_Insert1000InMiddleOfLine)->Iterations(1)->Unit(benchmark::kSecond);

static void BM_TermBytes_PageThrough5000Lines(benchmark::State &state) {
    size_t kel = 0, vim = 0;
    int kelPresses = 0, vimPresses = 0;
    for (auto _ : state) {
        kel = kelPagingBytes(kelPresses);
        vim = vimPagingBytes(vimPresses);
    }
    report(state, kel, vim);
    state.counters["kel_presses"] = kelPresses;
    state.counters["vim_presses"] = vimPresses;
}
BENCHMARK(BM_TermBytes_PageThrough5000Lines)->Iterations(1)->Unit(benchmark::kSecond);

// Scrolling, typing lines, paging and typing by procedure: each case runs kel and vim
// side by side on the same text, one key at a time as above unless said otherwise.
namespace {

constexpr int kScrolls = 300, kPages = 200, kTypedLines = 30;

std::string numberedtext() {
    std::string text;
    for (int n = 1; n <= kLines; n++)
        text += textline(n) + "\n";
    return text;
}

// kel on the numbered text, in typing mode with the cursor on the window's first row.
struct KelOnText {
    TempDir dir;
    PtyScreen s;
    KelOnText() : s(startopts()) {
        s.waitFor(textline(1));
        s.type("\r");
        s.waitFor("Expecting Typing");
        s.settle();
    }
    PtyScreen::Options startopts() {
        dir.write("text.txt", numberedtext());
        PtyScreen::Options o = kelopts(dir);
        o.args = {"text.txt"};
        return o;
    }
};

struct VimOnText {
    TempDir dir;
    PtyScreen s;
    VimOnText() : s(startopts()) {
        s.waitFor(textline(1));
        s.settle();
    }
    PtyScreen::Options startopts() {
        dir.write("text.txt", numberedtext());
        return vimopts(dir, "text.txt");
    }
};

// 300 cursor-downs from the window's last row, each scrolling the window one line.
size_t kelScrollBytes() {
    KelOnText k;
    k.s.type(std::string(size_t(kRows - 5), '\x0b')); // Ctrl-K to the last text row
    k.s.settle();
    k.s.clearOutput();
    keybykey(k.s, std::string(kScrolls, '\x0b'));
    return k.s.output().size();
}

size_t vimScrollBytes() {
    VimOnText v;
    v.s.type("L");
    v.s.settle();
    v.s.clearOutput();
    keybykey(v.s, std::string(kScrolls, 'j'));
    return v.s.output().size();
}

// 200 page-downs from the top of the text.
size_t kelPageBytes() {
    KelOnText k;
    k.s.clearOutput();
    keybykey(k.s, std::string(kPages, '\x11')); // Ctrl-Q
    return k.s.output().size();
}

size_t vimPageBytes() {
    VimOnText v;
    v.s.clearOutput();
    keybykey(v.s, std::string(kPages, '\x06')); // Ctrl-F
    return v.s.output().size();
}

// The 30 lines typed into an empty file, each ended by return.
std::string typedlines() {
    std::string keys;
    for (int n = 1; n <= kTypedLines; n++)
        keys += textline(n) + "\r";
    return keys;
}

// Each run tells, in `shown`, whether the screen shows the last line typed at the end.
size_t kelLinesBytes(bool &shown) {
    TempDir dir;
    PtyScreen::Options o = kelopts(dir);
    o.args = {"new.txt"};
    PtyScreen s(o);
    s.waitFor("Expecting Command");
    s.type("\r");
    s.waitFor("Expecting Typing");
    s.settle();
    s.clearOutput();
    keybykey(s, typedlines());
    shown = s.contains(textline(kTypedLines));
    return s.output().size();
}

// vim as started above or, with `ruler`, showing the cursor's line and column as kel's
// status line does.
size_t vimLinesBytes(bool ruler, bool &shown) {
    TempDir dir;
    PtyScreen::Options o = vimopts(dir, "new.txt");
    if (ruler) o.args.insert(o.args.begin(), {"-c", "set ruler"});
    PtyScreen s(o);
    s.settle();
    s.type("i");
    s.settle();
    s.clearOutput();
    keybykey(s, typedlines());
    shown = s.contains(textline(kTypedLines));
    return s.output().size();
}

// Typing by procedure: 200,000 characters in lines of 79 and a return, then saved. The
// cpu time of the program (user and system) comes from the children the harness reaped.
constexpr int kProcChars = 200000, kProcLine = 79;

std::string proctext() {
    std::string t;
    for (int k = 0; k < kProcChars; k++)
        t += (k + 1) % (kProcLine + 1) == 0 ? '\n' : char('a' + k % 23);
    return t;
}

double childcpu() {
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

// Runs the program to its end; its cpu seconds, and the file it saved into `saved`.
double cpuof(const PtyScreen::Options &o, const TempDir &dir, std::string &saved) {
    double before = childcpu();
    {
        PtyScreen s(o);
        s.finish(PtyScreen::Ms(600000));
    }
    saved = dir.read("out.txt");
    return childcpu() - before;
}

double kelProcCpu(std::string &saved) {
    TempDir dir;
    dir.write("proc", "\n" + proctext() + "~{C}~saout.txt\ngo\n");
    PtyScreen::Options o = kelopts(dir);
    o.args = {"-p", "proc"};
    return cpuof(o, dir, saved);
}

double vimProcCpu(std::string &saved) {
    TempDir dir;
    dir.write("keys", "i" + proctext() + "\x1b:w out.txt\n:q!\n");
    PtyScreen::Options o = vimopts(dir, "new.txt");
    o.args.insert(o.args.begin(), {"-s", "keys"});
    return cpuof(o, dir, saved);
}

} // namespace

// ---- Accented text on a UTF-8 terminal ----------------------------------------------

namespace {

// Line n of a French text in the editor's 8-bit set: accented letters, œ and ’ among
// plain ones, as in ordinary French prose.
std::string frenchline(int n) {
    static const char *const words[] = {"la",
                                        "maison",
                                        "\xe9t\xe9",
                                        "fran\xe7"
                                        "ais",
                                        "\xe9l\xe8ve",
                                        "c\x9cur",
                                        "o\xf9",
                                        "tr\xe8s",
                                        "\xe0",
                                        "d\xe9j\xe0",
                                        "gar\xe7on",
                                        "fen\xeatre",
                                        "et",
                                        "l\x92\xe9"
                                        "cole",
                                        "le",
                                        "chemin",
                                        "une",
                                        "for\xeat",
                                        "bient\xf4t",
                                        "nous"};
    uint32_t x = uint32_t(n) * 2654435761u;
    std::string line = std::to_string(n);
    int count = 4 + int(x % 8);
    for (int w = 0; w < count; w++) {
        x = x * 1103515245u + 12345u;
        line += " ";
        line += words[(x >> 16) % 20];
    }
    return line;
}

// The UTF-8 form of a text in the 8-bit set (the characters used above).
std::string toutf8(const std::string &s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == 0x9C)
            out += "\xc5\x93"; // œ
        else if (c == 0x92)
            out += "\xe2\x80\x99"; // ’
        else if (c >= 0x80) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else
            out += char(c);
    }
    return out;
}

// kel paging down through the French text, held in Latin-1 under LANG=C or in UTF-8
// under LANG=C.UTF-8; the bytes it sends.
size_t kelFrenchPagingBytes(bool utf8, int &presses) {
    TempDir dir;
    std::string text;
    for (int n = 1; n <= kLines; n++)
        text += frenchline(n) + "\n";
    dir.write("fr.txt", utf8 ? toutf8(text) : text);
    PtyScreen::Options o = kelopts(dir);
    o.args = {"fr.txt"};
    o.utf8 = utf8;
    o.env.push_back(utf8 ? "LANG=C.UTF-8" : "LANG=C");
    PtyScreen s(o);
    s.waitFor("Expecting Command");
    s.type("\r");
    s.settle();
    s.clearOutput();
    const std::string last = utf8 ? toutf8(frenchline(kLines)) : frenchline(kLines);
    presses = 0;
    while (!s.contains(last) && presses < 2 * kLines) {
        keybykey(s, "\x11"); // page down
        presses++;
    }
    return s.output().size();
}

} // namespace

static void BM_TermBytes_Scroll300Down(benchmark::State &state) {
    sidebyside(state, kelScrollBytes, vimScrollBytes);
}
BENCHMARK(BM_TermBytes_Scroll300Down)->Iterations(1)->Unit(benchmark::kSecond);

static void BM_TermBytes_Type30Lines(benchmark::State &state) {
    size_t kel = 0, vim = 0, vimruler = 0;
    bool kelshown = false, vimshown = false, rulershown = false;
    for (auto _ : state) {
        kel = kelLinesBytes(kelshown);
        vim = vimLinesBytes(false, vimshown);
        vimruler = vimLinesBytes(true, rulershown);
    }
    if (!kelshown || !vimshown || !rulershown) state.SkipWithError("a typed line did not show");
    report(state, kel, vim);
    state.counters["vim_ruler_bytes"] = double(vimruler);
}
BENCHMARK(BM_TermBytes_Type30Lines)->Iterations(1)->Unit(benchmark::kSecond);

static void BM_TermBytes_Page200Down(benchmark::State &state) {
    sidebyside(state, kelPageBytes, vimPageBytes);
}
BENCHMARK(BM_TermBytes_Page200Down)->Iterations(1)->Unit(benchmark::kSecond);

static void BM_TypeByProcedure200000(benchmark::State &state) {
    double kel = 0, vim = 0;
    bool same = false;
    for (auto _ : state) {
        std::string kelsaved, vimsaved;
        kel = kelProcCpu(kelsaved);
        vim = vimProcCpu(vimsaved);
        same = !kelsaved.empty() && kelsaved == vimsaved;
    }
    if (!same) state.SkipWithError("kel and vim saved different texts");
    state.counters["kel_cpu_s"] = kel;
    state.counters["vim_cpu_s"] = vim;
    state.counters["kel_per_vim"] = vim > 0 ? kel / vim : 0;
}
BENCHMARK(BM_TypeByProcedure200000)->Iterations(1)->Unit(benchmark::kSecond);
static void BM_TermBytes_PageFrenchUtf8AgainstLatin1(benchmark::State &state) {
    size_t utf8 = 0, latin1 = 0;
    int p8 = 0, p1 = 0;
    for (auto _ : state) {
        utf8 = kelFrenchPagingBytes(true, p8);
        latin1 = kelFrenchPagingBytes(false, p1);
    }
    state.counters["utf8_bytes"] = double(utf8);
    state.counters["latin1_bytes"] = double(latin1);
    state.counters["utf8_per_latin1"] = latin1 ? double(utf8) / double(latin1) : 0;
    state.counters["presses"] = p8;
}
BENCHMARK(BM_TermBytes_PageFrenchUtf8AgainstLatin1)->Iterations(1)->Unit(benchmark::kSecond);
