// Generation from the French example: whole runs (preselection, the drill pair's two
// roots, word choice, morphology passes, log lines) per second; and loading its six
// files against a plain read of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include "attr_fns.h"
#include "kelutils.h"
#include "lex_read.h"
#include "misc.h"
#include "morphology.h"
#include "syn_builtIn.h"
#include "syn_globals.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "terminal.h"
#include "terminals.h"
#include "quiet_term.h"

static const std::string DIR = KEL_EXAMPLES "/french/";
static const char *const FILES[] = {"attributes.txt", "terminals.txt",  "lexicon.txt",
                                    "syntax.txt",     "morphology.txt", "tables.txt"};

// Clear every kind, then read the six files in the loading order.
static void load() {
    clear_GP();
    while (syntax_stack)
        dump_syntax();
    clear_mrules();
    clear_tables();
    clearlexicon();
    clear_terminals();
    clearattributes();
    readattr((DIR + FILES[0]).c_str());
    read_terminals((DIR + FILES[1]).c_str());
    initdict();
    readdict((DIR + FILES[2]).c_str());
    read_syntax((DIR + FILES[3]).c_str());
    new_readmorph((DIR + FILES[4]).c_str());
    new_readtables((DIR + FILES[5]).c_str());
}

static void quiet() {
    termio = quietprims();
    resetstore();
}

static void BM_GenerateFrench(benchmark::State &state) {
    quiet();
    load();
    init_morph_passes();
    morph_passes[1][1] = 7; // the question's infinitive, as examples/french.proc sets it
    seed = 7;
    long runs = 0;
    for (auto _ : state) {
        interpret();
        if (++runs % 500 == 0) { // the log emptied between batches, untimed
            state.PauseTiming();
            resetstore();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2); // question and answer
    state.counters["runs/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateFrench);

static void BM_LoadFrench(benchmark::State &state) {
    quiet();
    long bytes = 0;
    for (const char *f : FILES)
        bytes += long(std::filesystem::file_size(DIR + f));
    for (auto _ : state) {
        load();
        state.PauseTiming();
        resetstore();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_LoadFrench)->Unit(benchmark::kMicrosecond);

// The same six files read a byte at a time through the same buffered stream calls.
static void BM_PlainReadFrench(benchmark::State &state) {
    long bytes = 0;
    for (auto _ : state) {
        long sum = 0;
        bytes = 0;
        for (const char *name : FILES) {
            FILE *f = fopen((DIR + name).c_str(), "rb");
            for (int c = fgetc(f); c != EOF; c = fgetc(f), bytes++)
                sum += c;
            fclose(f);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_PlainReadFrench)->Unit(benchmark::kMicrosecond);
