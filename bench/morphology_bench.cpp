// Morphology passes over the leaves of a French-like sentence (a copied field, a rule
// whose guard looks at the right neighbour, a three-argument table), in leaf passes per
// second; and reading a rules file of 500 rules, compared with a plain read of it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>
#include "attr_fns.h"
#include "attr_list.h"
#include "input_base.h"
#include "kelutils.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "misc.h"
#include "morphology.h"
#include "syn_globals.h"
#include "terminal.h"
#include "terminals.h"
#include "trees.h"
#include "quiet_term.h"

// Builds a small grammar from temporary files (four attribute kinds, four categories, a four-word
// lexicon, three rules, a verb table) and an eight-leaf tree over it, then times morphology passes
// on that tree. A second pair times new_readmorph on 500 generated rules against a byte-at-a-time
// fgetc read of the same file. sentence runs only on the first BM_LeafPasses, and the tree it
// builds serves every later repetition. made is allocated on the heap and never deleted, so
// removemade can still walk it at exit.
static std::vector<std::string> *made = new std::vector<std::string>;

static void removemade() {
    for (const std::string &p : *made)
        unlink(p.c_str());
}

// A temporary file holding text, removed at exit.
static std::string tempfile(const std::string &text) {
    char tmpl[] = "/tmp/kelmorXXXXXX";
    int fd = mkstemp(tmpl);
    // atexit is registered only for the first file, so removemade runs once however many files are
    // made.
    if (made->empty()) atexit(removemade);
    made->push_back(tmpl);
    FILE *f = fdopen(fd, "wb");
    fputs(text.c_str(), f);
    fclose(f);
    return tmpl;
}

static const char *const ATTRS = "GENDER (masc, fem) NUMBER (sing, plur) "
                                 "PERSON (first, second, third) TENSE (present, imperfect, future)";

// Fields 5 and 6: the word copied, then the article rule, a plural mark or the verb table.
static const char *const LEXICON = "\"le\"|DET|masc|9|\"le\"|$art|\n"
                                   "\"ami\"|N|masc|9|\"ami\"|!$pl|\n"
                                   "\"grand\"|ADJ||9|\"grand\"|!$agr|\n"
                                   "\"parl\"|V||9|\"parl\"|!VERB(NUMBER,PERSON,TENSE)|\n";

// The three rules are named art, pl and agr, the names field 6 of LEXICON gives as $art, !$pl and
// !$agr.
static const char *const RULES = "RULE art 1.\"a*\" | 1.\"é*\" : \"l'^\" ; fem : \"la\" ; * : ! ;\n"
                                 "RULE pl plur : \"s\" ; * : \"\" ;\n"
                                 "RULE agr fem,plur : \"es\" ; fem : \"e\" ; plur : \"s\" ;\n";

// Six endings times three stems give 18 quoted forms, ending by ending: VERB ("e", "aie", "ere",
// "es", "aies", ...; only the first form has no leading comma.
static std::string verbtable() {
    const char *end[] = {"e", "es", "e", "ons", "ez", "ent"};
    const char *tense[] = {"", "ai", "er"};
    std::string t = "VERB (";
    for (int n = 0; n < 6; n++)
        for (int k = 0; k < 3; k++)
            t += std::string(n || k ? ", " : "") + "\"" + tense[k] + end[n] + "\"";
    return t + ")";
}

// Null until sentence has run; BM_LeafPasses tests it to build the tree only once.
static treenode *top;
static int nleaves;

// A sentence of eight leaves: le ami grand parl le ami grand parl, with attributes.
static void sentence() {
    termio = quietprims();
    resetstore();
    readattr(tempfile(ATTRS).c_str());
    read_terminals(tempfile("DET N ADJ V").c_str());
    initdict();
    readdict(tempfile(LEXICON).c_str());
    new_readmorph(tempfile(RULES).c_str());
    new_readtables(tempfile(verbtable()).c_str());
    init_morph_passes();
    const char *words[] = {"le", "ami", "grand", "parl"};
    const char *attrs[] = {"masc", "masc.plur", "masc.plur", "plur.third.present"};
    top = makenode("S");
    // end always points at the link to fill next, first top->son, then the last leaf's sibling, so
    // the leaves join in order.
    treenode **end = &top->son;
    delayptr = 0;
    for (int i = 0; i < 8; i++) {
        treenode *n = makenode("X");
        // Leaf i uses dict_table[i], cleared and given vf -1, so entries 0 to 7 of that global
        // table are overwritten.
        t_dict_lookup *l = &dict_table[i];
        *l = {};
        l->vf = -1;
        // Each category's dictionary is searched for the quoted word; a match in a later category
        // would overwrite an earlier one.
        for (int c = 0; c < terminal_count; c++)
            if (recnode *r =
                    exactword((std::string("\"") + words[i % 4] + "\"").c_str(), dictionary[c]))
                l->dictionary = r->recordptr;
        n->dictionary = l;
        // Dot-separated attributes are added one by one: "plur.third.present" gives plur, third,
        // present; after the last part a lands on the terminating nul and the loop ends.
        for (const char *a = attrs[i % 4]; *a;) {
            const char *dot = strchr(a, '.');
            std::string part = dot ? std::string(a, dot) : a;
            text_to_comp_array((const unsigned char *)part.c_str(), 0);
            add_attr_to_list(&n->attributes, make_comp_attr());
            a = dot ? dot + 1 : a + part.size();
        }
        *end = n;
        end = &n->sibling;
    }
    thread(top);
    nleaves = 8;
}

static void BM_LeafPasses(benchmark::State &state) {
    if (top == nullptr) sentence();
    for (auto _ : state) {
        morph_passes_run(top, 0);
        benchmark::DoNotOptimize(top->son->morphed_word);
    }
    // Sixteen items per iteration: the eight leaves counted twice.
    state.SetItemsProcessed(int64_t(state.iterations()) * nleaves * 2);
    // The morphed words of the first four leaves, one for each of the four words.
    state.SetLabel(std::string(top->son->morphed_word) + " " + top->son->sibling->morphed_word +
                   " " + top->son->sibling->sibling->morphed_word + " " +
                   top->son->sibling->sibling->sibling->morphed_word);
}
BENCHMARK(BM_LeafPasses);

static const std::string &rulesfile() {
    static std::string path = [] {
        std::string text;
        // Rule ri's first clause names $r(i/2), never a later rule: r0 names itself, r7 names r3.
        for (int i = 0; i < 500; i++)
            text += "RULE r" + std::to_string(i) + "\n  1.\"a*\" | (fem, plur) : #5 \"s\" $r" +
                    std::to_string(i / 2) + " ;\n  <6=x*> : TAB(GENDER,NUMBER) ;\n  * : ! & - ;\n";
        return tempfile(text);
    }();
    return path;
}

static void BM_ReadMorphology(benchmark::State &state) {
    for (auto _ : state) {
        new_readmorph(rulesfile().c_str());
        state.PauseTiming();
        // Rules cleared and store reset untimed, so each timed iteration is one new_readmorph of
        // the same file.
        clear_mrules();
        resetstore();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            long(std::filesystem::file_size(rulesfile())));
}
BENCHMARK(BM_ReadMorphology)->Unit(benchmark::kMillisecond);

// The same bytes read one at a time through the same buffered stream calls.
static void BM_PlainReadMorphology(benchmark::State &state) {
    for (auto _ : state) {
        FILE *f = fopen(rulesfile().c_str(), "rb");
        long sum = 0;
        for (int c = fgetc(f); c != EOF; c = fgetc(f))
            sum += c;
        fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            long(std::filesystem::file_size(rulesfile())));
}
BENCHMARK(BM_PlainReadMorphology)->Unit(benchmark::kMillisecond);
