// Morphology rules and tables, the expression and guard evaluators, and the passes.
#include "morphology.h"
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "attr_list.h"
#include "input_base.h"
#include "lex_scan.h"
#include "lt_mem.h"
#include "misc.h"
#include "syn_globals.h"
#include "syn_read.h"
#include "trees.h"
#include "utilities.h"

using uchar = unsigned char;

MSUBRULE *ruleheader[MAXMRULES];
int numrules = -1;
TABLE *tablelist = nullptr;
const char *mstack[MSTACKLEN];
int mstackptr = -1;
treenode *lspstack[MSTACKLEN];
char moutput[MOUTLEN];
char tablebuffer[TABBUFLEN];
int MState = 0;
int defstack[DEFSTACKLEN];
const unsigned char *end_guard = nullptr;

constexpr int NAMELEN = 64; // a rule or table name looked up; longer names match none

// The characters of rule and table names: the identifier characters without '%'.
static int namech(int c) { return c != '%' && isidentch(c); }

// Decimal digits at *pp, saturating at INT_MAX; *pp moves past them.
static int digits(const uchar **pp) {
    const uchar *p = *pp;
    int n = satatoi((const char *)p);
    while (*p >= '0' && *p <= '9')
        p++;
    *pp = p;
    return n;
}

// ---- rules and tables

void init_mrules() {
    for (MSUBRULE *&slot : ruleheader)
        slot = nullptr;
}

void clear_mrules() {
    for (int r = 0; r <= numrules && r < MAXMRULES; r++)
        while (ruleheader[r]) {
            MSUBRULE *next = ruleheader[r]->nextsub;
            free(ruleheader[r]->rulename);
            free(ruleheader[r]->guard);
            free(ruleheader[r]->mexp);
            free(ruleheader[r]);
            ruleheader[r] = next;
        }
    numrules = -1;
}

void clear_tables() {
    while (tablelist) {
        TABLE *next = tablelist->next;
        free(tablelist->tablename);
        free(tablelist->elements);
        free(tablelist);
        tablelist = next;
    }
}

// The number of the rule called name (len characters), -1 for none. Empty slots are
// passed over, so a rule left without subrules hides no rule read after it.
static int findrule(const char *name, size_t len) {
    for (int r = 0; r <= numrules && r < MAXMRULES; r++) {
        const char *n = ruleheader[r] ? ruleheader[r]->rulename : nullptr;
        if (n && strncmp(n, name, len) == 0 && n[len] == 0) return r;
    }
    return -1;
}

// The first table called name (len characters), or null.
static TABLE *findtable(const char *name, size_t len) {
    for (TABLE *t = tablelist; t; t = t->next)
        if (strncmp(t->tablename, name, len) == 0 && t->tablename[len] == 0) return t;
    return nullptr;
}

// ---- reading

// The readers' collection buffer: at most MREADLEN - 2 characters, so that the
// terminator a guard or an expression gets always fits.
static char rbuf[MREADLEN];
static int rlen = 0;

static void radd(int c) {
    if (c != 0 && rlen < MREADLEN - 2) rbuf[rlen++] = char(c); // a NUL would cut the text
}

static void raddtext(const char *s) {
    while (*s)
        radd((uchar)*s++);
}

// The collected text as a new text; the buffer is emptied.
static char *rcopy() {
    rbuf[rlen] = 0;
    rlen = 0;
    return v_strdup(rbuf);
}

// The collected text with its terminator c (for which radd always leaves room).
static char *rtake(int c) {
    rbuf[rlen++] = char(c);
    return rcopy();
}

// The position text: the kind of item and its name, cut to fit.
static void setposition(const char *kind, const char *name) {
    bcopy_str(file_position, kind, FPOSLEN);
    int n = int(strlen(file_position));
    bcopy_str(file_position + n, name, FPOSLEN - n);
}

// Skip tokens up to the next RULE keyword or the end of the file.
static void skiptorule() {
    while (v_peep() != T_RULE && v_peep() != T_EOF)
        v_next();
}

// Append a subrule to rule r.
static void addsubrule(int r, const char *name, char *guard, char *mexp) {
    MSUBRULE *s = (MSUBRULE *)malloc(sizeof(MSUBRULE));
    char *n = v_strdup(name);
    if (s == nullptr || n == nullptr || guard == nullptr || mexp == nullptr) {
        v_err("Inadequate working space", "", "");
        free(s), free(n), free(guard), free(mexp);
        return;
    }
    *s = {n, guard, mexp, nullptr};
    MSUBRULE **end = &ruleheader[r];
    while (*end)
        end = &(*end)->nextsub;
    *end = s;
}

// Adds token t to the text being read when it is text: an identifier, an opening quote or
// anything inside quotes; 1 when it took the token, with quoted following the quotes.
static int rtext(int t, int &quoted) {
    if (quoted) {
        if (t == T_IDENT)
            raddtext(identbuf);
        else
            radd(t);
        quoted = t != '"';
    } else if (t == T_IDENT) {
        raddtext(identbuf);
    } else if (t == '"') {
        radd(t);
        quoted = 1;
    } else {
        return 0;
    }
    return 1;
}

// The subrules of rule r, up to the next RULE or the end of the file.
static void readsubrules(int r, const char *name) {
    char *guard = nullptr;
    int quoted = 0;
    rlen = 0;
    for (int t = v_peep(); t != T_RULE && t != T_EOF; v_next(), t = v_peep()) {
        if (rtext(t, quoted) || t == T_PERCENT) {
            continue;
        } else if (t == ':') {
            if (guard) {
                v_err("second COLON in subrule", "", "");
                rlen = 0;
            } else {
                guard = rtake(':');
            }
        } else if (t == ';') {
            if (guard)
                addsubrule(r, name, guard, rtake('|'));
            else
                v_err("incomplete subrule", "", "");
            guard = nullptr;
            rlen = 0;
        } else {
            radd(t);
        }
    }
    if (guard || rlen > 0) v_err("last subrule incomplete", "", "");
    free(guard);
    rlen = 0;
}

// One RULE: its name, the checks, its subrules.
static int readrule() {
    v_next();
    file_position[0] = 0;
    if (v_peep() != T_IDENT) {
        v_err("rule has no name", "", "");
        skiptorule();
        return 1;
    }
    char name[IDENTLEN];
    bcopy_str(name, identbuf, IDENTLEN);
    setposition("rule ", name);
    v_next();
    if (numrules >= MAXMRULES - 1) {
        v_err("too many rules", "", "");
        return 0;
    }
    if (findrule(name, strlen(name)) >= 0) {
        v_err("rule name repeated", "", "");
        skiptorule();
        return 1;
    }
    numrules++;
    readsubrules(numrules, name);
    return 1;
}

void new_readmorph(const char *filename) {
    file_operation = "morphology input";
    file_position[0] = 0;
    v_stat = 0;
    if (openfile(filename, 0)) {
        if (v_peep() != T_RULE && v_peep() != T_EOF) {
            v_err("text before first RULE", "", "");
            skiptorule();
        }
        while (v_peep() == T_RULE)
            if (!readrule()) break;
    }
    closeall();
    int rules = 0;
    for (const MSUBRULE *r : ruleheader)
        rules += r != nullptr;
    snprintf(read_what, SUMMARYLEN, "%d rule%s", rules, rules == 1 ? "" : "s");
    file_operation = "";
    file_position[0] = 0;
}

// Store the table read so far: its elements are the '|'-terminated texts collected.
static void storetable(const char *name) {
    int count = 0;
    for (int i = 0; i < rlen; i++)
        count += rbuf[i] == '|';
    TABLE *t = (TABLE *)malloc(sizeof(TABLE));
    char *n = v_strdup(name), *e = rcopy();
    if (t == nullptr || n == nullptr || e == nullptr) {
        v_err("Inadequate working space", "", "");
        free(t), free(n), free(e);
        return;
    }
    *t = {n, e, count, nullptr};
    TABLE **end = &tablelist;
    while (*end)
        end = &(*end)->next;
    *end = t;
}

// End the current element: a '|' always fits, when the buffer has any room.
static void endelement() {
    if (rlen < MREADLEN - 1) rbuf[rlen++] = '|';
}

// The elements of an open table, after its '(', up to ')' or the end of the file.
static void readelements(const char *name) {
    int quoted = 0;
    rlen = 0;
    for (int t = v_peep(); t != T_EOF; v_next(), t = v_peep()) {
        if (rtext(t, quoted) || t == T_PERCENT || t == '(') {
            continue;
        } else if (t == ',') {
            endelement();
        } else if (t == ')') {
            endelement();
            storetable(name);
            v_next();
            return;
        } else {
            radd(t);
        }
    }
    v_err("table not closed at the end of the file", "", "");
    endelement();
    storetable(name);
}

void new_readtables(const char *filename) {
    file_operation = "table input";
    file_position[0] = 0;
    v_stat = 0;
    if (openfile(filename, 0)) {
        for (int t = v_peep(); t != T_EOF; t = v_peep()) {
            if (t != T_IDENT) {
                v_err(t == ')' ? "')' with no table open" : "Unexpected symbol", tok2str(t), "");
                v_next();
                continue;
            }
            char name[IDENTLEN];
            bcopy_str(name, identbuf, IDENTLEN);
            setposition("table ", name);
            v_next();
            if (v_peep() != '(') {
                v_err("table name not followed by (", "", "");
                continue;
            }
            v_next();
            readelements(name);
        }
    }
    closeall();
    int tables = 0;
    for (const TABLE *t = tablelist; t; t = t->next)
        tables++;
    snprintf(read_what, SUMMARYLEN, "%d table%s", tables, tables == 1 ? "" : "s");
    file_operation = "";
    file_position[0] = 0;
}

// ---- listings

void print_mrules() {
    for (int r = 0; r < MAXMRULES; r++)
        for (MSUBRULE *s = ruleheader[r]; s; s = s->nextsub)
            v_printf(LOGCORE, "rule: %d name: %s guard: %s mexp: %s", r, s->rulename, s->guard,
                     s->mexp);
}

void print_tables() {
    for (TABLE *t = tablelist; t; t = t->next)
        v_printf(LOGCORE, "table %s, %d elements: %s", t->tablename, t->count, t->elements);
}

// ---- leaves

treenode *traverseleaves(treenode *old, int count) {
    for (; old && count > 0; count--)
        old = old->right;
    for (; old && count < 0; count++)
        old = old->left;
    return old;
}

// The chosen lexicon record of a leaf, or null.
static const char *record(const treenode *leaf) {
    if (leaf == nullptr || leaf->dictionary == nullptr || leaf->dictionary->error != 0)
        return nullptr;
    return leaf->dictionary->dictionary;
}

// ---- expressions

static treenode *baseleaf;    // the leaf being inflected
static int merrors;           // messages of this evaluation; more than MERRORS are dropped
static int deep;              // 1 once "nested too deeply" was reported
static int lspnum[MSTACKLEN]; // the leaf number of each text, 1 for the base leaf
static int outlen, tablen;    // fill of moutput and tablebuffer

// An evaluation message, while this evaluation has not written MERRORS of them.
static void merr(const char *msg, const char *what) {
    if (merrors++ < MERRORS) v_err(msg, what, "");
}

static void outch(int c) {
    if (outlen < MOUTLEN - 1) moutput[outlen++] = char(c);
}

// Push a text with its leaf; beyond MSTACKLEN levels report it and push nothing.
static void mpush(const char *text, treenode *leaf, int num) {
    if (mstackptr >= MSTACKLEN - 1) {
        if (!deep) merr("Morph expressions nested too deeply", "");
        deep = 1;
        return;
    }
    mstackptr++;
    mstack[mstackptr] = text;
    lspstack[mstackptr] = leaf;
    lspnum[mstackptr] = num;
}

// '#' n ['.' m]: push field n of the current leaf, or of leaf m in the transformation modes.
static void fieldref(const uchar **pp) {
    int n = digits(pp), num = lspnum[mstackptr];
    treenode *leaf = current_node;
    if (MState != 0 && **pp == '.' && (*pp)[1] >= '0' && (*pp)[1] <= '9') {
        (*pp)++;
        num = digits(pp);
        leaf = num >= 1 ? traverseleaves(baseleaf, num - 1) : nullptr;
    }
    const char *rec = record(leaf);
    const char *f = rec && n >= 1 ? getfieldptr(rec, n) : "";
    if (*f == 0 || *f == '|') {
        char msg[80];
        snprintf(msg, sizeof msg, "Bad field reference: field %d from lsp %d", n, num);
        merr(msg, "");
        return;
    }
    mpush(f, leaf, num);
}

// '$' name: push the expression of the rule's first subrule whose guard holds.
static void ruleref(const uchar **pp) {
    const uchar *name = *pp;
    while (namech(**pp))
        (*pp)++;
    size_t len = size_t(*pp - name);
    int r = len < NAMELEN ? findrule((const char *)name, len) : -1;
    if (r < 0) {
        char shown[NAMELEN];
        bcopy_str(shown, (const char *)name, int(len + 1 < NAMELEN ? len + 1 : NAMELEN));
        merr("Reference to non-existent morph rule", shown);
        return;
    }
    treenode *leaf = current_node;
    int num = lspnum[mstackptr];
    for (MSUBRULE *s = ruleheader[r]; s; s = s->nextsub)
        if (m_guard((const uchar *)s->guard)) {
            current_node = leaf;
            mpush(s->mexp, leaf, num);
            return;
        }
    current_node = leaf;
}

// Element `index` (from 0) of a table's elements, or null.
static const char *element(const TABLE *t, int64_t index) {
    const char *e = t->elements;
    for (; index > 0 && *e; e++)
        if (*e == '|') index--;
    return *e ? e : nullptr;
}

// The table reference collected in tablebuffer: name(arg,...) or name.
static void tableref() {
    const char *name = tablebuffer;
    size_t len = strcspn(name, "(");
    TABLE *t = findtable(name, len);
    if (t == nullptr) {
        char shown[TABBUFLEN];
        bcopy_str(shown, name, int(len + 1));
        merr("Table not found", shown);
        return;
    }
    int64_t index = 0;
    const char *arg = name + len, *last = "";
    while (*arg == '(' || *arg == ',') {
        arg++;
        if (*arg == 0) break; // name(): the first element
        int size;
        int pos = match_index(current_node, (const uchar *)arg, &size);
        if (pos < 0) return;
        index = index * size + pos;
        if (index > INT_MAX) index = INT_MAX;
        last = arg;
        arg += strcspn(arg, ",");
    }
    const char *e = index < t->count ? element(t, index) : nullptr;
    if (e == nullptr) {
        merr("Table index too high", last);
        return;
    }
    mpush(e, current_node, lspnum[mstackptr]);
}

// One character of the top text, already consumed from it.
static void mchar(uchar c, const uchar **pp) {
    switch (c) {
    case '"':
        for (; **pp && **pp != '"'; (*pp)++)
            outch(**pp);
        if (**pp) (*pp)++;
        break;
    case ' ':
    case '+':
        break;
    case '!':
        if (current_node && current_node->morphed_word)
            for (const char *w = current_node->morphed_word; *w; w++)
                outch((uchar)*w);
        break;
    case '#':
        fieldref(pp);
        break;
    case '$':
        ruleref(pp);
        break;
    case '&':
        if (outlen > 0) outch((uchar)moutput[outlen - 1]);
        break;
    case '-':
        if (outlen > 0) outlen--;
        break;
    case ')':
        tablebuffer[tablen] = 0;
        tableref();
        tablen = 0;
        break;
    default:
        if (tablen < TABBUFLEN - 1) tablebuffer[tablen++] = char(c);
        break;
    }
}

void m_exp(const char *mptr) {
    baseleaf = current_node;
    merrors = deep = 0;
    mstackptr = -1;
    outlen = tablen = 0;
    tablebuffer[0] = 0;
    mpush(mptr, current_node, 1);
    long steps = 0;
    while (mstackptr >= 0) {
        current_node = lspstack[mstackptr];
        const uchar *p = (const uchar *)mstack[mstackptr];
        uchar c = *p;
        if (c == 0 || c == '|') { // a text ends at its '|', or at its NUL when it has none
            mstackptr--;
            continue;
        }
        if (++steps > MSTEPS) { // a rule that keeps invoking itself: keep what was built
            if (!deep) merr("Morph expressions nested too deeply", "");
            break;
        }
        p++;
        int level = mstackptr;
        mchar(c, &p);
        mstack[level] = (const char *)p;
    }
    mstackptr = -1;
    moutput[outlen] = 0;
    tablebuffer[tablen] = 0;
    current_node = baseleaf;
    MState = 0;
}

// ---- guards

static int offset;      // the current leaf offset, 0 = the leaf being inflected
static treenode *gnode; // the leaf the guard is evaluated for

static int separator(uchar c) { return c == ',' || c == '|' || c == ')' || c == ':' || c == 0; }

// A designator at *pp (an optionally negative number and the one character after it,
// never the NUL): its offset in *value; 0 when there is none.
static int designator(const uchar **pp, int *value) {
    const uchar *p = *pp;
    int neg = *p == '-';
    if (neg) p++;
    if (*p < '0' || *p > '9') return 0;
    int n = digits(&p);
    *value = neg ? -n : n;
    if (*p) p++;
    *pp = p;
    return 1;
}

// Past a quoted text or a field test at p ('"' or '<'), at its NUL when unclosed.
static const uchar *pastclosing(const uchar *p, uchar close) {
    for (p++; *p && *p != close; p++)
        ;
    return *p ? p + 1 : p;
}

// Skip forward from p, inside a group, to its ':' or closing ')' or the NUL; with
// bar 1 also stop at a '|' of this group. Nothing is evaluated.
static const uchar *skip(const uchar *p, int bar) {
    int depth = 0, start = 1, value;
    while (*p) {
        if (start && designator(&p, &value)) continue;
        uchar c = *p;
        start = c == '(' || c == ',' || c == '|';
        if (c == ':' || (depth == 0 && (c == ')' || (bar && c == '|')))) return p;
        if (c == '"' || c == '<') {
            p = pastclosing(p, c == '"' ? '"' : '>');
            continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        p++;
    }
    return p;
}

static int group(const uchar **pp, int depth);

// The tested leaf, per the current offset.
static treenode *tested() { return traverseleaves(gnode, offset); }

// '<' n ['.' m] '=' pattern '>': an item of field n matches the pattern.
static int fieldtest(const uchar **pp) {
    const uchar *p = *pp + 1;
    int n = digits(&p);
    treenode *leaf = tested();
    if (*p == '.') {
        p++;
        leaf = lt_getlspptr(digits(&p));
    }
    *pp = pastclosing(*pp, '>');
    if (*p != '=' || (*pp)[-1] != '>') return 0;
    const char *rec = record(leaf);
    return rec && n >= 1 && match_list((const char *)p + 1, getfieldptr(rec, n), '>');
}

// _pre_ name: a preselection of that name exists.
static int pretest(const uchar **pp) {
    *pp = find_pst(*pp, 1);
    if (pre_status == PST_NORULE || pre_status == PST_ATTRERR) pre_report();
    return pre_status >= PST_NORHS;
}

// _is_ compound _pre_ name: the preselected word's entry carries the compound.
static int istest(const uchar **pp) {
    *pp = analyze_ref(*pp, 0);
    if (attr_form != AF_COMPTAG) {
        v_err("Guard following _is_ not in proper form", "", "");
        return 0;
    }
    if (pre_status != PST_OK) {
        pre_report();
        return 0;
    }
    return bool_from_pre();
}

// The attribute expression at *pp holds for the tested leaf.
static int attrtest(const uchar **pp) {
    const uchar *p = *pp;
    *pp = skip_compattr(p, 1, 1);
    treenode *leaf = tested();
    if (leaf == nullptr) return 0;
    attr_list list = MState == 1 ? (leaf->dictionary ? leaf->dictionary->attributes : nullptr)
                                 : leaf->attributes;
    return testformatch(list, p);
}

// One element: an optional designator and a primary. *pp is left at what follows it.
static int gelement(const uchar **pp, int depth) {
    int value;
    if (designator(pp, &value)) offset = value;
    const uchar *p = *pp;
    int v = 0;
    if (*p == '(') {
        if (depth + 1 >= DEFSTACKLEN) { // too deeply nested: false, and skipped
            *pp = skip(p + 1, 0);
            if (**pp == ')') (*pp)++;
        } else {
            *pp = p + 1;
            v = group(pp, depth + 1);
            if (**pp == ')') (*pp)++;
        }
    } else if (*p == '<') {
        v = fieldtest(pp);
    } else if (*p == '"') {
        treenode *leaf = tested();
        *pp = pastclosing(p, '"');
        v = leaf && (*pp)[-1] == '"' && leaf->morphed_word &&
            match_wild((const char *)p + 1, leaf->morphed_word, '"', 0);
    } else if (*p == RC_PRE) {
        v = pretest(pp);
    } else if (*p == RC_IS) {
        v = istest(pp);
    } else if (*p == '*') {
        *pp = p + 1;
        v = 1;
    } else if (isidentch(*p) || *p == VARMARK || *p == '/') {
        v = attrtest(pp);
    }
    if (!separator(**pp)) { // anything else after an element makes it false
        *pp = skip(*pp, 1);
        v = 0;
    }
    return v;
}

// The alternatives of a group up to its ')' or the guard's ':' (or NUL); *pp is left there.
static int group(const uchar **pp, int depth) {
    int saved = offset, v = 0;
    defstack[depth] = saved;
    while (true) {
        v = gelement(pp, depth);
        uchar c = **pp;
        if (c == ',' && v) {
            (*pp)++;
            continue;
        }
        if (c == ',')
            *pp = skip(*pp + 1, 1); // the alternative is false
        else if (c == '|' && v)
            *pp = skip(*pp + 1, 0); // the group is true
        if (**pp == '|') {
            offset = saved;
            (*pp)++;
            continue;
        }
        break;
    }
    offset = saved;
    return v;
}

int m_guard(const unsigned char *p) {
    treenode *node = current_node;
    gnode = node;
    offset = 0;
    defstack[0] = 0;
    int v = group(&p, 0);
    if (*p == ')') { // a ')' without its '(': the guard is false
        v = 0;
        while (*p && *p != ':')
            p++;
    }
    if (*p == 0) v = 0;
    end_guard = p;
    current_node = node;
    return v;
}

// ---- passes

void morph_word(treenode *node, int pass) {
    current_node = node;
    const char *rec = record(node);
    if (rec == nullptr || pass < 1) return;
    const char *f = getfieldptr(rec, pass);
    if (*f == 0 || *f == '|') return;
    m_exp(f);
    char *word = v_strdup(moutput);
    if (word == nullptr) return;
    free(node->morphed_word);
    node->morphed_word = word;
}

void morph_tree(treenode *node, int pass) {
    for (treenode *leaf = first_leaf(node); leaf; leaf = leaf->right)
        morph_word(leaf, pass);
}

void morph_passes_run(treenode *node, int r) {
    if (r < 0 || r >= MPROWS) return;
    for (int n = 1; n < MPCOLS && morph_passes[r][n] != 0; n++)
        morph_tree(node, morph_passes[r][n]);
}
