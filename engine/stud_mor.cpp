// Morphological-error data, variants and their comparison with a response word.
#include "stud_mor.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "attr_data.h"
#include "attr_fns.h"
#include "attr_list.h"
#include "editor_seam.h"
#include "input_base.h"
#include "misc.h"
#include "morphology.h"
#include "terminals.h"
#include "trees.h"
#include "stud_err.h"
#include "syn_builtIn.h"

// One row per category number, holding its (type, value) pairs laid flat as row[2k], row[2k+1] and
// ending at the first type 0. A value of -1 stands for every value of the type, and the two spare
// ints hold the terminator when all 39 pairs are used.
int mrdata[MRROWS][2 * MRPAIRS + 2];
// For category g, [g][0][0] counts its type slots; slot s, from 1 to MRSLOTS, keeps its value
// count in [g][s][0] and the delay records of those values in [g][s][1..count].
int mrmod[MRROWS][MRSLOTS + 1][MRVALUES + 1];
// The value chosen in each slot for the combination being built, 1-based into that slot's values;
// 0 leaves the leaf's own value of that type alone.
int comb[MRSLOTS + 1];

static const char *const fullmsg = "Maximum allowable types/values for a terminal";

// A row whose first type is 0 counts as empty, so zeroing empties every category.
void clear_mrdata() { memset(mrdata, 0, sizeof mrdata); }

// ---- the file

// Sort the n pairs, drop repeats and values under an all-values pair, terminate.
namespace {
struct mrpair {
    int type, value;
};
} // namespace

static void store_row(int cat, mrpair *pairs, int n) {
    // Sorting puts equal types together and, since -1 sorts first, places an all-values pair ahead
    // of that type's single values, which the test below then drops; e.g. (3,2), (3,-1), (3,2)
    // keeps only (3,-1).
    std::sort(pairs, pairs + n, [](const mrpair &a, const mrpair &b) {
        return a.type != b.type ? a.type < b.type : a.value < b.value;
    });
    int *row = mrdata[cat], k = 0;
    for (int i = 0; i < n; i++) {
        if (k > 0 && row[2 * k - 2] == pairs[i].type &&
            (row[2 * k - 1] == pairs[i].value || row[2 * k - 1] == -1))
            continue;
        row[2 * k] = pairs[i].type;
        row[2 * k + 1] = pairs[i].value;
        k++;
    }
    // At most MRPAIRS pairs are kept, so the terminator pair always lands inside the row; pairs
    // left from an earlier row of the same category lie after it and are ignored.
    row[2 * k] = row[2 * k + 1] = 0;
}

void merror_readtables(const char *filename) {
    file_operation = "morph error input";
    file_position[0] = 0;
    v_stat = 0;
    mrpair pairs[MRPAIRS];
    int cat = -1, n = 0;
    if (openfile(filename, 0)) {
        // A category's group runs from its name to ')', and only ')' stores it; tokens other than
        // identifiers and ')' are passed over, and a group still open at the end of the file is
        // not stored.
        for (int t = v_peep(); t != T_EOF; v_next(), t = v_peep()) {
            if (t == ')') {
                if (cat >= 0) store_row(cat, pairs, n);
                cat = -1;
                n = 0;
            } else if (t != T_IDENT) {
                continue;
            } else if (cat < 0) {
                // The category name becomes the position that the error messages of its group
                // report.
                bcopy_str(file_position, identbuf, FPOSLEN);
                cat = lookup_terminal(identbuf);
                if (cat < 0 || cat >= MRROWS) {
                    v_err("Terminal not in terminal list", identbuf, "");
                    cat = -1;
                }
            } else if (!lookup_attr(identbuf)) {
                v_err("Attribute not in attribute list", identbuf, "");
            } else if (n >= MRPAIRS) {
                v_err(fullmsg, identbuf, "");
            } else {
                // The type and value come from att_class and att_value, as left by the lookup that
                // just succeeded.
                pairs[n].type = att_class;
                pairs[n].value = att_value;
                n++;
            }
        }
    }
    closeall();
    int cats = 0;
    // Categories are counted by a nonzero first type, so a row left from an earlier read is
    // counted unless clear_mrdata ran.
    for (const int *row : mrdata)
        cats += row[0] != 0;
    snprintf(read_what, SUMMARYLEN, "%d word categor%s", cats, cats == 1 ? "y" : "ies");
    file_operation = "";
    file_position[0] = 0;
}

// ---- the modification table

// Add instance (type, value) to slot s of category g; 0 when the delay table is full.
static int add_value(int g, int s, int type, int value, int *warned) {
    // k is the slot's value count itself. A full slot warns once per category through the flag
    // shared with build_category and drops the value, yet returns 1 so the build goes on.
    int &k = mrmod[g][s][0];
    if (k >= MRVALUES) {
        if (!*warned) v_err(fullmsg, terminal_table[g], "");
        *warned = 1;
        return 1;
    }
    // Only a delay table within one record of MAXDELAY stops the build.
    if (delayptr >= MAXDELAY - 1) return 0;
    mrmod[g][s][++k] = new_delay(type, value, 1);
    return 1;
}

// The slots of category g from its row; 0 when the delay table filled up.
static int build_category(int g) {
    int warned = 0, slots = 0, lasttype = 0;
    const int *row = mrdata[g];
    // Because store_row sorted the row, each type's pairs are adjacent and open exactly one slot;
    // a type past MRSLOTS pushes slots beyond it, so every later pair is skipped.
    for (int p = 0; p < MRPAIRS && row[2 * p] != 0; p++) {
        int type = row[2 * p], value = row[2 * p + 1];
        if (type != lasttype) {
            lasttype = type;
            if (slots >= MRSLOTS) {
                if (!warned) v_err(fullmsg, terminal_table[g], "");
                warned = 1;
                slots = MRSLOTS + 1; // later types are dropped too
                continue;
            }
            slots++;
        }
        if (slots > MRSLOTS) continue;
        // This is written on each kept pair, so the count holds its final value once the row is
        // done, although slots open one by one.
        mrmod[g][0][0] = slots;
        // An all-values pair expands to values 1 through the type's entries - 1, e.g. 1, 2, 3, 4
        // for a type of 5 entries; an out-of-range type gives last 0 and adds nothing.
        int last = value >= 0                       ? value
                   : type > 0 && type < total_types ? attr_table[type].entries - 1
                                                    : 0;
        for (int v = value >= 0 ? value : 1; v <= last; v++)
            if (!add_value(g, slots, type, v, &warned)) return 0;
    }
    return 1;
}

int mrmodify() {
    // The records of this build are those from mark on. Categories after a failed one keep the
    // zeroed state, with no slots.
    int mark = delayptr;
    memset(mrmod, 0, sizeof mrmod);
    for (int g = 0; g < MRROWS && g < terminal_count; g++)
        if (!build_category(g)) {
            v_printf(LOGCORE, "Delay table exceeded");
            break;
        }
    return mark;
}

void mrrelease(int mark) {
    // A mark beyond the current top, as from a second release, leaves delayptr alone.
    if (mark >= 0 && mark <= delayptr) delayptr = mark;
}

// ---- variants

static void free_variants(treenode *leaf) {
    while (leaf->mvar) {
        morphvar *next = leaf->mvar->next;
        free(leaf->mvar->variant);
        free(leaf->mvar);
        leaf->mvar = next;
    }
}

void release_variants(treenode *rootnode) {
    for (treenode *l = first_leaf(rootnode); l; l = l->right)
        free_variants(l);
}

// Counters advanced like an odometer, slot n fastest; 0 when slot 1 overflowed.
static int advance(int g, int n) {
    // Starting from all zeros with slot counts 2 and 1, the calls yield (0,1), (1,0), (1,1),
    // (2,0), (2,1) and then 0. That is every combination but the all-zero one, which is the leaf
    // unchanged.
    for (int t = n; t >= 1; t--) {
        if (++comb[t] <= mrmod[g][t][0]) return 1;
        comb[t] = 0;
    }
    return 0;
}

// The word of the leaf inflected with the current combination.
static morphvar *one_variant(treenode *tr, int g, int n) {
    morphvar *v = (morphvar *)calloc(1, sizeof(morphvar));
    treenode *c = copy_node(tr);
    if (v == nullptr || c == nullptr) {
        free(v);
        purge_node(c);
        return nullptr;
    }
    // The copy borrows the leaf's neighbour links while the passes run; they are cleared again
    // before purge_node.
    c->left = tr->left;
    c->right = tr->right;
    for (int t = 1; t <= n; t++) {
        if (comb[t] == 0) continue;
        int inst = mrmod[g][t][comb[t]];
        // attrcomb[0] counts the chosen instances that follow it.
        v->attrcomb[++v->attrcomb[0]] = inst;
        // An attribute of the same type has its value replaced; otherwise the instance is added.
        comp_attr same = find_type_in_attr(inst, c->attributes);
        if (same) {
            same->index = inst;
        } else {
            comp_attr one = create_comp_attr();
            add_comp_attr(&one, inst);
            add_attr_to_list(&c->attributes, one);
        }
    }
    free(c->morphed_word);
    // The passes start from an empty word, so the variant is the result of passes 5 and 6 alone.
    c->morphed_word = v_strdup("");
    morph_word(c, 5);
    morph_word(c, 6);
    v->variant = v_strdup(c->morphed_word ? c->morphed_word : "");
    c->left = c->right = nullptr;
    purge_node(c);
    return v;
}

void make_variants(treenode *tr) {
    // This needs mrmod built by mrmodify; a category without slots leaves the leaf with no
    // variants.
    free_variants(tr);
    int g = lookup_terminal(tr->name);
    if (g < 0 || g >= MRROWS) return;
    int n = mrmod[g][0][0], made = 0;
    if (n < 1) return;
    for (int &c : comb)
        c = 0;
    // Each variant is pushed on the front, so the list runs from the last combination to the
    // first. A failed allocation ends the list quietly, keeping the variants made so far.
    while (advance(g, n)) {
        // made counts the variants already made, so at most MAXVARIANTS are kept.
        if (made++ >= MAXVARIANTS) {
            v_printf(LOGCORE, "Too many variants of %s: the first %d kept", tr->name, MAXVARIANTS);
            return;
        }
        morphvar *v = one_variant(tr, g, n);
        if (v == nullptr) return;
        v->next = tr->mvar;
        tr->mvar = v;
    }
}

void all_variants(treenode *rootnode) {
    for (treenode *l = first_leaf(rootnode); l; l = l->right)
        make_variants(l);
}

// ---- comparison

static int delay_type(int i) { return i >= 0 && i < MAXDELAY ? delayed[i].cls : 0; }
// As in delay_type, an out-of-range index reads as a neutral result: type 0 and value -1.
static int delay_value(int i) { return i >= 0 && i < MAXDELAY ? delayed[i].choice : -1; }

// Is every (type, value) of a's left side in b's?
static int contains(const difference *b, const difference *a) {
    // Instances are compared by type and value, not by record index, so equal values from
    // different delay records count as the same.
    for (int i = 0; i < a->ltind; i++) {
        int found = 0;
        for (int k = 0; k < b->ltind && !found; k++)
            found = delay_type(b->left[k]) == delay_type(a->left[i]) &&
                    delay_value(b->left[k]) == delay_value(a->left[i]);
        if (!found) return 0;
    }
    return 1;
}

// The difference of variant v from the leaf.
static difference *make_difference(const morphvar *v, treenode *leaf) {
    difference *d = (difference *)calloc(1, sizeof(difference));
    if (d == nullptr) return nullptr;
    for (int k = 1; k <= v->attrcomb[0] && k <= MRSLOTS; k++) {
        int inst = v->attrcomb[k];
        comp_attr own = find_type_in_attr(inst, leaf->attributes);
        // A chosen value the leaf already has is no difference. A type the leaf lacks adds to the
        // left side only, so the two sides can differ in length.
        if (own && delay_value(own->index) == delay_value(inst)) continue;
        d->left[d->ltind++] = inst;
        if (own) d->right[d->rtind++] = own->index;
    }
    return d;
}

// Merge d into the minimal set at *kept.
static void merge_difference(difference **kept, difference *d) {
    // d is dropped when some kept difference is a subset of it; otherwise every kept superset of d
    // goes. E.g. with {num pl} kept, {num pl, case gen} is dropped. An empty difference, from a
    // variant whose values all equal the leaf's, removes every other.
    for (difference *k = *kept; k; k = k->nextdiff)
        if (contains(d, k)) {
            free(d);
            return;
        }
    for (difference **k = kept; *k;) {
        if (contains(*k, d)) {
            difference *gone = *k;
            *k = gone->nextdiff;
            free(gone);
        } else {
            k = &(*k)->nextdiff;
        }
    }
    d->nextdiff = *kept;
    *kept = d;
}

// The attribute-list text of the instances.
static char *instances_text(const int *inst, int n) {
    attr_list list = create_attr_list();
    for (int i = 0; i < n; i++) {
        comp_attr one = create_comp_attr();
        add_comp_attr(&one, inst[i]);
        add_attr_to_list(&list, one);
    }
    char *s = print_attr_list(list);
    purge_attr_list(&list);
    return s;
}

int compare_var(const char *stud_res, treenode *leaf, char **diffsout) {
    difference *kept = nullptr;
    int matched = 0;
    for (morphvar *v = leaf->mvar; v; v = v->next) {
        if (!same_word(v->variant, stud_res)) continue;
        matched = 1;
        if (difference *d = make_difference(v, leaf)) merge_difference(&kept, d);
    }
    int slot = 0;
    // Each kept difference becomes "leaf's values/variant's values" in the next slot, replacing
    // what the slot held. Beyond MAXDIFFS, or with no diffsout, differences are only freed, and
    // slots past the last one stay as they were.
    while (kept) {
        difference *next = kept->nextdiff;
        if (slot < MAXDIFFS && diffsout) {
            char *r = instances_text(kept->right, kept->rtind);
            char *l = instances_text(kept->left, kept->ltind);
            char buf[2 * PRINTLEN + 2];
            snprintf(buf, sizeof buf, "%s/%s", r ? r : "", l ? l : "");
            free(r);
            free(l);
            free(diffsout[slot]);
            diffsout[slot++] = v_strdup(buf);
        }
        free(kept);
        kept = next;
    }
    return matched;
}

// ---- the listing

// The variants of every leaf of one tree that has a word form.
static void list_tree(treenode *tree) {
    // Variants exist only for this listing and are released after it; mrmod must already be built.
    all_variants(tree);
    for (treenode *l = first_leaf(tree); l; l = l->right) {
        // Leaves without a word form are skipped.
        if (l->morphed_word == nullptr || *l->morphed_word == 0) continue;
        v_printf(LOGCORE, "%s", "");
        v_printf(LOGCORE, "ORIGINAL WORD: %s", l->morphed_word);
        v_printf(LOGCORE, "%s", "");
        v_printf(LOGCORE, "Morphological variations:     Attribute list:");
        for (morphvar *v = l->mvar; v; v = v->next) {
            char *a = instances_text(v->attrcomb + 1, v->attrcomb[0]);
            // One line is printed per variant: its attribute list, then the word.
            v_printf(LOGCORE, "%s;%s", a ? a : "", v->variant ? v->variant : "");
            free(a);
        }
        v_printf(LOGCORE, "%s", "");
    }
    release_variants(tree);
}

// The ROOT tree of a single-root run; after a run with extra roots, whose ROOT tree
// only lent its copies and has no words, the trees of the root set in root order.
void generate_enumerations() {
    if (root == nullptr) {
        diserr("Error: ROOT tree does not exist");
        return;
    }
    progress("Beginning enumerations");
    // The modification table and its delay records last for the listing only.
    int mark = mrmodify();
    if (genSentences[0]) {
        list_tree(root);
    } else {
        if (!rootsetinit) err_set_rootset_default();
        // Index 0 of the root set is never listed.
        for (int j = 1; j < ERRROOTS; j++)
            if (rootset[j] && rootPtrs[j]) list_tree(rootPtrs[j]);
    }
    mrrelease(mark);
    dutransmit("$mh");
}
