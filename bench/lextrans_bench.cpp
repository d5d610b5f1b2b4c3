// A lexical transformation run of 20,000 results over a 50,000-entry lexicon, beside
// the reading of that lexicon.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include "attr_fns.h"
#include "input_base.h"
#include "kelutils.h"
#include "lex_read.h"
#include "lt_input.h"
#include "lt_mem.h"
#include "lt_rule.h"
#include "misc.h"
#include "terminal.h"
#include "terminals.h"
#include "uninstall.h"
#include "quiet_term.h"

// The generated files, removed at exit (kept apart from the statics destroyed then).
static std::vector<std::string> *made = new std::vector<std::string>;

static void removemade() {
    for (const std::string &p : *made)
        unlink(p.c_str());
}

// A temporary file holding text, removed at exit.
static std::string tempfile(const std::string &text) {
    char tmpl[] = "/tmp/kelltXXXXXX";
    int fd = mkstemp(tmpl);
    if (made->empty()) atexit(removemade);
    made->push_back(tmpl);
    FILE *f = fdopen(fd, "wb");
    fputs(text.c_str(), f);
    fclose(f);
    return tmpl;
}

// 50,000 entries: four nouns to an adjective, every other one feminine, so that
// 20,000 are feminine nouns.
static const std::string &lexfile() {
    static std::string path = [] {
        std::string text;
        char line[128];
        const char *cats[] = {"N", "N", "N", "N", "ADJ"};
        for (int i = 0; i < 50000; i++) {
            snprintf(line, sizeof line, "\"mot%d\"|%s|%s, %s|%d|#1|lemme%d|\n", i, cats[i % 5],
                     i % 2 ? "fem" : "masc", i % 3 ? "sing" : "plur", i % 97, i / 4);
            text += line;
        }
        return tempfile(text);
    }();
    return path;
}

// Attributes and categories loaded once; the progress notes are drawn nowhere.
static void grammar() {
    termio = quietprims();
    resetstore();
    if (total_types == 1) readattr(tempfile("GENDER (masc, fem) NUMBER (sing, plur)").c_str());
    if (terminal_count == 0) read_terminals(tempfile("N ADJ").c_str());
}

static void BM_ReadLexicon(benchmark::State &state) {
    grammar();
    for (auto _ : state) {
        initdict();
        readdict(lexfile().c_str());
        state.PauseTiming();
        clearlexicon();
        resetstore();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(lex_entries);
}
BENCHMARK(BM_ReadLexicon)->Unit(benchmark::kMillisecond);

// Every feminine noun with its word changed by a morphology item, its attributes
// without fem and its frequency and lemma copied.
static void BM_LexicalTransformation(benchmark::State &state) {
    grammar();
    initdict();
    readdict(lexfile().c_str());
    purge_lt_rules();
    readlextrans(tempfile("RULE 1 ?|N|fem _makes_ [#1 \"s\"]|N|!3-fem|!4|!6 %").c_str());
    installed |= 1 << 11;
    lt_core = 1;
    for (auto _ : state) {
        inittrans(1);
        exectrans();
        state.PauseTiming();
        resetstore();
        state.ResumeTiming();
    }
    state.counters["results"] = double(numwords);
    purge_lt_rules();
    clearlexicon();
}
BENCHMARK(BM_LexicalTransformation)->Unit(benchmark::kMillisecond);
