// libFuzzer target over the rule-file tokenizer, the attribute reader, the compound
// parser, the terminals, lexicon and syntax readers with the word choice, and the
// morphology: its rules and tables readers, its expressions and guards on a small fixed
// tree, and indirection fields; generation from a syntax file over a fixed lexicon,
// the spacing of raw sentences, the stored-tree reader and the lexical transformations;
// the error analysis's readers of morphological errors, sound tables and tags, and a
// learner's response. The first byte chooses the reader (below 169 one of the first six,
// 169 a lexical transformations file, 170 to 179 one of the error analysis's four, 180
// to 187 generation, 188 and 189 stored trees, 190 to 198 spacing, 199 a semantic
// transformation file and the expressions analysed with it, from 200 one of the
// morphology's four); the rest is the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include "attr_fns.h"
#include "attr_list.h"
#include "corutils.h"
#include "input_base.h"
#include "kelutils.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "misc.h"
#include "indir_list.h"
#include "indirect.h"
#include "morphology.h"
#include "syn_globals.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "terminal.h"
#include "terminals.h"
#include "trees.h"
#include "nembo.h"
#include "syn_builtIn.h"
#include "stud_err.h"
#include "stud_ind.h"
#include "stud_mor.h"
#include "stud_phon.h"
#include "ilt.h"
#include "lt_input.h"
#include "lt_mem.h"
#include "lt_rule.h"
#include "uninstall.h"
#include "semantic.h"
#include "print_procs.h"

static std::string rulefile() {
    static std::string path = "/tmp/kelfuzz." + std::to_string(getpid());
    return path;
}

static void tokenize(const char *path, int lfr) {
    openfile(path, lfr);
    while (v_peep() != T_EOF)
        v_next();
}

static void writefile(const char *text) {
    FILE *f = fopen(rulefile().c_str(), "wb");
    fputs(text, f);
    fclose(f);
}

// The attributes and categories the lexicon and syntax inputs name.
static void grammar() {
    if (total_types == 1) {
        writefile("GENDER (masc, fem) NUMBER (sing < any, plur < any) EMPTY ()");
        readattr(rulefile().c_str());
    }
    if (terminal_count == 0) {
        writefile("N V DET");
        read_terminals(rulefile().c_str());
    }
}

static void compound(const uint8_t *data, size_t size) {
    grammar();
    std::string text((const char *)data, size);
    delayptr = 0;
    const unsigned char *t = (const unsigned char *)text.c_str();
    text_to_comp_array(t, 1);
    comp_attr c = make_full_comp_attr();
    attr_list list = nullptr;
    add_attr_to_list(&list, c);
    text_to_comp_struct(t, 1);
    append_attr(&list, comp_attr_register);
    comp_attr_register = nullptr;
    testformatch(list, t);
    free(print_attr_list(list));
    purge_attr_list(&list);
}

// Walk a stored rule text unit by unit, choosing the last alternative of each group.
static void walk(const unsigned char *p) {
    while (p && *p) {
        if (*p == '(') {
            syn_skip_group(p);
            p = syn_alternative(p, 300);
        } else {
            p = syn_next_unit(p);
        }
    }
}

// Read the input as a lexicon, then choose words of every category from it.
static void lexicon() {
    initdict();
    readdict(rulefile().c_str());
    t_dict_lookup l = {};
    l.vf = -2;
    l.preferredchoice = (char *)"*a*";
    l.fields = (char *)"?|?|?|?|a*,b|";
    for (int c = 0; c < terminal_count; c++) {
        l.cls = terminal_table[c];
        getdictent(&l);
        for (recnode *rn = dictionary[c]; rn; rn = rn->previous) {
            exactword(rn->recordptr, dictionary[c]);
            match_lsp(rn->recordptr, rn->recordptr);
        }
    }
    clearlexicon();
}

// ---- morphology

// The records of the fixed tree's three leaves: rules, fields and tables they use.
static const char *const records[3] = {
    "\"le\"|DET||0005|\"le\"|$art|a:\"lui\"/PRON,\"x\";\"y\"|",
    "\"ami\"|N||0005|\"ami\"|!T(GENDER.NUMBER)|",
    "\"voir\"|V||0005|#5.1\"s\"|$art|",
};

// A tree S of three threaded leaves with lookups 0..2; the middle one carries masc,
// sing and an open NUMBER.
static treenode *maketree() {
    delayptr = 0;
    d_table_count = 3;
    treenode *top = makenode("S"), **end = &top->son;
    for (int i = 0; i < 3; i++) {
        treenode *n = makenode("N");
        dict_table[i] = {};
        dict_table[i].dictionary = (char *)records[i];
        dict_table[i].vf = -1;
        n->dictionary = &dict_table[i];
        n->index = i;
        *end = n;
        end = &n->sibling;
    }
    for (const char *a : {"masc", "sing", "NUMBER"}) {
        text_to_comp_array((const unsigned char *)a, 0);
        add_attr_to_list(&top->son->sibling->attributes, make_comp_attr());
    }
    thread(top);
    return top;
}

static void freetree(treenode *top) {
    purge_tree(top);
    for (int i = 0; i < MAXLOOKUPS && i < d_table_count + 1; i++) {
        t_dict_lookup &l = dict_table[i];
        if (i >= 3) free(l.cls), free(l.preferredchoice);
        purge_attr_list(&l.attributes);
        l = {};
    }
    d_table_count = 0;
}

// The fixed rules and tables the expressions and guards may name.
static void morphology() {
    clear_mrules();
    writefile("RULE art 1.\"a*\" : \"l'\" ; * : ! ;");
    new_readmorph(rulefile().c_str());
    clear_tables();
    writefile("T (\"s1\", \"s2\", \"s3\", \"p1\", \"p2\", \"p3\") G (\"m\", \"f\")");
    new_readtables(rulefile().c_str());
}

// Evaluate text as a guard and as an expression on the middle leaf, in mode `mode`.
static void evaluate(const char *text, int mode) {
    treenode *top = maketree();
    current_node = top->son->sibling;
    m_guard((const unsigned char *)text);
    MState = mode;
    current_node = top->son->sibling;
    m_exp(text);
    morph_passes_run(top, 0);
    freetree(top);
}

// Mode 200: a rules file; every guard and expression of it runs on the tree.
static void rulesfile(int mode) {
    clear_mrules();
    new_readmorph(rulefile().c_str());
    print_mrules();
    for (int r = 0; r <= numrules; r++)
        for (MSUBRULE *sr = ruleheader[r]; sr; sr = sr->nextsub) {
            evaluate(sr->guard, mode);
            evaluate(sr->mexp, mode);
        }
    clear_mrules();
}

// Mode 201: a tables file; every table is referenced three ways.
static void tablesfile() {
    clear_tables();
    new_readtables(rulefile().c_str());
    print_tables();
    for (TABLE *t = tablelist; t; t = t->next)
        for (const char *args : {"()", ")", "(GENDER,GENDER.NUMBER)"}) {
            std::string ref = std::string(t->tablename) + args + "|";
            evaluate(ref.c_str(), 0);
        }
    clear_tables();
}

// Mode 203: an indirection field 5; its groups are walked and a leaf redirected by it.
static void indirectionfield(const char *field) {
    std::string record = std::string("\"r\"|N||0001|") + field;
    for (const char *p = getfieldptr(record.c_str(), 5); p && *p && *p != '|';) {
        const char *next = forward_next_tag(p);
        locate_strings(p);
        if (next == nullptr || next == p) break;
        p = next;
    }
    treenode *top = maketree();
    treenode *n = top->son;
    n->dictionary->dictionary = (char *)record.c_str();
    for (const char *tag : {"t", "", "a"}) {
        findtag(record.c_str(), 5, tag);
        s_indirection *in = create_indir_node();
        in->fieldnum = 5;
        in->tag = strdup(tag);
        in->attributes = strdup("!GENDER,sing]");
        add_to_indir_list(&n->indirections, in);
    }
    process_indirections(top);
    freetree(top);
}

static void morphmode(int mode, const uint8_t *data, size_t size) {
    grammar();
    std::string text((const char *)data, size);
    if (mode == 2) {
        morphology();
        evaluate(text.c_str(), size ? data[0] % 3 : 0);
        return;
    }
    if (mode == 3) {
        indirectionfield(text.c_str());
        return;
    }
    writefile(text.c_str());
    if (mode == 0)
        rulesfile(size ? data[0] % 3 : 0);
    else
        tablesfile();
}

// The words generation chooses from: each made by field 5 and joined or capitalised
// by the rule of field 6, which looks at its neighbours.
static const char *const GENLEX = "\"le\"|DET|masc, sing|5|#1|$W|\n"
                                  "\"les\"|DET|GENDER, plur|5|#1|$W|\n"
                                  "\"chat\"|N|masc, sing|5|#1|$W|\n"
                                  "\"^`a\"|N|fem|1|#1|$W|\n"
                                  "\"dort\"|V||5|#1|$W|\n";
static const char *const GENMORPH =
    "RULE W -1.\"*\",1.\"*\" : ! ; 1.\"*\" : \"`\"! ; * : !\"^.\" ;";

// Generate from the input read as a syntax file, over a fixed lexicon and rule.
static void generation() {
    static std::string lex = rulefile() + ".lex", morph = rulefile() + ".mo";
    grammar();
    FILE *f = fopen(lex.c_str(), "wb");
    if (f == nullptr) return;
    fputs(GENLEX, f);
    fclose(f);
    clearlexicon();
    initdict();
    readdict(lex.c_str());
    if (numrules < 0 && (f = fopen(morph.c_str(), "wb"))) {
        fputs(GENMORPH, f);
        fclose(f);
        new_readmorph(morph.c_str());
    }
    read_syntax(rulefile().c_str());
    if (getrule("ROOT")) interpret();
    clear_GP();
    dump_syntax();
    clearlexicon();
}

// First byte 169: a lexical transformations file; every rule it loads runs over the
// generation lexicon, and the input also stands as the patterns of an _ilt_ record.
static void lextransfile(const uint8_t *data, size_t size) {
    static std::string lex = rulefile() + ".lex";
    grammar();
    if (FILE *f = fopen(lex.c_str(), "wb")) {
        fputs(GENLEX, f);
        fclose(f);
    }
    clearlexicon();
    initdict();
    readdict(lex.c_str());
    purge_lt_rules();
    readlextrans(rulefile().c_str());
    installed |= 1 << 11;
    lt_core = 1;
    for (int r = 0; r < MAXLTRULES; r++) {
        int patterns = 0; // the search grows as the lexicon to that power: four at most
        for (treenode *n = ltruleheader[r] ? ltruleheader[r]->lsp1 : nullptr; n; n = n->right)
            patterns++;
        if (patterns == 0 || patterns > 4) continue;
        inittrans(r);
        exectrans();
    }
    purge_lt_rules();
    std::string rec = "\x0c|N||0001|" + std::string((const char *)data, size);
    rec.resize(strnlen(rec.c_str(), rec.size()));
    purge_tree2(ilt_create_lsps(rec.c_str()));
    clear_GP();
    clearlexicon();
}

// Bytes 188 and 189: the input as a stored-tree file, recovered, then written in
// every style.
static void storedtrees() {
    grammar();
    restorenode(rulefile().c_str());
    for (int style : {0, 1, 2})
        store(style, 0);
    clear_GP();
}

// Spacing and capitals of the input as a raw sentence.
static void spacing(const uint8_t *data, size_t size) {
    size_t n = size < SENTLEN - 1 ? size : SENTLEN - 1;
    memcpy(sentbuf, data, n);
    sentbuf[n] = 0;
    postmorph();
}

// ---- the error analysis

// Mode 170: a morphological-error file; the fixed leaves' variants are built, compared
// and listed, and their delay records given back.
static void merrorfile() {
    morphology();
    clear_mrdata();
    merror_readtables(rulefile().c_str());
    treenode *top = maketree();
    int mark = mrmodify();
    all_variants(top);
    char *diffs[BREAKUPS] = {};
    for (treenode *l = first_leaf(top); l; l = l->right)
        for (const char *r : {"ami", "le", "l'ami"})
            compare_var(r, l, diffs);
    for (char *&d : diffs)
        free(d), d = nullptr;
    release_variants(top);
    mrrelease(mark);
    root = top; // listed as the tree of a single-root run
    genSentences[0] = strdup("x");
    generate_enumerations();
    free(genSentences[0]);
    genSentences[0] = nullptr;
    root = nullptr;
    freetree(top);
    clear_mrdata();
}

// Mode 171: an IPA tables file; the sounds of the fixed leaves (their field 5), then
// twenty symbols (field 22 of the first leaf), are matched against a few spellings.
static void phonfile() {
    clear_phon_tables();
    phon_readtables(rulefile().c_str());
    treenode *top = maketree();
    std::string sounds =
        "\"ami\"|N||0005|\"ami\"|" + std::string(16, '|') + "\"aaaaaaaaaaaaaaaaaaaa\"|";
    int saved[6];
    memcpy(saved, morph_passes[PHONOROW], sizeof saved);
    for (int pass : {5, 22}) {
        morph_passes[PHONOROW][1] = pass;
        morph_passes[PHONOROW][2] = 0;
        if (pass == 22) top->son->dictionary->dictionary = (char *)sounds.c_str();
        for (treenode *l = first_leaf(top); l; l = l->right)
            for (const char *r : {"ami", "amy", "lle", "aaaaaaaaaaaaaaaaaaab", "aaaaaaaaaa"}) {
                lexdiff d = {};
                err_match_phono(r, l, &d);
                clear_lexdiff(&d);
            }
    }
    memcpy(morph_passes[PHONOROW], saved, sizeof saved);
    freetree(top);
    clear_phon_tables();
}

// The words a tag may reach, and the record of the first leaf that lists them.
static const char *const TAGLEX = "\"chat\"|N||5|#1|!|syn:\"chien\",\"dort\"/V;ant:\"zz\"|\n"
                                  "\"chien\"|N||5|#1|!|\n"
                                  "\"dort\"|V||5|#1|\n";

// Mode 172: a tag-information file; the first leaf's lists are read for every tag over
// a small lexicon, and every lookup record is given back.
static void tagfile() {
    static std::string lex = rulefile() + ".tg";
    clear_tag_tables();
    tag_readtables(rulefile().c_str());
    FILE *f = fopen(lex.c_str(), "wb");
    if (f == nullptr) return;
    fputs(TAGLEX, f);
    fclose(f);
    clearlexicon();
    initdict();
    readdict(lex.c_str());
    treenode *top = maketree();
    std::string record(TAGLEX, strchr(TAGLEX, '\n'));
    top->son->dictionary->dictionary = (char *)record.c_str();
    int mark = d_table_count;
    for (int run = 0; run < 3; run++)
        for (const char *r : {"chien", "dort", "zz"}) {
            lexdiff d = {};
            err_match_syn(r, top->son, &d);
            clear_lexdiff(&d);
            if (d_table_count != mark) abort(); // a candidate's lookup was kept
        }
    freetree(top);
    clearlexicon();
    clear_tag_tables();
}

// Mode 173: the input as a learner's response to the fixed tree as root 2, with
// variants, sounds and a tag at hand.
static void learner(const uint8_t *data, size_t size) {
    std::string text((const char *)data, size < 300 ? size : 300); // the editor takes 199
    const char *words = text.c_str();
    int count = 0; // no words: the message waits for a key
    err_free_words(err_split_response(words, &count));
    if (count == 0) return;
    morphology();
    clear_mrdata();
    writefile("N (NUMBER, GENDER) V (EMPTY)");
    merror_readtables(rulefile().c_str());
    clear_phon_tables();
    writefile("\"a\" (\"a\", \"\", \"aa\") \"m\" (\"m\", \"mm\") \"i\" (\"i\", \"y\")");
    phon_readtables(rulefile().c_str());
    clear_tag_tables();
    writefile("a (7) b (99999999999999)");
    tag_readtables(rulefile().c_str());
    vnomatchscore = 100, vorderscore = 10, vsynscore = 7, vmorphscore = 5;
    vphonoscore = 3, vapproxscore = INT32_MAX;
    morph_passes[PHONOROW][1] = 5;
    morph_passes[PHONOROW][2] = 0;
    treenode *top = maketree();
    const char *forms[] = {"`le", "ami", "voir^."};
    int i = 0;
    for (treenode *l = first_leaf(top); l && i < 3; l = l->right, i++) {
        free(l->morphed_word);
        l->morphed_word = strdup(forms[i]);
    }
    rootPtrs[2] = top;
    genSentences[2] = strdup("Le ami voir.");
    err_set_rootset_default();
    err_analysis(words);
    err_analysis_single(words, 2);
    rootPtrs[2] = nullptr;
    free(genSentences[2]);
    genSentences[2] = nullptr;
    freetree(top);
    morph_passes[PHONOROW][1] = 22;
    morph_passes[PHONOROW][2] = 23;
    clear_mrdata();
    clear_phon_tables();
    clear_tag_tables();
}

static void errormode(int mode, const uint8_t *data, size_t size) {
    grammar();
    if (mode == 3) {
        learner(data, size);
        return;
    }
    std::string text((const char *)data, size);
    writefile(text.c_str());
    if (mode == 0)
        merrorfile();
    else if (mode == 1)
        phonfile();
    else
        tagfile();
}

// A semantic transformation file up to the first NUL, then expressions one a line,
// each analysed over attributes of their own; the fixed attributes come back after.
static void semantic(const uint8_t *data, size_t size) {
    writefile("VERB (2 SAY, 3 GIVE, 1 SLEEP) NAME (john, mary, 0 paul, book) "
              "HUGE (99999999999 BIG, 0 z)");
    clearattributes();
    readattr(rulefile().c_str());
    const uint8_t *nul = (const uint8_t *)memchr(data, 0, size);
    size_t filelen = nul ? size_t(nul - data) : size;
    writefile(std::string((const char *)data, filelen).c_str());
    read_sem_trans(rulefile().c_str());
    std::string exprs = nul ? std::string((const char *)nul + 1, size - filelen - 1) : "";
    for (size_t at = 0; at < exprs.size();) {
        size_t end = exprs.find('\n', at);
        if (end == std::string::npos) end = exprs.size();
        analyse_sem_expr(exprs.substr(at, end - at).c_str());
        at = end + 1;
    }
    clear_sem_trans();
    clearattributes();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int runs = 0;
    if (runs == 0) // progress notes are drawn nowhere
        termio = termprims{[](int, int) {}, [] {},   [] {},  [](const char *, int) {},
                           [] {},           nullptr, nullptr};
    if (runs++ % 2000 == 0 || v_full || avail > hiaddr / 2) { // keep the log from filling the arena
        resetstore();
        v_full = 0;
    }
    if (size == 0) return 0;
    if (data[0] >= 170 && data[0] < 180) {
        errormode((data[0] - 170) % 4, data + 1, size - 1);
        return 0;
    }
    if (data[0] >= 200) {
        morphmode((data[0] - 200) % 4, data + 1, size - 1);
        return 0;
    }
    if (data[0] == 199) {
        semantic(data + 1, size - 1);
        return 0;
    }
    if (data[0] >= 190) {
        spacing(data + 1, size - 1);
        return 0;
    }
    int mode = data[0] % 6;
    if (mode == 2) {
        compound(data + 1, size - 1);
        return 0;
    }
    if (mode >= 3) grammar();
    FILE *f = fopen(rulefile().c_str(), "wb");
    if (f == nullptr) return 0;
    fwrite(data + 1, 1, size - 1, f);
    fclose(f);
    if (data[0] == 169) {
        lextransfile(data + 1, size - 1);
    } else if (data[0] == 188 || data[0] == 189) {
        storedtrees();
    } else if (data[0] >= 180) {
        generation();
    } else if (mode == 0) {
        file_operation = "test input";
        tokenize(rulefile().c_str(), data[0] & 4 ? 1 : 0);
        file_operation = "";
    } else if (mode == 3) {
        clear_terminals();
        read_terminals(rulefile().c_str());
        clear_terminals();
    } else if (mode == 4) {
        lexicon();
    } else if (mode == 5) {
        read_syntax(rulefile().c_str());
        for (syn_rule *r = syntax_stack; r; r = r->next)
            walk((const unsigned char *)getrule(r->name));
        dump_syntax();
    } else {
        clearattributes();
        readattr(rulefile().c_str());
        for (int t = 1; t < total_types; t++)
            for (int v = -1; v <= attr_table[t].entries; v++) {
                valid('<', t, v, 1);
                att_get_name(t, v);
            }
    }
    return 0;
}
