// The syntax stacks: pushing, lookup, removal of the newest read, listings and the
// built-in transformations.
#include "syn_misc.h"
#include <cstdlib>
#include <cstring>
#include "misc.h"
#include "pending.h"
#include "syn_tran.h"

// add_built_in walks this table until the row whose name is null.
const builtin_row builtIn[2] = {
    {"FLATTEN", 10, flatten},
    {nullptr, 0, nullptr},
};

// A rule record counts as a barrier only when it carries the BARRIER name and has no text.
static int isbarrier(const syn_rule *r) {
    return r->rules == nullptr && strcmp(r->name, BARRIER) == 0;
}

static int isbarrier(const transformation *t) {
    return t->first == nullptr && t->functionPtr == nullptr && strcmp(t->name, BARRIER) == 0;
}

int push_rule(const char *name, const char *text) {
    syn_rule *r = (syn_rule *)malloc(sizeof(syn_rule));
    char *n = r ? v_strdup(name) : nullptr;
    if (n == nullptr) {
        free(r);
        return 0;
    }
    *r = {n, text ? v_strdup(text) : nullptr, syntax_stack};
    // When the text copy yields null, the rule is still pushed with no text, and getrule returns
    // null for it.
    if (text && r->rules == nullptr)
        v_printf(LOGCORE, "* WARNING *  %s %s", "Rule ignored: ", name);
    syntax_stack = r;
    return 1;
}

// A transformation record on top of trans_stack.
static transformation *push_trans(const char *name, int priority, void (*fn)(treenode *)) {
    transformation *t = (transformation *)calloc(1, sizeof(transformation));
    char *n = t ? v_strdup(name) : nullptr;
    if (n == nullptr) {
        free(t);
        return nullptr;
    }
    *t = {n, priority, nullptr, fn, trans_stack};
    trans_stack = t;
    return t;
}

// Marks the start of one read on both stacks; dump_syntax later removes records down to these
// marks.
int push_barriers() { return push_rule(BARRIER, nullptr) && push_trans(BARRIER, 5, nullptr); }

// The search runs from the newest record, so a rule from a later read hides an older one of the
// same name; barriers are passed over, not stopped at.
const char *getrule(const char *name) {
    for (syn_rule *r = syntax_stack; r; r = r->next)
        if (!isbarrier(r) && strcmp(r->name, name) == 0) return r->rules;
    return nullptr;
}

static void free_trans(transformation *t) {
    while (t->first) {
        sub_trans *next = t->first->next;
        free(t->first->guard);
        free(t->first->rule);
        free(t->first);
        t->first = next;
    }
    free(t->name);
    free(t);
}

void dump_syntax() {
    // Find the newest barrier; without one, nothing on this stack is removed.
    syn_rule *r = syntax_stack;
    while (r && !isbarrier(r))
        r = r->next;
    if (r)
        while (syntax_stack) {
            syn_rule *gone = syntax_stack;
            syntax_stack = gone->next;
            int last = gone == r;
            free(gone->name);
            free(gone->rules);
            free(gone);
            if (last) break;
        }
    // The transformation stack gets the same treatment, with its own barrier found separately.
    transformation *t = trans_stack;
    while (t && !isbarrier(t))
        t = t->next;
    if (t)
        while (trans_stack) {
            transformation *gone = trans_stack;
            trans_stack = gone->next;
            free_trans(gone);
            if (gone == t) break;
        }
}

void print_cf() {
    for (syn_rule *r = syntax_stack; r; r = r->next) {
        v_printf(LOGCORE, "%s", r->name);
        // Barriers print only their name, which shows where each read began.
        if (!isbarrier(r)) v_printf(LOGCORE, " rule: %s: ", r->rules ? r->rules : "");
    }
}

void print_transf() {
    for (transformation *t = trans_stack; t; t = t->next) {
        v_printf(LOGCORE, "%s", t->name);
        // Built-ins have a function and no sub-rules, so only read transformations show a first
        // right-hand side.
        if (!isbarrier(t) && t->functionPtr == nullptr && t->first && t->first->rule)
            v_printf(LOGCORE, " first RHS: %s", t->first->rule);
    }
}

// The built-ins go below every barrier: at the bottom of trans_stack.
void add_built_in() {
    // gInMemory keeps the built-ins from being appended twice.
    if (gInMemory) return;
    // end ends up at the null next field of the oldest record, so the built-ins go beneath
    // everything already pushed.
    transformation **end = &trans_stack;
    while (*end)
        end = &(*end)->next;
    for (const builtin_row *b = builtIn; b->name; b++) {
        // push_trans links onto trans_stack, so emptying it for the call gives the new record a
        // null next; restoring it leaves the stack as it was until the record is appended at end.
        transformation *saved = trans_stack;
        trans_stack = nullptr;
        transformation *t = push_trans(b->name, b->priority, b->fn);
        trans_stack = saved;
        if (t == nullptr) return;
        *end = t;
        end = &t->next;
    }
    gInMemory = 1;
}

void remove_built_in() {
    // Every record with a function pointer is unlinked wherever it sits, by rewriting the pointer
    // that reached it.
    for (transformation **p = &trans_stack; *p;) {
        if ((*p)->functionPtr) {
            transformation *gone = *p;
            *p = gone->next;
            free_trans(gone);
        } else {
            p = &(*p)->next;
        }
    }
    gInMemory = 0;
}

const unsigned char *syn_skip_patterns(const unsigned char *p) {
    // Quoted words are skipped whole, so an RC_ENDPAT byte inside quotes does not end the
    // patterns; an unclosed quote returns at the NUL.
    while (*p && *p != RC_ENDPAT) {
        if (*p == '"') {
            for (p++; *p && *p != '"'; p++) {
            }
            if (*p == 0) return p;
        }
        p++;
    }
    return *p ? p + 1 : p;
}

// Bytes that carry one following byte as their operand.
static int hasoperand(unsigned char c) {
    return c == '(' || c == '@' || c == RC_VAR || c == 5 || c == 6 || c == 16;
}

const unsigned char *syn_next_unit(const unsigned char *p) {
    if (*p == 0) return p;
    if (*p == '"') {
        for (p++; *p && *p != '"'; p++) {
        }
        return *p ? p + 1 : p;
    }
    // A restriction is '/', its field byte and '='; its patterns follow, up to RC_ENDPAT.
    if (*p == '/' && p[1] && p[2] == '=') return syn_skip_patterns(p + 3);
    if (*p == '!' && p[1] >= 1 && p[1] <= MAXGUARD) return p + 2;
    // An operand that is the NUL is not stepped over.
    if (hasoperand(*p)) return p[1] ? p + 2 : p + 1;
    return p + 1;
}

// From inside a group (p past its count byte): the next '|' or ')' of this level.
static const unsigned char *levelmark(const unsigned char *p) {
    // Nested groups are jumped whole, so their '|' and ')' are not taken for this level's.
    while (*p && *p != '|' && *p != ')')
        p = *p == '(' ? syn_skip_group(p) : syn_next_unit(p);
    return p;
}

// Example: for k = 1 over '(' count '|' A '|' B ')', the step past the '|' reaches A, levelmark
// stops at the second '|', and the step past it gives B.
const unsigned char *syn_alternative(const unsigned char *p, int k) {
    p = syn_next_unit(p); // '(' and its count
    if (*p != '|') return p;
    p++;
    for (int i = 0; i < k; i++) {
        p = levelmark(p);
        // Reaching ')' or the NUL first means the group has fewer than k+1 alternatives, and that
        // position is returned.
        if (*p != '|') return p;
        p++;
    }
    return p;
}

const unsigned char *syn_skip_group(const unsigned char *p) {
    p = syn_next_unit(p);
    // Each '|' starts an alternative that is scanned to its end; the loop stops at this level's
    // ')' or at a NUL.
    while (*p == '|')
        p = levelmark(p + 1);
    return *p == ')' ? p + 1 : p;
}
