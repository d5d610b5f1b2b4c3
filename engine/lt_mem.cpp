// Lexical transformation rules in memory: slots, instances, patterns and the search stack.
#include "lt_mem.h"
#include <cstdlib>
#include <cstring>
#include "attr_list.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "misc.h"
#include "terminals.h"
#include "trees.h"

// Keeps the loaded lexical transformation rules and the state of one search run over them: the
// rule slots, the selected rule, the stack of search levels and the result buffer. Each pattern
// made by new_lsp carries a lookup record that its rule owns, and free_lt_rule releases it.
// lt_push and lt_pop add and drop search levels. Popping a level reopens the variables that level
// bound and clears the record chosen for its pattern.
LTRULE *ltruleheader[MAXLTRULES];
int lt_rule_num = -1;
t_stacknode *StackPtr = nullptr;
int InProgress = 0;
int numwords = 0;
int lt_pending = 0;
long lt_epoch = 0;
int lt_core = LOGCORE;
char lt_result[LTRESLEN];
int resptr = 0;
int resoverflow = 0;

void initialize_lt_rules() {
    for (LTRULE *&slot : ltruleheader)
        slot = nullptr;
    lt_rule_num = -1;
    StackPtr = nullptr;
    InProgress = lt_pending = 0;
    // Setting the count back to zero empties lt_delayed, so new instances are numbered from 0
    // again.
    lt_delayptr = 0;
}

void purge_lt_rules() {
    // The stack goes first because lt_pop writes into each level's pattern, which would already be
    // freed if the rules went first.
    lt_release_stack();
    for (LTRULE *&slot : ltruleheader) {
        free_lt_rule(slot);
        slot = nullptr;
    }
    lt_rule_num = -1;
    lt_delayptr = 0;
}

static void free_vars(lt_var_list *v) {
    while (v) {
        lt_var_list *next = v->next;
        free(v->name);
        free(v);
        v = next;
    }
}

void free_lt_rule(LTRULE *rule) {
    if (rule == nullptr) return;
    // The patterns are chained through right, and each lookup record is released before its node.
    for (treenode *n = rule->lsp1; n;) {
        treenode *next = n->right;
        if (n->dictionary) {
            release_lookup(n->dictionary);
            free(n->dictionary);
        }
        purge_node(n);
        n = next;
    }
    free_vars(rule->rule_vars);
    free(rule->rhs);
    free(rule);
}

treenode *new_lsp(const char *category) {
    treenode *n = makenode(category);
    t_dict_lookup *l = (t_dict_lookup *)calloc(1, sizeof(t_dict_lookup));
    if (n == nullptr || l == nullptr) {
        purge_node(n);
        free(l);
        return nullptr;
    }
    l->vf = -1;
    l->cls = v_strdup(category);
    n->dictionary = l;
    return n;
}

int new_lt_instance(int cls, int choice) {
    if (lt_delayptr < 0 || lt_delayptr >= MAXDELAY) return -1;
    // Any choice other than -1 marks the instance as fixed.
    lt_delayed[lt_delayptr] = {cls, choice, choice != -1};
    // On an empty table this returns 0 and leaves lt_delayptr at 1.
    return lt_delayptr++;
}

void lt_release(lt_var_list **vars) {
    while (*vars) {
        lt_var_list *next = (*vars)->next;
        int i = (*vars)->index;
        // Setting choice to -1 reopens the variable; the bindings of a search level have a null
        // name.
        if (i >= 0 && i < MAXDELAY) lt_delayed[i].choice = -1;
        free((*vars)->name);
        free(*vars);
        *vars = next;
    }
}

int lt_push(treenode *lsp) {
    t_stacknode *s = (t_stacknode *)calloc(1, sizeof(t_stacknode));
    if (s == nullptr) {
        v_err("   Unable to allocate memory", "", "");
        return 0;
    }
    s->lsp = lsp;
    s->term_ind = -1;
    const char *cls = lsp->dictionary && lsp->dictionary->cls ? lsp->dictionary->cls : "?";
    // A "?" pattern scans every category from 0, with term_ind tracking which one. A named
    // category scans only its own list, and that list is empty when its number is not below
    // dict_size.
    if (strcmp(cls, "?") == 0) {
        if (dict_size > 0) {
            s->term_ind = 0;
            s->DictionaryPtr = dictionary[0];
        }
    } else {
        int cat = lookup_terminal(cls);
        if (cat < 0) {
            v_err("Terminal class not recognized - ", cls, "");
            free(s);
            return 0;
        }
        s->DictionaryPtr = cat < dict_size ? dictionary[cat] : nullptr;
    }
    s->previous = StackPtr;
    StackPtr = s;
    return 1;
}

void lt_pop() {
    t_stacknode *s = StackPtr;
    if (s == nullptr) return;
    StackPtr = s->previous;
    lt_release(&s->fixedvars);
    // Clearing the record leaves the pattern without a chosen entry.
    if (s->lsp && s->lsp->dictionary) s->lsp->dictionary->dictionary = nullptr;
    free(s);
}

void lt_release_stack() {
    while (StackPtr)
        lt_pop();
    InProgress = lt_pending = 0;
}

treenode *lt_getlspptr(int lspnum) {
    LTRULE *rule =
        lt_rule_num > 0 && lt_rule_num < MAXLTRULES ? ltruleheader[lt_rule_num] : nullptr;
    if (rule == nullptr) {
        v_err("   Rule has not been selected yet ", "", "");
        return nullptr;
    }
    treenode *n = lspnum >= 1 ? rule->lsp1 : nullptr;
    // For lspnum 3 the loop follows right twice from lsp1. A number past the end of the chain
    // gives null.
    for (int i = 1; n && i < lspnum; i++)
        n = n->right;
    if (n == nullptr) v_err("      Bad LSP number", "", "");
    return n;
}
