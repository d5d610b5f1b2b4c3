// The attribute table and the reader of the attribute file.
#include "attr_data.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "attr_fns.h"
#include "input_base.h"
#include "misc.h"

attr_table_entry attr_table[MAXTYPES];
int total_types = 1;
attr_qlookup *q_att_table = nullptr;
int q_att_size = 0;
int att_class = 0, att_value = 0;

// Token kinds the parser may expect, as bits.
enum : int {
    E_TYPE = 1,     // a type name
    E_OPEN = 2,     // "("
    E_VALUE = 4,    // a value name or a valence number
    E_LT = 8,       // "<"
    E_COMMA = 16,   // ","
    E_CLOSE = 32,   // ")"
    E_PERCENT = 64, // "%"
    E_END = 128,    // end of input
    E_OTHER = 256,
};

// State of one read.
static int *scratch;   // MAXVALUES x MAXVALUES inclusions of the current type
static int cur;        // current type, 0 when its declaration is being skipped
static int previous;   // previous value named in the current list
static int incpending; // 1 after "<"
static int valpending; // valence waiting for the next new value

static void resetscratch() {
    for (int i = 0; i < MAXVALUES; i++)
        for (int j = 0; j < MAXVALUES; j++)
            scratch[i * MAXVALUES + j] = i == j;
    incpending = 0;
}

// Build type tnum's inclusion matrix from the scratch matrix and close it transitively.
static void transclose(int tnum, const int *temptrans) {
    attr_table_entry &e = attr_table[tnum];
    int n = e.entries;
    int *m = (int *)malloc(sizeof(int) * size_t(n) * size_t(n));
    if (m == nullptr) return;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            m[i * n + j] = temptrans[i * MAXVALUES + j];
    for (int k = 1; k < n; k++)
        for (int i = 1; i < n; i++)
            for (int j = 1; j < n; j++)
                if (m[i * n + k] && m[k * n + j]) m[i * n + j] = 1;
    e.trans = m;
    e.tsize = n;
}

// The current type's list has ended: give it its matrix if it declared inclusions.
static void finishtype() {
    if (cur > 0 && attr_table[cur].partial && attr_table[cur].trans == nullptr)
        transclose(cur, scratch);
    resetscratch();
}

// A new type row; a 254th type is refused and its declaration skipped.
static void addtype(const char *name) {
    finishtype();
    previous = 0;
    if (total_types >= MAXTYPES) {
        v_err("Table full", name, "");
        cur = 0;
        return;
    }
    cur = total_types++;
    attr_table_entry &e = attr_table[cur];
    bcopy_str(e.type, name, TYPENAMELEN);
    e.entries = 1;
    e.partial = 0;
    e.trans = nullptr;
    e.tsize = 0;
}

// A new value of type t; 0 when the type already holds 253 values.
static int addvalue(const char *name, int t, int valence) {
    attr_table_entry &e = attr_table[t];
    if (e.entries >= MAXVALUES) {
        v_err("Table full", e.type, "");
        return 0;
    }
    char *copy = v_strdup(name);
    if (copy == nullptr) return 0;
    e.list[e.entries] = copy;
    e.valence[e.entries] = valence;
    return e.entries++;
}

static int alreadyexists(const char *name, int t) {
    for (int v = 1; v < attr_table[t].entries; v++)
        if (strcmp(attr_table[t].list[v], name) == 0) return v;
    return 0;
}

// An identifier inside a value list: a valence number or a value of the current type.
static void valueword(const char *word) {
    if (word[0] >= '0' && word[0] <= '9') {
        valpending = satatoi(word);
        return;
    }
    if (cur == 0) return;
    int v = alreadyexists(word, cur);
    if (v == 0) {
        v = addvalue(word, cur, valpending);
        if (v == 0) return;
        valpending = 0;
    }
    if (incpending && previous > 0) {
        attr_table[cur].partial = 1;
        scratch[previous * MAXVALUES + v] = 1;
    }
    incpending = 0;
    previous = v;
}

static int kindof(int t) {
    switch (t) {
    case T_IDENT:
        return E_TYPE | E_VALUE;
    case '<':
        return E_LT;
    case '(':
        return E_OPEN;
    case ',':
        return E_COMMA;
    case ')':
        return E_CLOSE;
    case T_PERCENT:
        return E_PERCENT;
    case T_EOF:
        return E_END;
    default:
        return E_OTHER;
    }
}

// Act on one token; returns the next expected set, or 0 to stop.
static int onetoken(int t, int expected) {
    switch (t) {
    case T_IDENT:
        if (expected & E_TYPE) {
            addtype(identbuf);
            return E_OPEN;
        }
        if (identbuf[0] >= '0' && identbuf[0] <= '9') {
            valueword(identbuf);
            return E_VALUE;
        }
        valueword(identbuf);
        return E_LT | E_COMMA | E_CLOSE;
    case '<':
        incpending = 1;
        return E_VALUE;
    case '(':
    case ',':
        return E_VALUE;
    case ')':
        finishtype();
        return E_TYPE | E_PERCENT | E_END;
    case T_PERCENT:
    case T_EOF:
        return 0;
    default:
        return expected;
    }
}

// Sort helper: names in byte order.
static bool qless(const attr_qlookup &a, const attr_qlookup &b) {
    return strcmp(a.text, b.text) < 0;
}

// Build the sorted name table: each type's name, then its values.
static void a_q_create_table() {
    free(q_att_table);
    q_att_table = nullptr;
    q_att_size = 0;
    int n = 0;
    for (int t = 1; t < total_types; t++)
        n += attr_table[t].entries;
    q_att_table = (attr_qlookup *)malloc(sizeof(attr_qlookup) * size_t(n > 0 ? n : 1));
    if (q_att_table == nullptr) return;
    for (int t = 1; t < total_types; t++) {
        q_att_table[q_att_size++] = {attr_table[t].type, t, -1};
        for (int v = 1; v < attr_table[t].entries; v++)
            q_att_table[q_att_size++] = {attr_table[t].list[v], t, v};
    }
    std::sort(q_att_table, q_att_table + q_att_size, qless);
}

static void find_dup_values() {
    for (int i = 1; i < q_att_size; i++)
        if (strcmp(q_att_table[i - 1].text, q_att_table[i].text) == 0)
            v_err("Warning: attribute value ", q_att_table[i].text, " duplicated");
}

// Parse the attribute file: type declarations up to "%" or the end of input.
static void gettypes() {
    scratch = (int *)malloc(sizeof(int) * MAXVALUES * MAXVALUES);
    if (scratch == nullptr) return;
    resetscratch();
    cur = 0;
    previous = 0;
    valpending = 0;
    int expected = E_TYPE | E_END;
    while (expected) {
        int t = v_peep();
        if (!(kindof(t) & expected)) v_err("Inappropriate", tok2str(t), "");
        expected = onetoken(t, expected);
        if (t != T_EOF) v_next();
    }
    finishtype();
    while (v_peep() != T_EOF)
        v_next();
    a_q_create_table();
    find_dup_values();
    free(scratch);
    scratch = nullptr;
}

void readattr(const char *file) {
    file_operation = "attribute input";
    v_stat = 0;
    if (openfile(file, 0))
        gettypes();
    else
        closeall();
    int types = total_types - 1;
    snprintf(read_what, SUMMARYLEN, "%d attribute%s, %d values", types, types == 1 ? "" : "s",
             q_att_size - types);
    file_operation = "";
}
