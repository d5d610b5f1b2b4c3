// The syntax file reader: every rule is checked and stored as one compact rule text.
#include "syn_read.h"
#include <cstdlib>
#include <cstring>
#include "attr_fns.h"
#include "attr_list.h"
#include "input_base.h"
#include "misc.h"
#include "syn_misc.h"
#include "terminals.h"

syn_rule *syntax_stack = nullptr;
transformation *trans_stack = nullptr;
int gInMemory = 0;

// What is being read.
enum : int {
    A_GUARD = 1,
    A_RHS = 2,
    A_TGUARD = 3,
    A_TRHS = 4,
    A_INDIR = 5,
    A_VARDECL = 6,
    A_PRERHS = 7,
    A_PRETAG = 8,
};

// A rule text being built; a text that would reach CFBUFLEN bytes drops the rule.
struct textbuf {
    unsigned char d[CFBUFLEN];
    int len;
};

static textbuf cf_buf, guardbuf; // rule (or right-hand side) text; transformation guard
static textbuf *out = &cf_buf;
static int activity, errorflag, halt;
static char varnames[MAXVARS + 1][VARNAMELEN];
static int curvar;
static int posstack[MAXNEST], cvstack[MAXNEST], altcount[MAXNEST];
static int inlist; // 1 while an attribute list's items are read

// The symbols right-hand sides name, each with its first use; checked against the
// rules and the word categories when the file ends.
constexpr int MAXSYMS = 2000;
static struct {
    char name[IDENTLEN], rule[IDENTLEN];
    place at;
} syms[MAXSYMS];
static int nsyms, rulesyms; // rulesyms: the first symbol the current rule added
static int stored;          // rules and transformations this read kept

// A rule name met where a right-hand side went on: the "%" before it is missing.
static char nextname[IDENTLEN];
static int nextrule;

// A message that drops the rule: the reader resumes at the next "%".
static void drop(const char *a, const char *b = "", const char *c = "") {
    if (!halt) v_err(a, b, c);
    errorflag = halt = 1;
}

static void put(int c) {
    if (halt || c <= 0 || c > 255) return;
    if (out->len >= CFBUFLEN - 1) {
        drop("Rule too long. ");
        return;
    }
    out->d[out->len++] = (unsigned char)c;
}

static void puttext(const char *s) {
    for (; *s; s++)
        put((unsigned char)*s);
}

static int isnumber(const char *s) { return s[0] >= '0' && s[0] <= '9'; }

// The leading number of identbuf as a byte 1..lim, or 0.
static int numbyte(int lim) {
    int n = isnumber(identbuf) ? satatoi(identbuf) : 0;
    return n >= 1 && n <= lim ? n : 0;
}

// ---- compounds

// A declared variable of that name, newest first; 0 when none.
static int findvar(const char *name) {
    for (int v = curvar - 1; v >= 1; v--)
        if (strncmp(varnames[v], name, VARNAMELEN - 1) == 0) return v;
    return 0;
}

// One component name: a variable (when allowed) or an attribute or type name.
static void compname(int vars) {
    int v = vars ? findvar(identbuf) : 0;
    if (v) {
        put(RC_VAR);
        put(v);
    } else if (lookup_attr(identbuf)) {
        puttext(identbuf);
    } else {
        drop("Unknown attribute", identbuf);
    }
}

// A compound attribute: names separated by '.' or '/', a leading '/' allowed. In a
// preselection attachment (presel) a second name or a '/' ends it.
static void read_compattr(int vars, int presel = 0) {
    int want = 1; // a name is expected
    if (v_peep() == '/') {
        put('/');
        v_next();
    }
    while (!halt) {
        int t = v_peep();
        if (t == T_IDENT) {
            if (!want && presel) break;
            // in a list, a name that is no attribute starts the next node: "]" is missing
            if (!want && inlist && !findvar(identbuf) && !lookup_attr(identbuf)) break;
            if (!want) return drop("Unexpected identifier: ", identbuf, " in attribute");
            compname(vars);
            want = 0;
        } else if (t == '.' || t == '/') {
            if (want) return drop("Unexpected ", tok2str(t), " in attribute");
            if (t == '/' && presel) break;
            put(t);
            want = 1;
        } else {
            break;
        }
        v_next();
    }
    if (want) drop("Missing compound attribute.");
}

// Read a compound into a separate text (for declarations that copy it).
static void compound_text(int vars, unsigned char *dst, int *n) {
    int mark = out->len;
    read_compattr(vars);
    *n = out->len - mark;
    memcpy(dst, out->d + mark, size_t(*n));
    out->len = mark;
}

// ---- node attachments

static void read_quoted(); // a double-quoted literal, quotes stored

// One item of an attribute list.
// Indirection lists are read after the rule's variables are gone: no variable there.
static void listitem() {
    int t = v_peep(), vars = activity != A_INDIR;
    if (t == T_PRE) {
        put(RC_PRE);
        v_next();
        read_compattr(vars);
    } else if (t == '!') {
        if (activity != A_INDIR) return drop("! not permitted in this context.");
        put('!');
        v_next();
        read_compattr(vars);
    } else if (t == '-') {
        if (activity != A_TRHS) return drop("MINUS not permitted in this context.");
        put('-');
        v_next();
        read_compattr(vars);
    } else if (t == T_IDENT && isnumber(identbuf) && activity == A_TRHS) {
        int n = numbyte(MAXGUARD);
        v_next();
        if (v_peep() != '!' || n == 0) return drop("! missing");
        put('!');
        put(n);
        v_next();
        read_compattr(vars);
    } else {
        read_compattr(vars);
        if (!halt && v_peep() == T_PRE) {
            put(RC_PRE);
            v_next();
            read_compattr(vars);
        }
    }
}

// "[" items separated by "," "]". A missing "]" is reported and the rule kept.
static void read_attrlist() {
    put('[');
    v_next();
    int item = 0; // an item was just read
    while (!halt) {
        int t = v_peep();
        if (t == ']') {
            put(']');
            v_next();
            return;
        }
        if (t == ',') {
            put(',');
            v_next();
            item = 0;
        } else if (!item &&
                   (t == T_IDENT || t == '/' || t == '.' || t == T_PRE || t == '!' || t == '-')) {
            int outer = inlist;
            inlist = 1;
            listitem();
            inlist = outer;
            item = 1;
        } else {
            v_err("Missing ] after attribute list, before", tok2str(t), "");
            return;
        }
    }
}

// Does t end the patterns of a restriction?
static int endspattern(int t) {
    return t == T_PERCENT || t == '(' || t == ')' || t == '/' || t == ';' || t == '<' || t == '>' ||
           t == '[' || t == '|' || t == T_EOF;
}

// "/" F "=" patterns: a restriction on lexicon field F.
static void read_restriction() {
    int f = numbyte(254);
    if (f == 0) return drop("Missing field number in restriction.", identbuf);
    v_next();
    put('/');
    put(f);
    if (v_peep() == '=')
        v_next();
    else {
        v_err("Expecting equals ['='].", "", "");
        errorflag = 1;
    }
    put('=');
    int start = 1; // at the start of a pattern
    for (int t = v_peep(); !halt && !endspattern(t); t = v_peep()) {
        if (t == T_IDENT) {
            if (!start) break;
            puttext(identbuf);
            start = 0;
        } else if (t == '"') {
            read_quoted();
            start = 0;
            continue;
        } else if (t == ',') {
            if (start) return drop("Spurious comma in restriction.");
            put(',');
            start = 1;
        } else {
            put(t);
        }
        v_next();
    }
    put(RC_ENDPAT);
}

static void read_quoted() {
    put('"');
    v_next();
    for (int t = v_peep(); t != '"'; t = v_peep()) {
        if (t == T_EOF) return drop("Unmatched Quote.");
        if (t == T_IDENT)
            puttext(identbuf);
        else
            put(t);
        v_next();
    }
    put('"');
    v_next();
}

// "@" F [":" tag] ["[" list "]"]: an indirection.
static void read_indirection() {
    v_next();
    int f = v_peep() == T_IDENT ? numbyte(254) : 0;
    if (f == 0) return drop("Missing field number in indirection.");
    v_next();
    put('@');
    put(f);
    if (v_peep() == ':') {
        v_next();
        if (v_peep() != T_IDENT) return drop("Expecting tag name.");
        put(':');
        puttext(identbuf);
        v_next();
    }
    if (v_peep() == '[') {
        int saved = activity;
        activity = A_INDIR;
        read_attrlist();
        activity = saved;
    }
}

// "+" or "$" and a number: a frequency change.
static void read_frequency(int sign) {
    v_next();
    put(RC_FREQ);
    if (sign == '$') put('-');
    int t = v_peep();
    if (t == T_IDENT)
        for (const char *s = identbuf; isnumber(s); s++)
            put(*s);
    else
        v_err("Improper token follows + or $: ", tok2str(t), "");
    if (t != T_EOF) v_next();
}

// One item after "/".
static void slashitem() {
    int t = v_peep();
    if (t == T_IDENT) {
        read_restriction();
    } else if (t == T_PRE) {
        put(RC_PRE);
        v_next();
        read_compattr(0, 1);
    } else if (t == '"') {
        read_quoted();
    } else if (t == '+' || t == '$') {
        read_frequency(t);
    } else if (t == '@') {
        read_indirection();
    } else {
        drop("Improper token follows / : ", tok2str(t));
    }
}

static void read_attachments() {
    if (v_peep() == '[') read_attrlist();
    while (!halt && v_peep() == '/') {
        v_next();
        slashitem();
    }
}

// Note a symbol of a right-hand side at its first use.
static void addsym(const char *name, place at) {
    for (int i = 0; i < nsyms; i++)
        if (strcmp(syms[i].name, name) == 0) return;
    if (nsyms >= MAXSYMS) return;
    bcopy_str(syms[nsyms].name, name, IDENTLEN);
    bcopy_str(syms[nsyms].rule, file_position, IDENTLEN);
    syms[nsyms++].at = at;
}

// t1:t2:...:name — stored as a space and the name, then 8 and each ti. In a context-free
// right-hand side, a name followed by "=" is the next rule's.
static void read_node() {
    char names[MAXNEST][IDENTLEN];
    int n = 0;
    place at = head_place();
    bcopy_str(names[n++], identbuf, IDENTLEN);
    v_next();
    if (activity == A_RHS && v_peep() == '=') {
        bcopy_str(nextname, names[0], IDENTLEN);
        nextrule = 1;
        return;
    }
    while (v_peep() == ':') {
        v_next();
        if (v_peep() != T_IDENT) return drop("Colon followed by ", tok2str(v_peep()));
        if (n < MAXNEST)
            bcopy_str(names[n++], identbuf, IDENTLEN);
        else
            return drop("Rule too long. ");
        v_next();
    }
    put(' ');
    puttext(names[n - 1]);
    if (activity == A_RHS || activity == A_PRERHS) addsym(names[n - 1], at);
    for (int i = 0; i < n - 1; i++) {
        put(RC_TRANS);
        puttext(names[i]);
    }
    read_attachments();
}

// ---- variables

// A new variable of the current name in identbuf; 0 when all are in use.
static int newvar() {
    if (curvar > MAXVARS) {
        drop("Too many variables active. ", identbuf);
        return 0;
    }
    bcopy_str(varnames[curvar], identbuf, VARNAMELEN);
    return curvar++;
}

// Names separated by ',' up to ':' (consumed); their variable numbers into vars.
static int read_varnames(int *vars) {
    int n = 0;
    while (!halt) {
        if (v_peep() != T_IDENT) {
            drop("Improper token: ", tok2str(v_peep()));
            return 0;
        }
        int v = newvar();
        if (v == 0) return 0;
        vars[n++] = v;
        v_next();
        if (v_peep() == ',') {
            v_next();
            continue;
        }
        if (v_peep() == ':') {
            v_next();
            return n;
        }
        drop("Improper token: ", tok2str(v_peep()));
    }
    return 0;
}

// INHERIT or CHOOSE: groups of names, ':' and a compound each.
static void read_vardecl(int kw) {
    v_next();
    int saved = activity;
    activity = A_VARDECL;
    do {
        int vars[MAXVARS + 1];
        int n = read_varnames(vars), len;
        static unsigned char comp[CFBUFLEN];
        if (halt) break;
        compound_text(0, comp, &len);
        for (int i = 0; i < n; i++) {
            put(kw);
            put(vars[i]);
            for (int k = 0; k < len; k++)
                put(comp[k]);
        }
    } while (!halt && v_peep() == ',' && (v_next(), 1));
    if (!halt && v_peep() == ';') v_next();
    activity = saved;
}

// SELECT names ':' [compound token] | _in_ source compound [';'].
static void read_select() {
    v_next();
    int vars[MAXVARS + 1];
    int n = read_varnames(vars), flen = 0, slen;
    static unsigned char first[CFBUFLEN], source[CFBUFLEN];
    if (halt) return;
    int t = v_peep();
    if (t == T_IDENT || t == '/') {
        compound_text(1, first, &flen);
        if (v_peep() != T_EOF) v_next();
    } else if (t == T_PRE) {
        v_next();
    } else {
        return drop("Improper token: ", tok2str(t));
    }
    compound_text(1, source, &slen);
    if (!halt && v_peep() == ';') v_next();
    for (int i = 0; i < n; i++) {
        put(T_SELECT);
        put(vars[i]);
        for (int k = 0; k < flen; k++)
            put(first[k]);
        put(RC_PRE);
        for (int k = 0; k < slen; k++)
            put(source[k]);
    }
}

// ---- rule bodies

// A guard: up to and including ':'.
static void read_guard() {
    activity = A_GUARD;
    while (!halt) {
        int t = v_peep();
        if (t == T_IDENT || t == '/') {
            read_compattr(0);
            continue;
        }
        if (t == T_PRE || t == T_IS) {
            put(t);
            v_next();
            read_compattr(1);
            continue;
        }
        if (t != ',' && t != '|' && t != '(' && t != ')' && t != ':')
            return drop("Encountered ", tok2str(t), " instead of colon.");
        put(t);
        v_next();
        if (t == ':') return;
    }
}

static void opengroup(int *depth) {
    if (*depth >= MAXNEST - 1) return drop("Choices Nested too deep. ");
    put('(');
    posstack[*depth] = out->len;
    put(1);
    put('|');
    cvstack[*depth] = curvar;
    altcount[*depth] = 1;
    (*depth)++;
}

// A context-free right-hand side, up to "%", "<", ">" or the end of input.
static void read_rhs() {
    activity = A_RHS;
    int depth = 0;
    while (!halt && !nextrule) {
        int t = v_peep();
        if (t == T_PERCENT || t == '<' || t == '>' || t == T_EOF) break;
        if (t == T_IDENT) {
            read_node();
            continue;
        }
        if (t == T_INHERIT || t == T_CHOOSE) {
            read_vardecl(t);
            continue;
        }
        if (t == T_SELECT) {
            read_select();
            continue;
        }
        if (t == '(') {
            opengroup(&depth);
        } else if (t == '|') {
            if (depth == 0) return drop("| appears outside parentheses");
            if (++altcount[depth - 1] > MAXALTS) return drop("Rule too long. ");
            put('|');
            curvar = cvstack[depth - 1];
        } else if (t == ')') {
            if (depth == 0) return drop("Unmatched )");
            put(')');
            depth--;
            if (!halt) out->d[posstack[depth]] = (unsigned char)altcount[depth];
            curvar = cvstack[depth];
        } else {
            return drop("Improper token: ", tok2str(t));
        }
        v_next();
    }
    if (depth > 0) drop("There are unmatched ('s");
}

static void read_cf() {
    int guarded = 0;
    while (!halt && !nextrule) {
        int t = v_peep();
        if (t == T_PERCENT || t == T_EOF) break;
        if (t == '<') {
            put('<');
            v_next();
            read_guard();
            guarded = 1;
        } else if (t == '>') {
            put('>');
            v_next();
        }
        put(RC_RHS);
        int before = curvar;
        read_rhs();
        if (guarded) curvar = before;
    }
}

// PRESELECT: tag compounds, each with an optional ':' node, separated by ';'.
static void read_preselect() {
    while (!halt) {
        int t = v_peep();
        if (t == T_PERCENT || t == T_EOF) return;
        activity = A_PRETAG;
        read_compattr(0);
        if (!halt && v_peep() == ':') {
            v_next();
            put(':');
            activity = A_PRERHS;
            if (v_peep() != T_IDENT) return drop("Improper token: ", tok2str(v_peep()));
            read_node();
        }
        t = v_peep();
        if (t == ';') {
            put(';');
            v_next();
        } else if (t != T_PERCENT && t != T_EOF) {
            return drop("Expecting ; between clauses, not", tok2str(t));
        }
    }
}

// One sub-rule of a transformation: guard ':' right-hand side.
static int read_subtrans(sub_trans ***end) {
    out = &guardbuf;
    out->len = 0;
    activity = A_TGUARD;
    int items = 0;
    while (!halt) {
        int t = v_peep();
        if ((t == T_IDENT || t == '*') && ++items > MAXGUARD) {
            drop("Rule too long. ");
        } else if (t == T_IDENT) {
            put(' ');
            puttext(identbuf);
            v_next();
            if (v_peep() == '[') read_attrlist();
        } else if (t == '*') {
            put('*');
            v_next();
        } else if (t == ':') {
            v_next();
            break;
        } else {
            drop("Expecting Colon.");
        }
    }
    out = &cf_buf;
    out->len = 0;
    activity = A_TRHS;
    while (!halt && v_peep() == T_IDENT)
        read_node();
    int t = v_peep();
    if (t != T_EOF && t != T_PERCENT) v_next();
    if (halt) return 0;
    sub_trans *s = (sub_trans *)calloc(1, sizeof(sub_trans));
    guardbuf.d[guardbuf.len] = 0;
    cf_buf.d[cf_buf.len] = 0;
    if (s) {
        s->guard = v_strdup((const char *)guardbuf.d);
        s->rule = v_strdup((const char *)cf_buf.d);
        **end = s;
        *end = &s->next;
    }
    return 1;
}

static void free_subs(sub_trans *s) {
    while (s) {
        sub_trans *next = s->next;
        free(s->guard);
        free(s->rule);
        free(s);
        s = next;
    }
}

static void read_transformation(const char *name) {
    int priority = 5;
    if (v_peep() == T_PRIORITY) {
        v_next();
        int p = v_peep() == T_IDENT && isnumber(identbuf) ? satatoi(identbuf) : 0;
        if (p == 0) v_err("Expecting Transformation Priority.", "", "");
        if (p > 0) priority = p;
        if (v_peep() != T_EOF) v_next();
    }
    sub_trans *first = nullptr, **end = &first;
    while (!halt && v_peep() != T_PERCENT && v_peep() != T_EOF)
        read_subtrans(&end);
    out = &cf_buf;
    if (errorflag) return free_subs(first);
    transformation *t = (transformation *)calloc(1, sizeof(transformation));
    char *copy = t ? v_strdup(name) : nullptr;
    if (copy == nullptr) {
        free(t);
        free_subs(first);
        v_err("Inadequate working space", "", "");
        return;
    }
    *t = {copy, priority, first, nullptr, trans_stack};
    trans_stack = t;
    stored++;
}

// Store a context-free or preselection rule; 0 when the read must end.
static int store(const char *name) {
    cf_buf.d[cf_buf.len] = 0;
    if (!push_rule(name, (const char *)cf_buf.d)) {
        v_err("Inadequate working space", "", "");
        return 0;
    }
    if (strcmp(name, "ROOT") == 0) v_stat = 2;
    stored++;
    return 1;
}

// After a rule dropped for an error: pass over the rest of it up to its "%", saying
// what was passed over.
static void skiprule() {
    int skipped = 0;
    while (v_peep() != T_PERCENT && v_peep() != T_EOF) {
        v_next();
        skipped = 1;
    }
    if (!errorflag || !skipped) return;
    if (v_peep() == T_EOF)
        v_printf(LOGCORE, "  skipped to the end of the file");
    else
        v_printf(LOGCORE, "  skipped to the next rule after line %d", head_place().line);
}

// One rule: name "=" body "%". Returns 0 when the read must end.
static int readrule() {
    char name[IDENTLEN];
    if (nextrule) { // the name was read as part of the rule before
        bcopy_str(name, nextname, IDENTLEN);
        nextrule = 0;
    } else {
        int t = v_peep();
        if (t != T_IDENT) {
            v_err("Encountered ", tok2str(t), " instead of rule name.");
            v_next();
            return 1;
        }
        bcopy_str(name, identbuf, IDENTLEN);
        v_next();
    }
    bcopy_str(file_position, name, FPOSLEN);
    rulesyms = nsyms;
    if (v_peep() == '=')
        v_next();
    else
        v_err("Rule name must be followed by =. ", "", "");
    errorflag = halt = 0;
    curvar = 1;
    out = &cf_buf;
    cf_buf.len = 0;
    int ok = 1;
    if (v_peep() == T_TRANSFORMATION) {
        v_next();
        read_transformation(name);
    } else {
        if (strcmp(name, "PRESELECT") == 0)
            read_preselect();
        else
            read_cf();
        if (!errorflag) ok = store(name);
    }
    if (errorflag) nsyms = rulesyms; // a dropped rule names nothing
    if (nextrule) {
        v_err("Missing % before rule", nextname, "");
        return ok;
    }
    skiprule();
    v_next();
    return ok;
}

// Every symbol that is neither a rule nor a word category, at its first use. Only
// once the word categories are loaded: before that every word would be one.
static void checksymbols() {
    if (terminal_count == 0) return;
    for (int i = 0; i < nsyms; i++) {
        if (getrule(syms[i].name) || lookup_terminal(syms[i].name) >= 0) continue;
        bcopy_str(file_position, syms[i].rule, FPOSLEN);
        pin_place(syms[i].at);
        v_err("Undefined symbol", syms[i].name, "(neither a rule nor a word category)");
        unpin_place();
    }
}

void read_syntax(const char *file) {
    file_operation = "Syntax Input";
    v_stat = 0;
    if (!push_barriers()) {
        v_err("Inadequate working space", "", "");
        file_operation = "";
        return;
    }
    nsyms = stored = nextrule = 0;
    if (openfile(file, 0)) {
        while (v_peep() != T_EOF || nextrule)
            if (!readrule()) break;
        checksymbols();
    }
    snprintf(read_what, SUMMARYLEN, "%d rule%s", stored, stored == 1 ? "" : "s");
    closeall();
    file_position[0] = 0;
    file_operation = "";
}
