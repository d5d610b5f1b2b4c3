// The make-preselection operation (code 106) on lines holding a set of expressions
// (flattening, the top-level form, matching newest first, clauses with reanalyses), in
// expressions per second; and
// the same clause lines written without the analysis, the cost of the output alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>
#include "attr_fns.h"
#include "corutils.h"
#include "kelutils.h"
#include "misc.h"
#include "linutils.h"
#include "ops.h"
#include "semantic.h"
#include "terminal.h"
#include "quiet_term.h"

static const char *const ATTRS = "ACTION (2 voir, 2 aimer, 3 donner, 2 dire, 1 dormir, 2 savoir) "
                                 "CHOSE (jean, marie, paul, livre, chat, fleur, table)";

// Specific shapes first in the file, so the general ones (read last) are tried first.
static const char *const TRANSFORMATIONS =
    "donner.CHOSE.CHOSE.livre : topic:N[#4], #1.sujet:N[#2] %\n"
    "$ dire : #1.sujet:N[#2], &#3 %\n"
    "$ savoir : &#3, #1.sujet:N[#2] %\n"
    "$ donner : topic:N[#4], #1.sujet:N[#2], #1.objet:N[#3], #1.@2.x %\n"
    "ACTION.CHOSE.CHOSE : #1.sujet:N[#2], #1.objet:N[#3] %\n"
    "ACTION.CHOSE : #1.sujet:N[#2] %\n";

static const char *const EXPRESSIONS[] = {
    "donner(jean, marie, livre)",
    "donner(jean[a, b], marie, fleur)",
    "dire(marie, voir(jean, chat))",
    "savoir(paul, dire(marie, aimer(jean, fleur)))",
    "dormir(chat)",
    "aimer(marie, table)",
    "voir(jean, 0)",
    "dire(paul, donner(jean, marie, livre))",
};
constexpr int NEXPR = sizeof EXPRESSIONS / sizeof EXPRESSIONS[0];

static std::string tempfile(const char *text) {
    char tmpl[] = "/tmp/kelsemXXXXXX";
    int fd = mkstemp(tmpl);
    FILE *f = fdopen(fd, "wb");
    fputs(text, f);
    fclose(f);
    return tmpl;
}

static LINE *exprline[NEXPR]; // the lines of the current corefile holding them

// The expressions as the lines of the current corefile.
static void typelines() {
    for (int i = 0; i < NEXPR; i++) {
        if (i > 0) allocln(K_EMPTY, 0);
        for (const char *c = EXPRESSIONS[i]; *c; c++)
            cadd((unsigned char)*c);
        exprline[i] = cc().lnptr;
    }
}

// A store without a screen, the grammar read, the expressions typed.
static void setup() {
    termio = quietprims();
    resetstore();
    std::string at = tempfile(ATTRS), sm = tempfile(TRANSFORMATIONS);
    clearattributes();
    readattr(at.c_str());
    read_sem_trans(sm.c_str());
    unlink(at.c_str());
    unlink(sm.c_str());
    typelines();
}

// The lines one round of the expressions writes into corefile 14.
static std::vector<std::string> *clauses = new std::vector<std::string>;
static void collect(int cr, const char *text, int len) {
    if (cr == SEMCORE) clauses->emplace_back(text, size_t(len));
}

// Empty the store between batches (untimed) so the semantic corefile never fills it.
static void tidy(benchmark::State &state, long n) {
    if (n % 2000) return;
    state.PauseTiming();
    resetstore();
    typelines();
    state.ResumeTiming();
}

static void BM_MakePreselections(benchmark::State &state) {
    setup();
    long n = 0;
    for (auto _ : state) {
        cc().lnptr = exprline[n % NEXPR];
        vmakepre();
        tidy(state, ++n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_MakePreselections);

// The clause lines of the same expressions, written straight into corefile 14.
static void BM_WriteClausesOnly(benchmark::State &state) {
    setup();
    clauses->clear();
    std::vector<std::vector<std::string>> per(NEXPR);
    for (int i = 0; i < NEXPR; i++) {
        v_tap = collect;
        analyse_sem_expr(EXPRESSIONS[i]);
        v_tap = nullptr;
        per[size_t(i)] = *clauses;
        clauses->clear();
    }
    resetstore();
    typelines();
    long n = 0;
    for (auto _ : state) {
        for (const std::string &l : per[size_t(n % NEXPR)])
            v_printf(SEMCORE, "%s", l.c_str());
        tidy(state, ++n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_WriteClausesOnly);
