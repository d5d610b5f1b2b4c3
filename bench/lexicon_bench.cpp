// Reading a lexicon of 50,000 entries and a syntax file of 2,000 rules, each compared
// with a plain read of the same file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include "attr_fns.h"
#include "input_base.h"
#include "kelutils.h"
#include "lex_read.h"
#include "misc.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "terminal.h"
#include "terminals.h"
#include "quiet_term.h"

// The generated files, removed at exit (kept apart from the statics destroyed then).
static std::vector<std::string> *made = new std::vector<std::string>;

// Times reading a generated 50,000-entry lexicon and a 2,000-rule syntax file, each beside a
// byte-at-a-time read of the same file. Each input is written to a temporary file on the first
// call of its accessor and its path joins made for removal at exit. grammar reads the attribute
// and category files only while total_types is 1 and terminal_count is 0. After each timed read
// the lexicon or syntax is cleared and the store reset, untimed, and throughput is the file size
// on disk times the iterations.
static void removemade() {
    for (const std::string &p : *made)
        unlink(p.c_str());
}

// A temporary file written once by fill, removed at exit.
static std::string tempfile(void (*fill)(FILE *)) {
    char tmpl[] = "/tmp/kellexXXXXXX";
    int fd = mkstemp(tmpl);
    std::string path = tmpl;
    // atexit is registered only while made is empty, that is for the first file, so removemade
    // runs once at exit however many files are made.
    if (made->empty()) atexit(removemade);
    made->push_back(path);
    FILE *f = fdopen(fd, "wb");
    fill(f);
    fclose(f);
    return path;
}

static const std::string &attrfile() {
    // A function-local static: the file is written on the first call only, and every later call
    // returns the same path.
    static std::string path = tempfile([](FILE *f) {
        fputs("GENDER (masc, fem) NUMBER (sing, plur) PERSON (first, second, third) "
              "TENSE (present, imperfect, future)",
              f);
    });
    return path;
}

static const std::string &termfile() {
    static std::string path = tempfile([](FILE *f) { fputs("DET N ADJ PRON V ADV PREP", f); });
    return path;
}

static const std::string &lexfile() {
    static std::string path = tempfile([](FILE *f) {
        const char *cats[] = {"N", "ADJ", "V", "DET"};
        // Categories cycle N, ADJ, V, DET; entry 5, for instance, is written as "mot5"|ADJ|fem,
        // sing|5|lemme1|champ, six|.
        for (int i = 0; i < 50000; i++)
            fprintf(f, "\"mot%d\"|%s|%s, %s|%d|lemme%d|champ, six|\n", i, cats[i % 4],
                    i % 2 ? "fem" : "masc", i % 3 ? "sing" : "plur", i % 97, i / 4);
    });
    return path;
}

static const std::string &synfile() {
    static std::string path = tempfile([](FILE *f) {
        // Rule i names R(i/2), never a later rule: R0 and R1 name R0, R7 names R3.
        for (int i = 0; i < 2000; i++)
            fprintf(f,
                    "R%d = CHOOSE g : GENDER ; CHOOSE n : NUMBER ;\n"
                    "  < fem : DET[g, n] N[g, n]/5=lemme*,\"x y\" ADJ[g, n]/+3\n"
                    "  > ( DET[g, n] N[g, n] | PRON[third, n] V[n]/\"mot*\" | R%d[g] ) %%\n",
                    i, i / 2);
    });
    return path;
}

// Attributes and categories loaded once; the progress notes are drawn nowhere.
static void grammar() {
    termio = quietprims();
    resetstore();
    if (total_types == 1) readattr(attrfile().c_str());
    if (terminal_count == 0) read_terminals(termfile().c_str());
}

static void BM_ReadLexicon(benchmark::State &state) {
    grammar();
    for (auto _ : state) {
        // initdict precedes every readdict, and clearlexicon with resetstore follows it untimed,
        // so each timed iteration is one initdict and one readdict.
        initdict();
        readdict(lexfile().c_str());
        state.PauseTiming();
        clearlexicon();
        resetstore();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            long(std::filesystem::file_size(lexfile())));
    state.counters["entries"] = double(lex_entries);
}
BENCHMARK(BM_ReadLexicon)->Unit(benchmark::kMillisecond);

static void BM_ReadSyntax(benchmark::State &state) {
    grammar();
    for (auto _ : state) {
        read_syntax(synfile().c_str());
        state.PauseTiming();
        dump_syntax();
        resetstore();
        state.ResumeTiming();
    }
    // Bytes processed use the file's size on disk, the same measure plainread uses, so the two
    // rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            long(std::filesystem::file_size(synfile())));
}
BENCHMARK(BM_ReadSyntax)->Unit(benchmark::kMillisecond);

// The same bytes read one at a time through the same buffered stream calls.
static void plainread(benchmark::State &state, const std::string &path) {
    for (auto _ : state) {
        FILE *f = fopen(path.c_str(), "rb");
        long sum = 0;
        // One byte per fgetc call; the sum passed to DoNotOptimize keeps the loop from being
        // removed.
        for (int c = fgetc(f); c != EOF; c = fgetc(f))
            sum += c;
        fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * long(std::filesystem::file_size(path)));
}
static void BM_PlainReadLexicon(benchmark::State &state) { plainread(state, lexfile()); }
static void BM_PlainReadSyntax(benchmark::State &state) { plainread(state, synfile()); }
BENCHMARK(BM_PlainReadLexicon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadSyntax)->Unit(benchmark::kMillisecond);
