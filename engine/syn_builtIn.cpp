// One generation run from preselection to finished sentences, the global preselection
// with its barriers, and the sentences' way into corefiles and comparisons.
#include "syn_builtIn.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "attr_list.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "editor_seam.h"
#include "indirect.h"
#include "misc.h"
#include "morphology.h"
#include "pending.h"
#include "syn_tran.h"
#include "syn_cf.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "trees.h"
#include "utilities.h"

using uchar = unsigned char;

// Runs one generation and keeps the sentences it makes. clear_SE_PRE releases the previous run:
// trees, sentences, the run's preselection rules, and the lookup records from a barrier upward.
// global_preselect records global_barrier, global_delayptr and globalpre_list, so a run-level
// clear keeps those rules and records. interpret then builds the run's PRESELECT rules, grows ROOT
// and every extra root whose rule exists, and fills and finishes each tree into genSentences. Row
// 0 of tree_roots, with its empty name, stands for the main tree, which interpret grows by the
// name "ROOT".
const root_list tree_roots[NROOTS] = {
    {"", ""},
    {"QUESTION", "Question "},
    {"ANSWER", "Answer   "},
    {"R_3", "R_3      "},
    {"R_4", "R_4      "},
    {"R_5", "R_5      "},
    {"R_6", "R_6      "},
    {"R_7", "R_7      "},
    {"R_8", "R_8      "},
    {"R_9", "R_9      "},
    {"R_10", "R_10     "},
    {"R_11", "R_11     "},
    {"R_12", "R_12     "},
    {"R_13", "R_13     "},
    {"R_14", "R_14     "},
    {"R_15", "R_15     "},
    {"R_16", "R_16     "},
    {"R_17", "R_17     "},
    {"R_18", "R_18     "},
    {"R_19", "R_19     "},
    {"R_20", "R_20     "},
};

treenode *oldroot = nullptr;
treenode *rootPtrs[NROOTS];
char *genSentences[NROOTS];
char sentbuf[SENTLEN], sentbuf2[SENTLEN];
pre_rule globalpre_list = nullptr;
int global_barrier = 0, preselect_barrier = 0;
char *error_function[NROOTS];
char response[RESPONSELEN];

// ---- releasing a run

static void free_pre(pre_rule r) {
    purge_comp_attr(&r->PST);
    purge_tree(r->RHS);
    free(r);
}

// New rules are pushed at the head of preselect_list, so the global rules sit at its tail. With
// global_status 0, rules are popped until globalpre_list is reached; with 1, keep is null and the
// whole list goes.
void clear_SE_PRE(int global_status) {
    purge_tree(root);
    purge_tree(oldroot);
    root = oldroot = nullptr;
    for (int i = 0; i < NROOTS; i++) {
        purge_tree(rootPtrs[i]);
        rootPtrs[i] = nullptr;
        free(genSentences[i]);
        genSentences[i] = nullptr;
    }
    pre_rule keep = global_status ? nullptr : globalpre_list;
    while (preselect_list && preselect_list != keep) {
        pre_rule gone = preselect_list;
        preselect_list = gone->next;
        free_pre(gone);
    }
    if (global_status) globalpre_list = nullptr;
    clear_restored();
    // Lookup records below global_barrier belong to the global preselection and survive a
    // run-level clear; d_table_count restarts at the first released record.
    int from = global_status ? 0 : global_barrier;
    for (int i = from; i < MAXLOOKUPS; i++)
        release_lookup(&dict_table[i]);
    d_table_count = from;
    if (global_status) global_barrier = global_delayptr = 0;
    delayptr = global_delayptr;
}

void clear_GP() { clear_SE_PRE(1); }

// ---- filling lookups from leaves

// Restriction strings merged field by field: "?" takes the other side, two
// constraints must both hold, the longer string gives the remaining fields.
static char *merge_fields(const char *a, const char *b) {
    // Splitting "a|b|" gives {"a","b"}: the trailing empty field is dropped, but an empty middle
    // field, as in "a||b", is kept.
    auto split = [](const char *s) {
        std::vector<std::string> f(1);
        for (; *s; s++)
            if (*s == '|')
                f.emplace_back();
            else
                f.back() += *s;
        if (f.back().empty()) f.pop_back();
        return f;
    };
    std::vector<std::string> fa = split(a), fb = split(b);
    // fa is made the longer list, so its extra fields pass into the result unchanged.
    if (fa.size() < fb.size()) fa.swap(fb);
    std::string out;
    for (size_t i = 0; i < fa.size(); i++) {
        std::string f = fa[i];
        // Merging "x|?|" with "?|y|z|" swaps them first. Field 0 becomes "x" because "?" yields,
        // field 1 stays "y", and field 2 "z" is copied, giving "x|y|z|". Merging "a|" with "b|"
        // gives "a,b|".
        if (i < fb.size() && fb[i] != "?" && fb[i] != f) f = f == "?" ? fb[i] : f + "," + fb[i];
        out += f + "|";
    }
    return v_strdup(out.c_str());
}

// Frequency, class and preferred choice are set only where the record still has none; attributes
// are combined on every call. The leaf's first indirection adds its tag, or the pattern "*", as a
// restriction on its field.
void fill_word(treenode *leaf) {
    if (leaf == nullptr || leaf->dictionary == nullptr) return;
    t_dict_lookup *l = leaf->dictionary;
    l->pointed_at = 1;
    if (l->vf == -1) l->vf = leaf->vf;
    if (l->cls == nullptr) l->cls = v_strdup(leaf->name ? leaf->name : "");
    combine_attr_list(&l->attributes, leaf->attributes);
    if (l->preferredchoice == nullptr) l->preferredchoice = v_strdup(leaf->preferredchoice);
    if (s_indirection *ind = indir_list_element(leaf->indirections, 1)) {
        const char *pat = ind->tag ? ind->tag : "\"*\"";
        leaf->restrictions =
            add_restriction(leaf->restrictions, ind->fieldnum, pat, int(strlen(pat)));
    }
    if (leaf->restrictions == nullptr) return;
    char *merged =
        l->fields ? merge_fields(l->fields, leaf->restrictions) : v_strdup(leaf->restrictions);
    free(l->fields);
    l->fields = merged;
}

// Only records numbered from or later are filled; callers pass preselect_barrier, which leaves the
// preselections' records as they were.
void fill_all_words(treenode *tree, int from) {
    for (treenode *leaf = first_leaf(tree); leaf; leaf = leaf->right)
        if (leaf->dictionary && leaf->index >= from) fill_word(leaf);
}

// ---- preselection

// Past the ';' that ends the clause at p (or at the end of the text).
static const uchar *skip_clause(const uchar *p) {
    while (*p && *p != ';')
        p = syn_next_unit(p);
    return *p ? p + 1 : p;
}

// The node of a clause: its name and attachments, a lookup record filled from it.
static treenode *clause_node(const uchar **pp) {
    const uchar *p = *pp;
    char *name = getident(&p);
    treenode *node = makenode(name ? name : "");
    free(name);
    if (node == nullptr) {
        *pp = skip_clause(p);
        return nullptr;
    }
    p = add_attachments(node, p, RK_PRE);
    // Any token left before the clause's ';' is reported, and the rest of the clause is dropped.
    if (*p && *p != ';') {
        v_err("Preselection:", "unexpected token in node attachments", "");
        p = skip_clause(p);
    }
    terminal_node(node);
    fill_word(node);
    *pp = p;
    return node;
}

void construct_preselect(const char *text, int global_status) {
    const uchar *p = (const uchar *)text;
    // barrier refers to the global or the run barrier, so moving it below updates that variable.
    int &barrier = global_status ? global_barrier : preselect_barrier;
    while (p && *p) {
        const uchar *q = text_to_comp_array(p, 0);
        if (attr_index == 0) {
            v_err("Error in preselection tag", "", "");
            // When the tag reader made no progress, skipping starts from p so the loop still
            // advances.
            p = skip_clause(q > p ? q : p);
            continue;
        }
        pre_rule r = (pre_rule)calloc(1, sizeof(preselect_rule));
        if (r == nullptr) return;
        r->PST = make_comp_attr();
        p = q;
        if (*p == ':') {
            // The ':' and one optional space after it are skipped.
            p += p[1] == ' ' ? 2 : 1;
            r->RHS = clause_node(&p);
            r->node = r->RHS != nullptr;
        }
        r->next = preselect_list;
        preselect_list = r;
        // getwords is called from the barrier set by the previous clause; the barrier then moves
        // to the current end of the table, so each call covers the records made since the last
        // clause.
        getwords(barrier);
        barrier = d_table_count;
        if (r->RHS) process_indirect_ops(r->RHS);
        p = skip_clause(p);
    }
}

void global_preselect() {
    global_barrier = global_delayptr = 0;
    if (const char *pre = getrule("PRESELECT")) {
        construct_preselect(pre, 1);
        make_all_choices();
        // The whole list at this point becomes the part that clear_SE_PRE(0) keeps.
        globalpre_list = preselect_list;
        global_barrier = d_table_count;
        global_delayptr = delayptr;
    }
    v_printf(LOGCORE, "Global preselection complete");
}

// ---- finishing a tree

// The non-empty word forms of the leaves joined by single spaces into sentbuf; a
// sentence that would not fit ends at the last whole word that does, with one error.
void assemble(treenode *tree, const char *label) {
    int n = 0;
    sentbuf[0] = 0;
    for (treenode *leaf = first_leaf(tree); leaf; leaf = leaf->right) {
        const char *w = leaf->morphed_word ? leaf->morphed_word : "";
        int len = int(strlen(w));
        if (len == 0) continue;
        // The separator counts toward the length. With n = 1020 and a 3-letter word, 1020 + 1 + 3
        // = 1024 exceeds 1023, so the sentence ends before that word.
        if (n + (n > 0) + len > SENTLEN - 1) {
            v_err("Sentence too long, cut at 1023 characters:", label, "");
            break;
        }
        if (n > 0) sentbuf[n++] = ' ';
        memcpy(sentbuf + n, w, size_t(len));
        n += len;
        sentbuf[n] = 0;
    }
}

void finish(treenode *tree, int rootnumber, const char *label) {
    progress("Processing Indirections");
    process_indirections(tree);
    // Morphology passes run only for root numbers inside the MPROWS table; the finished text ends
    // up in sentbuf2.
    if (rootnumber >= 0 && rootnumber < MPROWS) morph_passes_run(tree, rootnumber);
    assemble(tree, label);
    progress("Post Morphology");
    postmorph();
    v_printf(LOGCORE, "%s : %s", label, sentbuf2);
}

// A lowercase letter of the 8-bit set: a-z and the Latin-1 letters from 224 (not ÷).
int lowerletter(unsigned char c) {
    // 255 is excluded, along with 247.
    return (c >= 'a' && c <= 'z') || (c >= 224 && c <= 254 && c != 247);
}

// '^' removes spaces already written and suppresses spaces up to the next character. '`'
// capitalises the next character by subtracting 32 and also suppresses spaces before it. "a ^ , b"
// becomes "a, b". A marker with no character after it vanishes; a non-letter clears the capital
// flag unchanged.
void postmorph() {
    int glue = 0, capital = 0, n = 0;
    // Each input byte writes at most one output byte, so sentbuf2 cannot outgrow sentbuf.
    for (int i = 0; i < SENTLEN - 1 && sentbuf[i]; i++) {
        uchar c = uchar(sentbuf[i]);
        if (c == '^') {
            while (n > 0 && sentbuf2[n - 1] == ' ')
                n--;
            glue = 1;
        } else if (c == '`') {
            capital = 1;
        } else if (c == ' ') {
            if (!glue && !capital) sentbuf2[n++] = ' ';
        } else {
            sentbuf2[n++] = char(capital && lowerletter(c) ? c - 32 : c);
            glue = capital = 0;
        }
    }
    sentbuf2[n] = 0;
}

// ---- the run

// Expand the tree of one root from a new node of that name.
static treenode *grow(const char *name, int state) {
    // nodecount is reset for each tree, so MAXNODES limits each root separately.
    nodecount = 0;
    treestate = state;
    treenode *top = makenode(name);
    expand_tree(top);
    abortreq = 0;
    return top;
}

// A single-root run: ROOT is transformed, filled and finished as entry 0.
static void single_root() {
    // The untransformed tree is copied and threaded before transform changes root.
    oldroot = copytree(root);
    thread(oldroot);
    progress("Transforming Root");
    treestate = 0;
    transform(root);
    thread(root);
    make_all_choices();
    // Records must be filled from the leaves before getwords chooses the words.
    fill_all_words(root, preselect_barrier);
    getwords(preselect_barrier);
    finish(root, 0, "Transformed Sentence");
    genSentences[0] = v_strdup(sentbuf2);
}

// Extra roots: their words are chosen together, then each tree is finished.
static void extra_roots() {
    // In this mode ROOT is never finished, so genSentences[0] stays null.
    make_all_choices();
    for (int i = 1; i < NROOTS; i++)
        fill_all_words(rootPtrs[i], preselect_barrier);
    getwords(preselect_barrier);
    for (int i = 1; i < NROOTS; i++)
        if (rootPtrs[i]) {
            finish(rootPtrs[i], i, tree_roots[i].message);
            genSentences[i] = v_strdup(sentbuf2);
        }
}

void interpret() {
    abortreq = 0; // an interrupt before the run does not end it
    // The run's preselection records start after the global ones, and clear_SE_PRE(0) releases
    // from global_barrier.
    preselect_barrier = global_barrier;
    clear_SE_PRE(0);
    if (const char *pre = getrule("PRESELECT")) {
        construct_preselect(pre, 0);
        make_all_choices();
        preselect_barrier = d_table_count;
    }
    progress("Expanding Root");
    v_printf(LOGCORE, "Generation results:");
    // ROOT is grown first because, with treestate 1, an extra root's ROOT child is a copy of this
    // tree.
    root = grow("ROOT", 0);
    int extra = 0;
    for (int i = 1; i < NROOTS; i++) {
        // Rows without a rule leave rootPtrs[i] null, and extra_roots skips them.
        if (getrule(tree_roots[i].name) == nullptr) continue;
        progress(tree_roots[i].message);
        rootPtrs[i] = grow(tree_roots[i].name, 1);
        transform(rootPtrs[i]);
        thread(rootPtrs[i]);
        extra = 1;
    }
    if (extra)
        extra_roots();
    else
        single_root();
    v_printf(LOGCORE, "  ******");
    dutransmit("$mh"); // the help line cleared
}

// ---- sentences out

void sentence_to_core(int n, int corefile) {
    // Row numbers are checked before use; an unmade sentence gives an error instead of a line.
    if (n < 0 || n >= NROOTS || genSentences[n] == nullptr) {
        char msg[48];
        snprintf(msg, sizeof msg, "sentence %i does not exist", n);
        diserr(msg);
        return;
    }
    v_printf(corefile, "%s", genSentences[n]);
}

// Only rows 1 to 20 are compared, and the lowest matching row wins. 0 means none matched, so the
// main sentence never counts as a match.
int nembo_comp() {
    for (int i = 1; i < NROOTS; i++)
        if (genSentences[i] && match_wild(genSentences[i], response, 0, 0)) return i;
    return 0;
}

void print_preselect_list() {
    for (pre_rule r = preselect_list; r; r = r->next) {
        char *tag = print_comp_attr(r->PST);
        v_printf(LOGCORE, "%s", tag ? tag : "");
        free(tag);
        // A word line is printed only for clauses whose node got a lookup record with a dictionary
        // entry.
        t_dict_lookup *l = r->node && r->RHS ? r->RHS->dictionary : nullptr;
        if (l && l->dictionary) v_printf(LOGCORE, "    %s", l->dictionary);
    }
}
