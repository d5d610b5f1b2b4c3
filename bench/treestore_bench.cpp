// Tree storage: STORE 1 of a 20-root generation of the French example into a corefile,
// its lines written to a file, and RECOVER of that file; beside it the same stored text
// written and read back line by line with plain buffered I/O.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include "attr_fns.h"
#include "corutils.h"
#include "kelutils.h"
#include "lex_read.h"
#include "misc.h"
#include "morphology.h"
#include "print_procs.h"
#include "syn_builtIn.h"
#include "syn_globals.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "terminal.h"
#include "terminals.h"
#include "quiet_term.h"

static const std::string DIR = KEL_EXAMPLES "/french/";
static const std::string STORED = "/tmp/kel-treestore-bench." + std::to_string(getpid());
constexpr int CORE = 1; // the corefile in view, which STORE writes into

static void quiet() {
    termio = quietprims();
    resetstore();
    corenum = CORE;
}

// The French example with roots R_3 to R_20 beside its QUESTION and ANSWER, generated
// once with seed 7.
static void generate20() {
    clear_GP();
    while (syntax_stack)
        dump_syntax();
    clear_mrules();
    clear_tables();
    clearlexicon();
    clear_terminals();
    clearattributes();
    readattr((DIR + "attributes.txt").c_str());
    read_terminals((DIR + "terminals.txt").c_str());
    initdict();
    readdict((DIR + "lexicon.txt").c_str());
    read_syntax((DIR + "syntax.txt").c_str());
    std::string roots;
    for (int i = 3; i <= 20; i++)
        roots += "R_" + std::to_string(i) + " = ROOT %\n";
    std::string user = STORED + ".syn";
    FILE *f = fopen(user.c_str(), "wb");
    fputs(roots.c_str(), f);
    fclose(f);
    read_syntax(user.c_str());
    remove(user.c_str());
    new_readmorph((DIR + "morphology.txt").c_str());
    new_readtables((DIR + "tables.txt").c_str());
    init_morph_passes();
    seed = 7;
    interpret();
}

// The lines of corefile cr.
static std::vector<std::string> corelines(int cr) {
    std::vector<std::string> out;
    for (LINE *l = core[cr].header->down; l != core[cr].header; l = l->down)
        out.emplace_back((const char *)textbase + l->index, size_t(l->length));
    return out;
}

// Write lines to the stored file through one buffered stream.
static void writelines(const std::vector<std::string> &lines) {
    FILE *f = fopen(STORED.c_str(), "wb");
    for (const std::string &l : lines) {
        fwrite(l.data(), 1, l.size(), f);
        fputc('\n', f);
    }
    fclose(f);
}

static void BM_StoreRecover20(benchmark::State &state) {
    quiet();
    generate20();
    long bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetstore(); // the corefile and the log emptied, untimed
        corenum = CORE;
        state.ResumeTiming();
        store(1, 0);
        std::vector<std::string> text = corelines(CORE);
        writelines(text);
        restorenode(STORED.c_str());
        bytes = 0;
        for (const std::string &l : text)
            bytes += long(l.size()) + 1;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    remove(STORED.c_str());
}
BENCHMARK(BM_StoreRecover20)->Unit(benchmark::kMicrosecond);

// The same stored text written and read back a line at a time.
static void BM_PlainStoredText20(benchmark::State &state) {
    quiet();
    generate20();
    store(1, 0);
    std::vector<std::string> text = corelines(CORE);
    long bytes = 0;
    for (const std::string &l : text)
        bytes += long(l.size()) + 1;
    char line[8192];
    for (auto _ : state) {
        writelines(text);
        std::vector<std::string> back;
        FILE *f = fopen(STORED.c_str(), "rb");
        while (fgets(line, sizeof line, f))
            back.emplace_back(line);
        fclose(f);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    remove(STORED.c_str());
}
BENCHMARK(BM_PlainStoredText20)->Unit(benchmark::kMicrosecond);
