// Applying a right-hand side: variables, field references, morphology expressions.
#include "lt_misc.h"
#include <cstdio>
#include <cstring>
#include "attr_data.h"
#include "attr_fns.h"
#include "attr_list.h"
#include "input_base.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "lt_mem.h"
#include "misc.h"
#include "morphology.h"
#include "syn_globals.h"
#include "trees.h"

using uchar = unsigned char;

// Append one character to the result; one that does not fit sets the overflow flag.
static void put(int c) {
    if (resptr < LTRESLEN - 1)
        lt_result[resptr++] = char(c);
    else
        resoverflow = 1;
    lt_result[resptr] = 0;
}

static void puttext(const char *s) {
    while (*s)
        put((uchar)*s++);
}

// The name of a value of a type; an open or invalid value names the type.
static const char *valuename(int type, int value) {
    if (type >= 1 && type < total_types && (value < 1 || value >= attr_table[type].entries))
        value = -1;
    return att_get_name(type, value);
}

// Decimal digits at *pp (at least one), saturating; -1 when there is none.
static int number(const uchar **pp) {
    if (**pp < '0' || **pp > '9') return -1;
    int n = satatoi((const char *)*pp);
    while (**pp >= '0' && **pp <= '9')
        (*pp)++;
    return n;
}

struct excluded {
    int type, value; // value -1: the whole type
};

// Is the component (mark, type, value) one of the attributes left out?
static int leftout(const excluded *ex, int nex, int mark, int type, int value) {
    for (int i = 0; i < nex; i++)
        if (ex[i].type == type && (ex[i].value == -1 || (mark == 0 && ex[i].value == value)))
            return 1;
    return 0;
}

// Field 3 of a record with its coded attributes as names, spaces as ',', marks kept;
// the left-out components go, and a compound left empty goes with its separator.
static void copyattrs(const uchar *f, const excluded *ex, int nex) {
    while (*f && *f != '|') {
        char comp[PRINTLEN];
        int n = 0, kept = 0;
        while (*f && *f != '|' && *f != ' ') {
            int mark = (*f == '<' || *f == '>') ? *f++ : 0;
            char piece[PRINTLEN];
            int drop = 0;
            if (f[0] == CODEMARK && f[1] && f[2]) {
                drop = leftout(ex, nex, mark, f[1], f[2] == ANYVALUE ? -1 : f[2]);
                snprintf(piece, sizeof piece, "%s", valuename(f[1], f[2] == ANYVALUE ? -1 : f[2]));
                f += 3;
            } else {
                int k = 0;
                while (*f && *f != '|' && *f != ' ' && *f != '.' && k < PRINTLEN - 1)
                    piece[k++] = char(*f++);
                piece[k] = 0;
            }
            if (!drop)
                n += snprintf(comp + n, size_t(PRINTLEN - n), "%s%s%s", kept ? "." : "",
                              mark ? (mark == '<' ? "<" : ">") : "", piece);
            if (n > PRINTLEN - 1) n = PRINTLEN - 1;
            kept += !drop;
            if (*f == '.') f++;
        }
        if (kept) puttext(comp);
        if (*f == ' ') {
            if (kept) put(',');
            f++;
        }
    }
}

// The attributes after "!3": '-' and a name, any number of times. 0 after an error.
static int exclusions(const uchar **pp, excluded *ex, int *nex) {
    *nex = 0;
    while (**pp == '-' && (*pp)[1] != '%' && isidentch((*pp)[1])) {
        const uchar *p = *pp + 1;
        char name[IDENTLEN];
        int n = 0;
        for (; isidentch(*p) && *p != '%'; p++)
            if (n < IDENTLEN - 1) name[n++] = char(*p);
        name[n] = 0;
        *pp = p;
        if (!lookup_attr(name)) {
            v_err("   Attribute unknown:", name, "");
            return 0;
        }
        if (*nex < LTEXCLUDE) ex[(*nex)++] = {att_class, att_value};
    }
    return 1;
}

// '!' n ['.' m] at *pp (past the '!'): field n of pattern m's record. 0 after an error.
static int fieldref(const uchar **pp, treenode *node) {
    int n = number(pp), m = 1;
    if (n >= 0 && **pp == '.') {
        (*pp)++;
        m = number(pp);
    }
    if (n < 0 || m < 0) {
        v_err("   Syntax error near '!' in right hand side of rule ", "", "");
        return 0;
    }
    treenode *leaf = m >= 1 ? traverseleaves(node, m - 1) : nullptr;
    const t_dict_lookup *l = leaf ? leaf->dictionary : nullptr;
    const char *rec = l && l->error == 0 ? l->dictionary : nullptr;
    const uchar *f = (const uchar *)(rec && n >= 1 ? getfieldptr(rec, n) : "");
    excluded ex[LTEXCLUDE];
    int nex = 0;
    if (n == 3 && !exclusions(pp, ex, &nex)) return 0;
    if (*f == 0 || *f == '|') {
        char where[64];
        snprintf(where, sizeof where, "field %d from lsp %d", n, m);
        v_err("   Bad LSP field reference -- ", where, "");
        return 0;
    }
    if (n == 3)
        copyattrs(f, ex, nex);
    else
        for (; *f && *f != '|'; f++)
            put(*f);
    return 1;
}

// '[' expression ']' at *pp (past the '['): evaluated for the first pattern, in quotes.
static int morphref(const uchar **pp, treenode *node, int morph_state) {
    char expr[LTMORPHLEN];
    int n = 0;
    const uchar *p = *pp;
    for (; *p && *p != ']'; p++) {
        if (n >= LTMORPHLEN - 1) {
            v_err("   Morphology string too long ", "", "");
            return 0;
        }
        expr[n++] = char(*p);
    }
    if (*p == 0) {
        v_err("   Expecting closing brace for morphology expression ", "", "");
        return 0;
    }
    expr[n] = 0;
    *pp = p + 1;
    treenode *saved = current_node;
    current_node = node;
    MState = morph_state;
    m_exp(expr);
    current_node = saved;
    put('"');
    puttext(moutput);
    put('"');
    return 1;
}

// The variable whose instance + 1 is the byte at *pp: the name of its value.
static void variable(const uchar **pp) {
    int i = **pp - 1;
    if (**pp) (*pp)++;
    if (i < 0 || i >= lt_delayptr || i >= MAXDELAY) return;
    puttext(valuename(lt_delayed[i].cls, lt_delayed[i].choice));
}

int lt_apply_rule(const LTRULE *ruleptr, treenode *node, int morph_state) {
    resptr = resoverflow = 0;
    lt_result[0] = 0;
    const uchar *t = (const uchar *)(ruleptr ? ruleptr->rhs : nullptr);
    if (t == nullptr || *t == 0) {
        v_err("   Right hand side of rule is null", "", "");
        return 0;
    }
    while (*t) {
        uchar c = *t++;
        int ok = 1;
        if (c == LTVARBYTE)
            variable(&t);
        else if (c == '!')
            ok = fieldref(&t, node);
        else if (c == '[')
            ok = morphref(&t, node, morph_state);
        else
            put(c);
        if (!ok) return 0;
    }
    return 1;
}
