// Error analysis of a learner's answer: analyses per second of a 10-word answer against
// a root set of ten generated sentences, all from one generation, over the French
// example with its morphological errors, sound tables and tag loaded (every word test
// runs: variants, related words, sounds); and the same without those three files,
// where only the spelling distance and the report remain. The log corefiles are
// emptied between batches, untimed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include "attr_fns.h"
#include "kelutils.h"
#include "lex_read.h"
#include "misc.h"
#include "morphology.h"
#include "stud_err.h"
#include "stud_ind.h"
#include "stud_mor.h"
#include "stud_phon.h"
#include "syn_builtIn.h"
#include "syn_globals.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "terminal.h"
#include "terminals.h"
#include "quiet_term.h"

static const std::string DIR = KEL_EXAMPLES "/french/";

// Ten further roots over the French syntax, each a sentence of nine to twelve words:
// a subject, a verb with its object, a place and an adverb.
static const char *const ROOTS =
    "SENT = CHOOSE t : TENSE ; CHOOSE g : GENDER ; CHOOSE n : NUMBER ;\n"
    "       SUBJ[g, n] V[third, n, t]/8=obj OBJ PREP OBJ ADV %\n"
    "R_3 = SENT % R_4 = SENT % R_5 = SENT % R_6 = SENT % R_7 = SENT %\n"
    "R_8 = SENT % R_9 = SENT % R_10 = SENT % R_11 = SENT % R_12 = SENT %\n";

static void quiet() {
    termio = quietprims();
    resetstore();
}

// The French example and the ten roots; with `errors`, its MR, IPA and TG files too.
static void load(bool errors) {
    clear_GP();
    while (syntax_stack)
        dump_syntax();
    clear_mrules();
    clear_tables();
    clearlexicon();
    clear_terminals();
    clearattributes();
    clear_mrdata();
    clear_phon_tables();
    clear_tag_tables();
    readattr((DIR + "attributes.txt").c_str());
    read_terminals((DIR + "terminals.txt").c_str());
    initdict();
    readdict((DIR + "lexicon.txt").c_str());
    read_syntax((DIR + "syntax.txt").c_str());
    std::string user = "/tmp/kel-analysis-bench." + std::to_string(getpid());
    if (FILE *f = fopen(user.c_str(), "wb")) {
        fputs(ROOTS, f);
        fclose(f);
        read_syntax(user.c_str());
        remove(user.c_str());
    }
    new_readmorph((DIR + "morphology.txt").c_str());
    new_readtables((DIR + "tables.txt").c_str());
    if (errors) {
        merror_readtables((DIR + "merrors.txt").c_str());
        phon_readtables((DIR + "phonology.txt").c_str());
        tag_readtables((DIR + "tags.txt").c_str());
    }
}

// The answer: the first ten words of root 3's sentence, its second word and its
// fourth misspelt (a letter dropped), its sixth replaced by a word of root 4.
static std::string answer() {
    std::istringstream a(genSentences[3]), b(genSentences[4]);
    std::string w, other, out;
    for (int i = 0; i < 6; i++)
        b >> other;
    for (int i = 1; i <= 10; i++) {
        if (!(a >> w)) w = "et";
        if ((i == 2 || i == 4) && w.size() > 3) w.erase(1, 1);
        if (i == 6) w = other;
        out += (i > 1 ? " " : "") + w;
    }
    return out;
}

static void analyses(benchmark::State &state, bool errors) {
    quiet();
    load(errors);
    init_morph_passes();
    vnomatchscore = 100, vorderscore = 10, vsynscore = 7, vmorphscore = 5, vphonoscore = 3;
    vapproxscore = 2;
    seed = 7;
    interpret();
    err_set_rootset("3 4 5 6 7 8 9 10 11 12");
    const std::string response = answer();
    long runs = 0;
    for (auto _ : state) {
        err_analysis(response.c_str());
        if (++runs % 200 == 0) { // the log and the report emptied between batches, untimed
            state.PauseTiming();
            resetstore();
            state.ResumeTiming();
        }
    }
    state.counters["analyses/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(response);
}

static void BM_AnalyseFrenchAnswer(benchmark::State &state) { analyses(state, true); }
BENCHMARK(BM_AnalyseFrenchAnswer)->Unit(benchmark::kMicrosecond);

static void BM_AnalyseFrenchAnswerSpellingOnly(benchmark::State &state) { analyses(state, false); }
BENCHMARK(BM_AnalyseFrenchAnswerSpellingOnly)->Unit(benchmark::kMicrosecond);
