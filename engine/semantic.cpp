// Semantic expressions: the reader of semantic transformations, the top-level form of
// an expression, the choice of a transformation and the clauses its prototypes make.
#include "semantic.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "attr_data.h"
#include "attr_fns.h"
#include "attr_list.h"
#include "input_base.h"
#include "misc.h"

sem_trans *sem_trans_list = nullptr;
char sem_buf[SEMBUFLEN];
char prot_buf[SEMBUFLEN];
int depthStack = 0;
char semexpr[SEMEXPRLEN];

constexpr size_t SHOWNLEN = 100; // characters of an over-long text an error line shows

static int nesting;   // reanalyses open in the current operation
static int sem_abort; // a problem line was written: the operation ends

// ---- bounded text

// A text being built in a fixed buffer; what does not fit is dropped and remembered.
struct textbuf {
    char *p;
    int cap, n = 0, cut = 0;
    textbuf(char *buf, int size) : p(buf), cap(size) { p[0] = 0; }
    void add(char c) {
        if (c == 0) return;
        if (n >= cap - 1) {
            cut = 1;
            return;
        }
        p[n++] = c;
        p[n] = 0;
    }
    void add(const char *s, size_t len) {
        for (size_t i = 0; i < len && s[i]; i++)
            add(s[i]);
    }
    void add(const char *s) { add(s, strlen(s)); }
};

// The decimal number at *pp, saturating; *pp moves past its digits.
static int number(const char **pp) {
    int n = satatoi(*pp);
    while (**pp >= '0' && **pp <= '9')
        (*pp)++;
    return n;
}

// Field n (from 1) of a text of fields each ended by '|': its start and length; an
// absent field is empty.
static const char *field(const char *text, int n, size_t *len) {
    const char *p = text;
    for (int i = 1; i < n && *p; i++) {
        p += strcspn(p, "|");
        if (*p) p++;
    }
    *len = n >= 1 ? strcspn(p, "|") : 0;
    return p;
}

// ---- the list of transformations

void clear_sem_trans() {
    while (sem_trans_list) {
        sem_trans *t = sem_trans_list;
        sem_trans_list = t->next;
        while (t->first) {
            sem_prot *p = t->first;
            t->first = p->next;
            free(p->prototype);
            free(p);
        }
        free(t->name);
        free(t);
    }
}

static void add_prot(sem_trans *t, int reanalyse, const char *text) {
    sem_prot *p = (sem_prot *)malloc(sizeof(sem_prot));
    if (p == nullptr) return;
    *p = {reanalyse, v_strdup(text), nullptr};
    if (t->last)
        t->last->next = p;
    else
        t->first = p;
    t->last = p;
}

// ---- reading

// The text of a token inside a shape or prototype: an identifier's, a keyword's
// first spelling, or the character itself.
static void addtoken(textbuf &b, int t) {
    if (t == T_IDENT) {
        b.add(identbuf);
        return;
    }
    for (int i = 0; tokentable[i].tokenword[0]; i++)
        if (tokentable[i].token == t && t != T_PERCENT) {
            b.add(tokentable[i].tokenword);
            return;
        }
    b.add(char(t));
}

// Skip the tokens of a bad entry up to and including the next "%".
static void skip_entry() {
    while (v_peep() != T_EOF && v_peep() != T_PERCENT)
        v_next();
    if (v_peep() == T_PERCENT) v_next();
}

// The "... is too long" error for the text of a shape or prototype, shown cut short.
static void toolong(const char *what, const char *text) {
    char shown[SHOWNLEN + 4];
    bcopy_str(shown, text, SHOWNLEN + 1);
    if (strlen(text) > SHOWNLEN) strcat(shown, "...");
    v_err(what, shown, " is too long");
    v_stat = 1;
}

static void unexpected(const char *what) {
    v_err("Encountered ", tok2str(v_peep()), what);
    v_stat = 1;
}

// The shape, up to ":" (not consumed), into sem_buf; 0 after an error line. A "%" ends
// a shape that has no ":".
static int read_shape() {
    textbuf b(sem_buf, SEMBUFLEN);
    for (int t = v_peep(); t != ':' && t != T_PERCENT && t != T_EOF; t = v_peep()) {
        addtoken(b, t);
        v_next();
    }
    if (b.cut) {
        toolong("Semantic Transformation name ", sem_buf);
        return 0;
    }
    if (v_peep() != ':') {
        unexpected(" instead of preselection prototype.");
        return 0;
    }
    return 1;
}

// One prototype, up to "," or "%" outside brackets (not consumed), into prot_buf;
// 0 after an error line.
static int read_prototype() {
    textbuf b(prot_buf, SEMBUFLEN);
    int depth = 0;
    for (int t = v_peep(); t != T_EOF && t != T_PERCENT && (t != ',' || depth > 0); t = v_peep()) {
        depth += t == '[' ? 1 : t == ']' && depth > 0 ? -1 : 0;
        addtoken(b, t);
        v_next();
    }
    if (b.cut) {
        toolong("Semantic Transformation prototype ", prot_buf);
        return 0;
    }
    return 1;
}

static int protostart(int t) { return t == T_IDENT || t == '#' || t == '@'; }

// The prototypes after ":" into t; 0 when one was bad (the entry ends there).
static int read_prototypes(sem_trans *t) {
    for (;;) {
        int reanalyse = v_peep() == '&';
        if (reanalyse) v_next();
        if (!protostart(v_peep())) {
            unexpected(" instead of preselection prototype.");
            return 0;
        }
        if (!read_prototype()) return 0;
        add_prot(t, reanalyse, prot_buf);
        if (v_peep() != ',') return 1;
        v_next();
    }
}

// One entry: ["$"] shape ":" prototype {"," prototype} "%".
static void read_entry() {
    int form = 1;
    if (v_peep() == '$') {
        form = 2;
        v_next();
    }
    if (v_peep() != T_IDENT) {
        unexpected(" instead of semantic transformation.");
        skip_entry();
        return;
    }
    if (!read_shape()) {
        skip_entry();
        return;
    }
    v_next(); // ':'
    if (!protostart(v_peep()) && v_peep() != '&') {
        unexpected(" instead of preselection prototype.");
        skip_entry();
        return;
    }
    sem_trans *t = (sem_trans *)malloc(sizeof(sem_trans));
    if (t == nullptr) return skip_entry();
    *t = {form, v_strdup(sem_buf), nullptr, nullptr, sem_trans_list};
    sem_trans_list = t;
    if (read_prototypes(t)) {
        v_next(); // the "%"
        return;
    }
    skip_entry();
    if (t->first == nullptr) { // nothing read: the entry is dropped
        sem_trans_list = t->next;
        free(t->name);
        free(t);
    }
}

void read_sem_trans(const char *file) {
    file_operation = "Semantic Transformation Input";
    file_position[0] = 0;
    v_stat = 0;
    clear_sem_trans();
    if (openfile(file, 0))
        while (v_peep() != T_EOF)
            read_entry();
    closeall();
    file_operation = "";
}

// ---- the top-level form

// Drop spaces and ')', turn '(' and ',' into '.', keep bracketed parts as they are.
static void flatten_expr(char *s) {
    char *out = s;
    int inside = 0;
    for (const char *p = s; *p; p++) {
        char c = *p;
        if (inside) {
            *out++ = c;
            inside = c != ']';
        } else if (c == '[') {
            *out++ = c;
            inside = 1;
        } else if (c == '(' || c == ',') {
            *out++ = '.';
        } else if (c != ' ' && c != ')') {
            *out++ = c;
        }
    }
    *out = 0;
}

// The end of the unit (word and bracketed parts) at p: the next '.' outside brackets.
static const char *unit_end(const char *p) {
    int inside = 0;
    for (; *p && (inside || *p != '.'); p++)
        inside = inside ? *p != ']' : *p == '[';
    return p;
}

// The valence of the word of the unit at p..e (up to its '['): 0 for the placeholder
// "0", -1 when the word is no attribute value.
static int64_t valence_of(const char *p, const char *e) {
    char word[IDENTLEN + 1];
    size_t n = strcspn(p, "[");
    if (n > size_t(e - p)) n = size_t(e - p);
    if (n == 1 && *p == '0') return 0;
    if (n == 0 || n > IDENTLEN) return -1;
    memcpy(word, p, n);
    word[n] = 0;
    if (!lookup_attr(word) || att_value < 1 || att_class < 1 || att_class >= total_types ||
        att_value >= attr_table[att_class].entries)
        return -1;
    return attr_table[att_class].valence[att_value];
}

// Copy the units of one argument at *pp (a word and, recursively, as many further
// arguments as its valence) into b, joined by '.'; 0 when a word is unknown or missing.
static int argument(const char **pp, textbuf &b) {
    int64_t pending = 1;
    const char *p = *pp;
    for (int first = 1; pending > 0; first = 0) {
        if (*p == 0) return 0;
        const char *e = unit_end(p);
        int64_t v = valence_of(p, e);
        if (v < 0) return 0;
        if (!first) b.add('.');
        b.add(p, size_t(e - p));
        pending += v - 1;
        p = *e ? e + 1 : e;
    }
    *pp = p;
    return 1;
}

int top_level(sem_expr *expr) {
    flatten_expr(expr->original);
    const char *p = expr->original;
    size_t size = strlen(p) + 2;
    free(expr->top_level_orig);
    expr->top_level_orig = (char *)malloc(size);
    if (expr->top_level_orig == nullptr) return 0;
    textbuf b(expr->top_level_orig, int(size));
    const char *e = unit_end(p);
    int64_t v = valence_of(p, e);
    int ok = v >= 0;
    if (ok) {
        b.add(p, size_t(e - p));
        b.add('|');
        p = *e ? e + 1 : e;
    }
    for (int64_t i = 0; ok && i < v; i++) {
        ok = argument(&p, b);
        b.add('|');
    }
    if (!ok) v_err("Attribute not recognized or invalid valence", "", "");
    return ok;
}

// ---- matching

// Dots outside brackets.
static int dots(const char *p) {
    int n = 0;
    for (p = unit_end(p); *p; p = unit_end(p + 1))
        n++;
    return n;
}

// The word text..text+len read as a compound with new instances; null when unknown or
// when it holds more than names and dots.
static comp_attr compound_of(const char *text, size_t len) {
    char buf[SEMBUFLEN];
    textbuf b(buf, SEMBUFLEN);
    b.add(text, len);
    for (const char *p = buf; *p; p++)
        if (!isidentch((unsigned char)*p) && *p != '.') return nullptr;
    text_to_comp_struct((const unsigned char *)buf, 0);
    comp_attr c = comp_attr_register;
    comp_attr_register = nullptr;
    return c;
}

// Do the shape's word and the expression's word (each up to '.', '[' or the end)
// match? "0" matches anything; unknown words match nothing.
static int word_match(const char *s, size_t slen, const char *x, size_t xlen) {
    if ((slen == 1 && *s == '0') || (xlen == 1 && *x == '0')) return 1;
    comp_attr a = compound_of(s, slen), b = compound_of(x, xlen);
    int same = a && b && compare_comp_attr(a, b);
    purge_comp_attr(&a);
    purge_comp_attr(&b);
    return same;
}

static size_t wordlen(const char *p) { return strcspn(p, ".["); }

static int form1_match(const char *shape, const char *flat) {
    if (dots(shape) != dots(flat)) return 0;
    for (const char *s = shape, *x = flat;;) {
        if (!word_match(s, wordlen(s), x, wordlen(x))) return 0;
        s = unit_end(s);
        x = unit_end(x);
        if (*s == 0 || *x == 0) return 1;
        s++;
        x++;
    }
}

// The instances the comparisons make are given back: the delay table is as before.
sem_trans *sem_match(sem_expr *expr) {
    int saved = delayptr;
    t_delay last = delayed[MAXDELAY - 1];
    sem_trans *found = nullptr;
    for (sem_trans *t = sem_trans_list; t && !found; t = t->next) {
        const char *shape = t->name ? t->name : "";
        if (t->form == 1)
            found = form1_match(shape, expr->original) ? t : nullptr;
        else
            found = word_match(shape, strcspn(shape, "["), expr->top_level_orig,
                               strcspn(expr->top_level_orig, "|["))
                        ? t
                        : nullptr;
        delayptr = saved;
    }
    delayed[MAXDELAY - 1] = last;
    return found;
}

// ---- clauses

static void problem() {
    v_printf(SEMCORE, "There was a problem processing the semantic expression");
    sem_abort = 1;
}

// The list of a ':' part at *pp (after its '['), up to ']', into b.
static void clause_list(const char **pp, const char *fields, textbuf &b) {
    const char *p = *pp;
    while (*p && *p != ']') {
        if (*p == '#') {
            p++;
            size_t len;
            const char *f = field(fields, number(&p), &len);
            b.add(f, len);
        } else if (*p == ',' || *p == '.') {
            b.add(*p++);
        } else {
            size_t len = strcspn(p, ".,#]");
            b.add(p, len);
            p += len;
        }
    }
    *pp = *p ? p + 1 : p;
}

// The lines of a clause with attachment field n: one per item of the field's list.
static void attached_lines(const char *prefix, const char *clause, const char *fields, int n) {
    size_t len;
    const char *f = field(fields, n, &len);
    const char *open = (const char *)memchr(f, '[', len);
    if (open == nullptr) return;
    const char *end = f + len, *close = (const char *)memchr(open, ']', size_t(end - open));
    if (close) end = close;
    for (const char *p = open + 1; p < end;) {
        char item[SEMBUFLEN];
        textbuf b(item, SEMBUFLEN);
        for (; p < end && *p != ','; p++)
            if (*p != ' ') b.add(*p);
        if (p < end) p++;
        v_printf(SEMCORE, "%s%s%s,", prefix, item, clause);
    }
}

void write_preselections(const char *tmpl, const char *fields, int isLast) {
    static char clause[SEMBUFLEN], prefix[SEMBUFLEN];
    textbuf b(clause, SEMBUFLEN), pre(prefix, SEMBUFLEN);
    int attach = -1; // the attachment field, -1 for none
    for (const char *p = tmpl; *p;) {
        if (*p == '#') {
            p++;
            size_t len;
            const char *f = field(fields, number(&p), &len);
            b.add(f, strcspn(f, "[") < len ? strcspn(f, "[") : len);
        } else if (*p == '.') {
            b.add(*p++);
        } else if (*p == ':') {
            size_t len = strcspn(p, "[");
            b.add(p, len);
            p += len;
            if (*p == '[') {
                p++;
                b.add('[');
                clause_list(&p, fields, b);
                b.add(']');
            }
            break;
        } else if (*p == '@') {
            p++;
            attach = number(&p);
            pre.add(clause);
            b = textbuf(clause, SEMBUFLEN);
        } else {
            size_t len = strcspn(p, ".:");
            b.add(p, len);
            p += len;
        }
    }
    if (attach >= 0) {
        attached_lines(prefix, clause, fields, attach);
    } else if (isLast) {
        v_printf(SEMCORE, "%s", clause);
        v_printf(SEMCORE, "%%");
    } else {
        v_printf(SEMCORE, "%s,", clause);
    }
}

char *make_new_substring(const char *prot, const char *top) {
    char *out = (char *)malloc(SEMBUFLEN);
    if (out == nullptr) return nullptr;
    textbuf b(out, SEMBUFLEN);
    for (const char *p = prot; *p;) {
        if (*p == '#') {
            p++;
            size_t len;
            const char *f = field(top, number(&p), &len);
            b.add(f, len);
        } else {
            b.add(*p++);
        }
    }
    return out;
}

// The fields of the clauses: the flattened expression with '|' for every '.' outside
// brackets and a final '|'.
static char *fields_of(const char *flat) {
    size_t n = strlen(flat);
    char *f = (char *)malloc(n + 2);
    if (f == nullptr) return nullptr;
    memcpy(f, flat, n + 1);
    for (char *p = (char *)unit_end(f); *p; p = (char *)unit_end(p + 1))
        *p = '|';
    f[n] = '|';
    f[n + 1] = 0;
    return f;
}

void generate_preselections(sem_expr *expr, sem_trans *trans, int sub) {
    char *fields = fields_of(expr->original);
    if (fields == nullptr) return;
    for (sem_prot *p = trans->first; p && !sem_abort; p = p->next) {
        int last = p->next == nullptr;
        if (!p->reanalyse) {
            write_preselections(p->prototype, fields, last && depthStack == 0);
            continue;
        }
        if (sub >= MAXSEMDEPTH) {
            problem();
            break;
        }
        char *text = make_new_substring(p->prototype, expr->top_level_orig);
        if (text == nullptr) break;
        depthStack += !last;
        reanalyse_expr(text);
        depthStack -= !last;
        free(text);
    }
    free(fields);
}

// Analyse text at the current nesting, with or without the "PRESELECT = " line.
static void analyse(const char *text, int header) {
    sem_expr expr = {v_strdup(text ? text : ""), nullptr, 0};
    if (expr.original == nullptr) return;
    if (!top_level(&expr)) {
        problem();
    } else if (sem_trans *t = sem_match(&expr)) {
        if (header) v_printf(SEMCORE, "PRESELECT = ");
        generate_preselections(&expr, t, nesting);
    } else {
        v_printf(SEMCORE, "No match found for semantic expression");
    }
    expr.analysed = 1;
    free(expr.original);
    free(expr.top_level_orig);
}

void analyse_sem_expr(const char *text) {
    nesting = 0;
    depthStack = 0;
    sem_abort = 0;
    analyse(text, 1);
}

void reanalyse_expr(const char *text) {
    nesting++;
    analyse(text, 0);
    nesting--;
}
