// CHANGE of every "the" into "THE" over a 3.5 MB text held in the arena, and the
// plain search that counts the same places.
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>
#include "corutils.h"
#include "getparam.h"
#include "kelutils.h"
#include "linutils.h"
#include "scan.h"
#include "terminal.h"
#include "quiet_term.h"

namespace {

constexpr size_t TEXTSIZE = 3500000;

// A fixed English-like text of about 3.5 MB in lines of at most 72 characters.
std::vector<std::string> maketext() {
    static const char *const words[] = {
        "the", "cat",   "sat",   "on", "mat",   "and",    "then",  "there",   "was", "a",     "dog",
        "in",  "other", "house", "of", "their", "garden", "where", "weather", "is",  "fine.",
    };
    constexpr size_t NWORDS = sizeof words / sizeof words[0];
    std::vector<std::string> lines;
    std::string line;
    size_t total = 0;
    uint32_t seed = 12345;
    while (total < TEXTSIZE) {
        seed = seed * 1103515245u + 12345u;
        const char *w = words[(seed >> 16) % NWORDS];
        if (line.size() + 1 + strlen(w) > 72) {
            total += line.size() + 1;
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += w;
    }
    return lines;
}

// The store afresh, corefile 1 holding the text, the cursor on line 1, column 1.
void loadtext(const std::vector<std::string> &text) {
    resetstore();
    corenum = 1;
    COREFILE &c = cc();
    for (const std::string &l : text) {
        topwrite(0, reinterpret_cast<const unsigned char *>(l.data()), int64_t(l.size()));
        adoptline(K_TEXT, int32_t(l.size()));
    }
    c.lnptr = c.header->down;
    c.curcol = 1;
    c.disln = c.lnptr;
}

void quietterminal() { termio = quietprims(); }

// CHANGE of every "the" over the whole text. With a longer replacement every line
// with a match grows and moves to the top.
void BM_ChangeThe(benchmark::State &state, const char *replacement) {
    quietterminal();
    static const std::vector<std::string> text = maketext();
    strcpy(scanpattern, "the");
    strcpy(targetstring, replacement);
    for (auto _ : state) {
        state.PauseTiming();
        loadtext(text);
        state.ResumeTiming();
        change();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TEXTSIZE));
}
BENCHMARK_CAPTURE(BM_ChangeThe, ToTHE, "THE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChangeThe, ToLonger, "those")->Unit(benchmark::kMillisecond);

void BM_CountThe(benchmark::State &state) {
    quietterminal();
    static const std::vector<std::string> text = maketext();
    loadtext(text);
    strcpy(scanpattern, "the");
    scanunit = U_CHAR;
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = countmatches());
    state.counters["matches"] = n;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TEXTSIZE));
}
BENCHMARK(BM_CountThe)->Unit(benchmark::kMillisecond);

} // namespace
