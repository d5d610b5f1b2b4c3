// The depth-first search of a rule's patterns over the lexicon, one result per
// combination of entries, written as record lines into the corefile lt_core.
#include "lt_rule.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "attr_list.h"
#include "editor_seam.h"
#include "input_base.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "lt_mem.h"
#include "lt_misc.h"
#include "misc.h"
#include "morphology.h"
#include "syn_cf.h"
#include "trees.h"
#include "uninstall.h"

constexpr int B_LX = 1 << 11; // the installed bit of the lexical transformations
constexpr int RECORDLINE = 1; // the line kind of the results

void inittrans(int rule_number) {
    file_operation = "Init LT Rule";
    file_position[0] = 0;
    lt_release_stack();
    lt_rule_num = -1;
    char num[16];
    snprintf(num, sizeof num, "%d", rule_number);
    if (rule_number < 1 || rule_number >= MAXLTRULES)
        v_err("Rule number out of range: ", num, "");
    else if (ltruleheader[rule_number] == nullptr || !(installed & B_LX))
        v_err("Rule has not been loaded yet - ", num, "");
    else {
        lt_rule_num = rule_number;
        v_printf(LOGCORE, "LT rule selected: %d.", rule_number);
    }
    file_operation = "";
}

// Does the record fit the level's pattern? The variables its attributes bind become
// the level's bindings, whether or not it is accepted.
static int accept(t_stacknode *s, const LTRULE *rule, const char *rec) {
    t_dict_lookup *l = s->lsp->dictionary;
    for (lt_var_list *v = rule->rule_vars; v; v = v->next) // every variable not yet bound
        if (lt_delayed[v->index].choice == -1) lt_delayed[v->index].fixed = 0;
    MState = 1;
    int ok = match_attr(rec, l->attributes);
    MState = 0;
    for (lt_var_list *v = rule->rule_vars; v; v = v->next) {
        t_delay &d = lt_delayed[v->index];
        if (d.fixed || d.choice == -1) continue;
        lt_var_list *b = (lt_var_list *)calloc(1, sizeof(lt_var_list));
        if (b == nullptr) continue;
        d.fixed = 1;
        *b = {nullptr, v->index, s->fixedvars};
        s->fixedvars = b;
    }
    if (!ok) return 0;
    if (l->preferredchoice && !match_wild(l->preferredchoice, rec + 1, 0, '"')) return 0;
    return match_lsp(l->fields, rec);
}

// The next entry of the top level's category (or categories); 1 when one is found.
static int nextentry(const LTRULE *rule) {
    t_stacknode *s = StackPtr;
    while (true) {
        while (s->DictionaryPtr) {
            recnode *rn = s->DictionaryPtr;
            s->DictionaryPtr = rn->previous;
            lt_release(&s->fixedvars);
            if (accept(s, rule, rn->recordptr)) {
                s->lsp->dictionary->dictionary = rn->recordptr;
                return 1;
            }
        }
        lt_release(&s->fixedvars);
        if (s->term_ind < 0 || s->term_ind + 1 >= dict_size) break;
        s->term_ind++;
        s->DictionaryPtr = dictionary[s->term_ind];
    }
    s->term_ind = -1;
    s->lsp->dictionary->dictionary = nullptr;
    return 0;
}

// A level with no candidates left in its category nor categories left to scan.
static int usedup(const t_stacknode *s) {
    return s->DictionaryPtr == nullptr && (s->term_ind < 0 || s->term_ind + 1 >= dict_size);
}

static void droptops() {
    while (StackPtr && usedup(StackPtr))
        lt_pop();
}

// The result of the complete combination as a record line: 0 written, -1 after an
// error, 1 when the store has no room for it.
static int emit(const LTRULE *rule) {
    if (!lt_apply_rule(rule, rule->lsp1, 1)) return -1;
    if (resoverflow) {
        v_err("   Result of LT rule too long ", "", "");
        return -1;
    }
    store_tidy();
    int64_t room;
    unsigned char *text = store_freeend(&room);
    if (text == nullptr || room < resptr + 1) return 1;
    memcpy(text, lt_result, size_t(resptr) + 1);
    return v_line(lt_core, RECORDLINE) ? 0 : 1;
}

// Stop with the stack kept: the next run resumes here.
static void interrupted() {
    char msg[64];
    snprintf(msg, sizeof msg, "Abort -- %d words generated", numwords);
    progress(msg);
    InProgress = 1;
}

// Count a complete combination and write it; 0 when the run must stop.
static int complete(const LTRULE *rule) {
    if (!lt_pending && ++numwords % LTPROGRESS == 0) {
        char msg[48];
        snprintf(msg, sizeof msg, "%d words generated", numwords);
        progress(msg);
    }
    int r = emit(rule);
    lt_pending = r == 1;
    if (r < 0) lt_release_stack();
    if (r == 1) interrupted();
    if (r == 0) droptops();
    return r == 0;
}

// Search until the stack is empty, an interrupt or an error.
static void search(const LTRULE *rule) {
    if (lt_pending && !complete(rule)) return;
    while (StackPtr) {
        if (abortreq) {
            interrupted();
            return;
        }
        if (!nextentry(rule)) {
            lt_pop();
            droptops();
        } else if (StackPtr->lsp->right) {
            if (!lt_push(StackPtr->lsp->right)) {
                lt_release_stack();
                return;
            }
        } else if (!complete(rule)) {
            return;
        }
    }
    v_printf(LOGCORE, "Total Words Generated: %d.", numwords);
    dutransmit("$mh");
}

void exectrans() {
    file_operation = "Exec LT Rule";
    file_position[0] = 0;
    abortreq = 0;
    const LTRULE *rule =
        lt_rule_num > 0 && lt_rule_num < MAXLTRULES ? ltruleheader[lt_rule_num] : nullptr;
    if (rule == nullptr) {
        v_err("No Rule has been initialized", "", "");
    } else {
        if (InProgress && lt_epoch != lexicon_epoch) lt_release_stack(); // its entries are gone
        if (!InProgress) {
            lt_release_stack();
            numwords = 0;
            lt_epoch = lexicon_epoch;
            if (!lt_push(rule->lsp1)) lt_release_stack();
        }
        InProgress = 0;
        if (StackPtr || lt_pending) search(rule);
    }
    file_operation = "";
}
