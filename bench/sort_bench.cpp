// SORT alone on 58,000 lines of the current corefile: byte codes with a key longer
// than any line, and the folded table with a 15-character key. Each run relinks the
// lines back into their first order (untimed) before sorting again.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include "corutils.h"
#include "kelutils.h"
#include "linutils.h"
#include "sort.h"

constexpr int NSORTLINES = 58000;

// 58,000 lines of pseudo-random words; returns their headers in their first order.
static std::vector<LINE *> filllines() {
    resetstore();
    static const char *const words[] = {"the", "cat", "sat", "on", "\xe9t\xe9", "Zoo", "zoo",
                                        "a",   "dog", "in",  "_x", "12",        "9",   "fine."};
    uint32_t seed = 4321;
    std::vector<LINE *> order;
    for (int n = 0; n < NSORTLINES; n++) {
        char line[128];
        int len = 0;
        for (int w = 1 + int((seed >> 16) % 10); w > 0; w--) {
            seed = seed * 1103515245 + 12345;
            len += snprintf(line + len, sizeof line - size_t(len), "%s ",
                            words[(seed >> 16) % (sizeof words / sizeof *words)]);
        }
        topwrite(0, reinterpret_cast<const unsigned char *>(line), len - 1);
        adoptline(K_TEXT, len - 1);
        order.push_back(cc().lnptr);
    }
    return order;
}

// Link the lines of the current corefile in the given order.
static void relink(const std::vector<LINE *> &order) {
    LINE *h = cc().header;
    LINE *prev = h;
    for (LINE *l : order) {
        prev->down = l;
        l->up = prev;
        prev = l;
    }
    prev->down = h;
    h->up = prev;
}

static void runsort(benchmark::State &state, int table, int klen) {
    std::vector<LINE *> order = filllines();
    for (auto _ : state) {
        state.PauseTiming();
        relink(order);
        cc().lnptr = cc().header->down;
        cc().curcol = 1;
        sorttable = table;
        keylength = klen;
        sortdir = 1;
        sortln1 = 1;
        sortln2 = 200000;
        sortpos = 1;
        state.ResumeTiming();
        sort();
    }
    state.SetItemsProcessed(state.iterations() * NSORTLINES);
}

static void BM_SortBytes(benchmark::State &state) { runsort(state, 0, 1000); }
BENCHMARK(BM_SortBytes)->Unit(benchmark::kMillisecond);

static void BM_SortFolded(benchmark::State &state) { runsort(state, 1, 15); }
BENCHMARK(BM_SortFolded)->Unit(benchmark::kMillisecond);
