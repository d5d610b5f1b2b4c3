// Costs of the text store: typing, inserting inside a line, and the collection
// compared with one memmove of the same live bytes.
#include <benchmark/benchmark.h>
#include "corutils.h"
#include "kelutils.h"
#include "linutils.h"
#include <cstring>
#include <vector>

// Typing at the end of the newest line: the line is the last of the chain and grows
// in place. The arena is reset (untimed) every 1,000,000 bytes.
static void BM_TypeAtEndOfNewestLine(benchmark::State &state) {
    resetstore();
    int64_t typed = 0;
    for (auto _ : state) {
        cadd('x');
        if (++typed == 1000000) {
            state.PauseTiming();
            resetstore();
            typed = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(textbase[0]);
}
BENCHMARK(BM_TypeAtEndOfNewestLine);

// Inserting one byte in the middle of a 200-byte line (append, open, store); the
// line is cut back to 200 bytes after each insertion at constant cost.
static void BM_InsertInMiddleOf200ByteLine(benchmark::State &state) {
    resetstore();
    for (int k = 0; k < 200; k++)
        cadd(static_cast<unsigned char>('a' + k % 26));
    COREFILE &f = cc();
    for (auto _ : state) {
        f.curcol = 100;
        cadd(' ');
        cinsert(1);
        textbase[curptr()] = 'y';
        LINE *l = f.lnptr; // back to 200 bytes, as a trim of the last byte would
        l->length--;
        f.charcount--;
        textbase[endptr()] = FREEBYTE;
    }
    benchmark::DoNotOptimize(textbase[f.lnptr->index]);
}
BENCHMARK(BM_InsertInMiddleOf200ByteLine);

constexpr int NLINES = 60000;
constexpr int LINELEN = int((HIADDR - 1000) / NLINES); // 60,000 lines fill the arena

// 60,000 lines fill the arena; every other one is removed.
static void fillhalfdead() {
    resetstore();
    std::vector<unsigned char> line(size_t(LINELEN), 'w');
    line.back() = '.';
    for (int n = 0; n < NLINES; n++) {
        topwrite(0, line.data(), LINELEN);
        adoptline(K_TEXT, LINELEN);
    }
    LINE *l = cc().header->down->down; // the first appended line
    for (int n = 0; n < NLINES; n += 2) {
        LINE *next = l->down->down;
        cc().lnptr = l;
        removeline();
        l = next;
    }
    cc().lnptr = cc().header->down;
}

static void BM_CollectHalfDeadArena(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        fillhalfdead();
        state.ResumeTiming();
        garbage();
    }
    state.counters["live_bytes"] = double(avail);
}
BENCHMARK(BM_CollectHalfDeadArena)->Unit(benchmark::kMicrosecond);

// The floor: one memmove of the same number of live bytes, downwards by one line. Its
// buffer stays hot in the caches from one iteration to the next.
static void BM_MemmoveOfLiveBytes(benchmark::State &state) {
    static unsigned char buf[ARENASIZE];
    memset(buf, 'w', sizeof buf);
    size_t live = size_t(NLINES / 2) * size_t(LINELEN);
    for (auto _ : state) {
        memmove(buf, buf + LINELEN, live);
        benchmark::ClobberMemory();
    }
    state.counters["live_bytes"] = double(live);
}
BENCHMARK(BM_MemmoveOfLiveBytes)->Unit(benchmark::kMicrosecond);

// The same memmove over the arena just after the fill, in the cache state the
// collection meets: its bytes were last touched by the fill, not by the move before.
static void BM_MemmoveOfLiveBytesAfterFill(benchmark::State &state) {
    size_t live = size_t(NLINES / 2) * size_t(LINELEN);
    for (auto _ : state) {
        state.PauseTiming();
        fillhalfdead();
        state.ResumeTiming();
        memmove(textbase, textbase + LINELEN, live);
        benchmark::ClobberMemory();
    }
    state.counters["live_bytes"] = double(live);
}
BENCHMARK(BM_MemmoveOfLiveBytesAfterFill)->Unit(benchmark::kMicrosecond);
