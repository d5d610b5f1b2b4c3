// Expansion: each node whose name has a rule gets children from the rule's right-hand
// side, alternatives drawn at random and pieces chosen by guards; every other node
// becomes a leaf with a lookup record. Attachments after node names become the
// node's properties.
#include "syn_cf.h"
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "input_base.h"
#include "lex_scan.h"
#include "misc.h"
#include "pending.h"
#include "syn_tran.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "trees.h"
#include "morphology.h"
#include "syn_globals.h"
#include "utilities.h"

using uchar = unsigned char;

int treestate = 0;
volatile sig_atomic_t abortreq = 0;

// ---- small readers of rule text

char *getident(const uchar **position) {
    const uchar *p = *position;
    while (isidentch(*p))
        p++;
    size_t n = size_t(p - *position);
    char *id = (char *)malloc(n + 1);
    if (id) {
        memcpy(id, *position, n);
        id[n] = 0;
    }
    *position = p;
    return id;
}

// The status text of the last preselection lookup, whatever its number.
static const char *pre_text() {
    return pre_status >= 0 && pre_status <= 6 ? pre_error[pre_status] : "";
}

static void pre_failed() { v_err("Preselection: ", pre_text(), bad_pst ? bad_pst : ""); }

// The end of an attribute list item or list starting at p: ',' or ']' of this list.
static const uchar *itemend(const uchar *p) {
    while (*p && *p != ',' && *p != ']')
        p = *p == VARMARK || (*p == '!' && p[1] && p[1] <= MAXGUARD) ? p + (p[1] ? 2 : 1) : p + 1;
    return p;
}

// ---- lookup records

void terminal_node(treenode *node) {
    if (node == nullptr || node->dictionary || d_table_count >= MAXLOOKUPS) return;
    t_dict_lookup *l = &dict_table[d_table_count];
    release_lookup(l);
    node->dictionary = l;
    node->index = d_table_count++;
}

// ---- restrictions

// The fields of a restriction string, each without its '|'.
static std::vector<std::string> fields_of(const char *r) {
    std::vector<std::string> f;
    if (r == nullptr) return f;
    std::string cur;
    for (; *r; r++)
        if (*r == '|') {
            f.push_back(cur);
            cur.clear();
        } else {
            cur += *r;
        }
    if (!cur.empty()) f.push_back(cur);
    return f;
}

char *add_restriction(char *restrictions, int f, const char *pat, int len) {
    std::vector<std::string> fields = fields_of(restrictions);
    free(restrictions);
    if (f < 1) f = 1;
    while (int(fields.size()) < f)
        fields.push_back("?");
    std::string &field = fields[size_t(f - 1)];
    if (field == "?")
        field.assign(pat, size_t(len));
    else
        field += "," + std::string(pat, size_t(len));
    std::string out;
    for (const std::string &s : fields)
        out += s + "|";
    return v_strdup(out.c_str());
}

// ---- attachments

// 8 name: a copy of the newest transformation of that name.
static const uchar *attach_trans(treenode *node, const uchar *p) {
    char *name = getident(&p);
    if (name == nullptr) return p;
    transformation *t = trans_stack;
    for (; t; t = t->next)
        if (strcmp(t->name, name) == 0 && (t->first || t->functionPtr || strcmp(name, BARRIER)))
            break;
    if (t == nullptr) {
        v_err(" - Bad Transformation Name: ", name, "");
    } else if (transformation *c = (transformation *)malloc(sizeof(transformation))) {
        *c = *t;
        c->name = v_strdup(t->name);
        c->next = nullptr;
        transformation **end = &node->transformation;
        while (*end)
            end = &(*end)->next;
        *end = c;
    }
    free(name);
    return p;
}

// 14 tag: the node shows the word of that preselection.
static const uchar *attach_pre(treenode *node, const uchar *p) {
    const uchar *q = find_pst(p, 0);
    p = q > p ? q : skip_compattr(p + 1, 1, 0);
    treenode *rhs = pre_match ? pre_match->RHS : nullptr;
    if (pre_status == 6 && rhs && rhs->dictionary) {
        node->dictionary = rhs->dictionary;
        node->index = rhs->index;
    } else {
        pre_failed();
    }
    return p;
}

// 19, optional '-', digits: the frequency change; the digits saturate at MAXFREQ.
static const uchar *attach_freq(treenode *node, const uchar *p) {
    int neg = *p == '-';
    if (neg) p++;
    if (*p < '0' || *p > '9') return p; // no number: nothing to change
    int n = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        n = n >= MAXFREQ ? MAXFREQ : n * 10 + (*p - '0');
    if (n > MAXFREQ) n = MAXFREQ;
    node->vf = neg ? -n : n;
    return p;
}

// A double-quoted word pattern: the node's preferred word.
static const uchar *attach_pref(treenode *node, const uchar *p) {
    const uchar *start = ++p;
    while (*p && *p != '"')
        p++;
    free(node->preferredchoice);
    node->preferredchoice = (char *)malloc(size_t(p - start) + 1);
    if (node->preferredchoice) {
        memcpy(node->preferredchoice, start, size_t(p - start));
        node->preferredchoice[p - start] = 0;
    }
    return *p ? p + 1 : p;
}

// '/' F '=' patterns and their end marker: a restriction on lexicon field F.
static const uchar *attach_restr(treenode *node, const uchar *p) {
    int f = p[1];
    const uchar *pat = p + 3, *end = syn_skip_patterns(pat);
    int len = int(end - pat) - (end > pat && end[-1] == RC_ENDPAT ? 1 : 0);
    node->restrictions = add_restriction(node->restrictions, f, (const char *)pat, len);
    return end;
}

// '@' F [':' tag] ['[' list ']']: an indirection.
static const uchar *attach_indir(treenode *node, const uchar *p) {
    int f = *p;
    if (f == 0) return p;
    p++;
    s_indirection *ind = create_indir_node();
    if (ind) ind->fieldnum = f;
    if (*p == ':') {
        p++;
        char *tag = getident(&p);
        if (ind)
            ind->tag = tag;
        else
            free(tag);
    }
    if (*p == '[') {
        const uchar *start = ++p;
        while (*p && *p != ']')
            p = itemend(p) + (*itemend(p) == ',' ? 1 : 0);
        if (ind) {
            ind->attributes = (char *)malloc(size_t(p - start) + 1);
            if (ind->attributes) {
                memcpy(ind->attributes, start, size_t(p - start));
                ind->attributes[p - start] = 0;
            }
        }
        if (*p == ']') p++;
    }
    if (ind) add_to_indir_list(&node->indirections, ind);
    return p;
}

// Does the item [p, end) name a preselection?
static int names_pre(const uchar *p, const uchar *end) {
    for (; p < end; p++)
        if (*p == RC_PRE) return 1;
    return 0;
}

// One compound of a node's attribute list: from the text, a preselection's tag, or
// a preselected word's entry.
static comp_attr list_item(const uchar *p, const uchar *end) {
    if (!names_pre(p, end)) {
        text_to_comp_struct(p, 1);
        comp_attr c = comp_attr_register;
        comp_attr_register = nullptr;
        return c;
    }
    analyze_pre(p);
    comp_attr built = comp_attr_register, c = nullptr;
    comp_attr_register = nullptr;
    if (attr_form == 3) return built;
    purge_comp_attr(&built);
    if (attr_form == 2 && pre_status >= 4 && pre_match)
        c = dup_decon_comp_attr(pre_match->PST);
    else if (attr_form == 1 && pre_status == 6)
        c = attr_from_pre();
    else
        pre_failed();
    return c;
}

// '[' items ']': each item adds a compound (kinds 2 and 7) or the transformation
// form applies (kind 4).
static const uchar *attach_list(treenode *node, const uchar *p, int kind) {
    p++;
    if (kind == RK_TRANS) construct_attr_tran(node, p);
    while (*p && *p != ']') {
        const uchar *end = itemend(p);
        if (kind != RK_TRANS && end > p) append_attr(&node->attributes, list_item(p, end));
        p = *end == ',' ? end + 1 : end;
    }
    return *p == ']' ? p + 1 : p;
}

const uchar *add_attachments(treenode *node, const uchar *text, int rule_kind) {
    const uchar *p = text;
    if (node == nullptr || p == nullptr) return p;
    for (;;) {
        if (*p == RC_TRANS)
            p = attach_trans(node, p + 1);
        else if (*p == RC_PRE)
            p = attach_pre(node, p);
        else if (*p == RC_FREQ)
            p = attach_freq(node, p + 1);
        else if (*p == '"')
            p = attach_pref(node, p);
        else if (*p == '/' && p[1] && p[2] == '=')
            p = attach_restr(node, p);
        else if (*p == '@')
            p = attach_indir(node, p + 1);
        else if (*p == '[')
            p = attach_list(node, p, rule_kind);
        else
            return p;
    }
}

// ---- expansion

static void clearvars() {
    for (int v = 1; v <= MAXVARS; v++)
        purge_comp_attr(&variable_table[v]);
}

static void setvar(int v, comp_attr c) {
    purge_comp_attr(&variable_table[v]);
    variable_table[v] = c;
}

// 5 v (INHERIT) or 6 v (CHOOSE) and a compound; p at the compound.
static const uchar *declare(treenode *node, int kw, int v, const uchar *p) {
    const uchar *q = text_to_comp_array(p, 1);
    if (attr_index == 0) return q;
    comp_attr found = kw == 5 ? find_attr(node->attributes) : nullptr;
    setvar(v, found ? dup_decon_comp_attr(found) : make_comp_attr());
    return q;
}

// 16 v and a preselection reference; p at the reference.
static const uchar *select_var(int v, const uchar *p) {
    const uchar *q = analyze_pre(p);
    comp_attr built = comp_attr_register;
    comp_attr_register = nullptr;
    purge_comp_attr(&built);
    if (attr_form == 3) {
        v_err("No preselection token in SELECT clause", "", "");
    } else if (attr_form == 2 && pre_status >= 4 && pre_match) {
        setvar(v, dup_decon_comp_attr(pre_match->PST));
    } else if (attr_form == 1 && pre_status == 6) {
        comp_attr c = attr_from_pre();
        if (c) setvar(v, c);
    } else {
        pre_failed();
    }
    return q > p ? q : skip_compattr(p, 1, 1);
}

// ' ' name and attachments: a new child (a copy of the main tree for ROOT in the extra
// roots) appended to node's children.
static const uchar *add_child(treenode *node, const uchar *p) {
    char *name = getident(&p);
    if (name == nullptr) return p;
    treenode *child =
        strcmp(name, "ROOT") == 0 && treestate == 1 && root ? copytree(root) : makenode(name);
    free(name);
    if (child == nullptr) return p;
    treenode **end = &node->son;
    while (*end)
        end = &(*end)->sibling;
    *end = child;
    return add_attachments(child, p, RK_CF);
}

// From inside a group's alternative: past the ')' that closes the group.
static const uchar *leave_group(const uchar *p) {
    while (*p && *p != ')')
        p = *p == '(' ? syn_skip_group(p) : *p == '|' ? p + 1 : syn_next_unit(p);
    return *p ? p + 1 : p;
}

// A piece skipped whole: up to the next '<', '>' or the end.
static const uchar *skip_piece(const uchar *p) {
    while (*p && *p != '<' && *p != '>')
        p = *p == '(' ? syn_skip_group(p) : syn_next_unit(p);
    return p;
}

// '<' guard ':' piece: the piece is expanded when the guard holds.
static const uchar *guarded(treenode *node, const uchar *p, int *held) {
    current_node = node;
    end_guard = nullptr;
    int r = m_guard(p);
    const uchar *q = end_guard;
    if (q == nullptr || q < p) // the guard's end is its ':'
        for (q = p; *q && *q != ':'; q++) {
        }
    if (*q == ':') q++;
    if (!r) return skip_piece(q);
    *held = 1;
    return q;
}

// Walk the rule text of node, adding its children.
static void walk(treenode *node, const uchar *p) {
    int held = 0; // a guard was true
    while (*p) {
        uchar c = *p;
        if ((c == 5 || c == 6 || c == 16) && (p[1] < 1 || p[1] > MAXVARS)) {
            p = syn_next_unit(p);
        } else if (c == 5 || c == 6) {
            p = declare(node, c, p[1], p + 2);
        } else if (c == 16) {
            p = select_var(p[1], p + 2);
        } else if (c == ' ') {
            p = add_child(node, p + 1);
        } else if (c == '(') {
            p = p[1] < 1 ? syn_skip_group(p) : syn_alternative(p, getrandom(p[1]));
        } else if (c == '|') {
            p = leave_group(p + 1);
        } else if (c == '<') {
            if (held) return;
            p = guarded(node, p + 1, &held);
        } else if (c == '>') {
            if (held) return;
            p++;
        } else {
            p = syn_next_unit(p);
        }
    }
}

void expand_node(treenode *node) {
    if (node == nullptr) return;
    const char *name = node->name ? node->name : "";
    if (nodecount > MAXNODES || abortreq) {
        v_err("cf expansion terminated", name, "");
        terminal_node(node);
        return;
    }
    current_node = node;
    const char *rule = getrule(name);
    if (rule == nullptr) {
        terminal_node(node);
        return;
    }
    clearvars();
    walk(node, (const uchar *)rule);
    if (node->son == nullptr) terminal_node(node);
    clearvars();
}

void expand_tree(treenode *node) {
    if (node == nullptr) return;
    if (treestate == 1 && node->name && strcmp(node->name, "ROOT") == 0) return;
    expand_node(node);
    for (treenode *c = node->son; c; c = c->sibling)
        expand_tree(c);
}
