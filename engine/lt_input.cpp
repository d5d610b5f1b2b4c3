// The LXTRANSF reader:
//   RULE number [ '(' name ':' type { ',' ... } ')' ] pattern { _and_ pattern } _makes_ rhs %
// A pattern is word | category | attributes | rest; a rule with a fault is not loaded
// and reading goes on after its '%'.
#include "lt_input.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "attr_fns.h"
#include "attr_list.h"
#include "input_base.h"
#include "lex_scan.h"
#include "lt_mem.h"
#include "misc.h"
#include "trees.h"

using uchar = unsigned char;

constexpr int T_BAR = '|';
constexpr const char *PATTERN_END = "'|' _and_ _lsp_ _makes_ _rhs_";

// A bounded text being collected.
struct part {
    char *buf;
    int cap, len;
    // Append a byte; 0 when it does not fit. NUL never enters a text.
    int add(int c) {
        if (c == 0) return 1;
        if (len >= cap - 1) return 0;
        buf[len++] = char(c);
        buf[len] = 0;
        return 1;
    }
    int addtext(const char *s) {
        for (; *s; s++)
            if (!add((uchar)*s)) return 0;
        return 1;
    }
    void clear() {
        len = 0;
        buf[0] = 0;
    }
};

static char wordbuf[LTPARTLEN], catbuf[LTPARTLEN], attrbuf[LTPARTLEN], restbuf[LTRESTLEN],
    rhsbuf[LTRHSLEN];
static part word{wordbuf, LTPARTLEN, 0}, cat{catbuf, LTPARTLEN, 0}, attrs{attrbuf, LTPARTLEN, 0},
    rest{restbuf, LTRESTLEN, 0}, rhs{rhsbuf, LTRHSLEN, 0};

static LTRULE *rule; // the rule being read

// Keywords that may not stand inside a rule: everything but the separators and '%'.
static int reserved(int t) {
    return t == T_INCLUDE || t == T_INHERIT || t == T_CHOOSE || t == T_RULE ||
           t == T_TRANSFORMATION || t == T_ILT || t == T_PRE || t == T_SELECT || t == T_IS ||
           t == T_DEFINE;
}

// The end of a pattern: a separator or the start of the right-hand side.
static int patternend(int t) { return t == T_PRIORITY || t == T_MAKES; }

// A token that ends a rule badly; its message, with what was expected. 1 when it was one.
static int badtoken(int t, const char *expected) {
    if (t == T_EOF)
        v_err("   Unexpected end of file.", "", "");
    else if (t == T_PERCENT)
        v_err("   Unexpected end of rule token encountered.  Expected one of the following: ",
              expected, "");
    else if (reserved(t))
        v_err("   Unexpected reserved word encountered.  Expected one of the following: ", expected,
              "");
    else
        return 0;
    return 1;
}

static void overflow(const char *expected) {
    v_err("   Buffer overflow.  Expected one of the following: ", expected, "");
}

// Append the head token to a text: an identifier's text, any other token's byte.
static int addtoken(part &p, int t) {
    if (t == LTVARBYTE) return 1; // that byte is the variables' mark
    return t == T_IDENT ? p.addtext(identbuf) : p.add(t);
}

// The instance of the rule's variable called name, -1 when it is none.
static int variable(const char *name) {
    for (lt_var_list *v = rule->rule_vars; v; v = v->next)
        if (strcmp(v->name, name) == 0) return v->index;
    return -1;
}

// ---- variable declarations

// '(' name ':' type { ',' name ':' type } ')', the '(' already read.
static int declarations() {
    lt_var_list **end = &rule->rule_vars;
    while (true) {
        if (v_peep() != T_IDENT) {
            v_err("   Syntax Error.", "1", "");
            return 0;
        }
        char name[IDENTLEN];
        bcopy_str(name, identbuf, IDENTLEN);
        v_next();
        if (v_peep() != ':') {
            v_err("   Syntax Error.", "2", "");
            return 0;
        }
        v_next();
        if (v_peep() != T_IDENT) {
            v_err("   Syntax Error.", "3", "");
            return 0;
        }
        if (!lookup_attr(identbuf) || att_value != -1) {
            v_err("   Attribute type unknown:", identbuf, "");
            return 0;
        }
        v_next();
        int index = new_lt_instance(att_class, -1);
        lt_var_list *v = (lt_var_list *)calloc(1, sizeof(lt_var_list));
        if (index < 0 || v == nullptr) {
            free(v);
            v_err(index < 0 ? "   Ran out of table space for attributes"
                            : "   Unable to allocate memory",
                  "", "");
            return 0;
        }
        *v = {v_strdup(name), index, nullptr};
        *end = v;
        end = &v->next;
        int t = v_peep();
        v_next();
        if (t == ')') return 1;
        if (t != ',') {
            v_err("   Syntax Error.", "1", "");
            return 0;
        }
    }
}

// ---- patterns

// Collect tokens into p up to the pattern's end, or with bar 1 up to a '|' (read);
// quoted text is taken whole. Returns 1 after a '|', 2 at the pattern's end, 0 after
// an error.
static int collect(part &p, int bar, const char *expected) {
    int quoted = 0;
    while (true) {
        int t = v_peep();
        if (quoted && t == T_EOF) return badtoken(t, "\""), 0;
        if (!quoted) {
            if (bar && t == T_BAR) {
                v_next();
                return 1;
            }
            if (patternend(t)) return 2;
            if (badtoken(t, expected)) return 0;
        }
        if (t == T_QUOTE) quoted = !quoted;
        if (!addtoken(p, t)) {
            overflow(expected);
            return 0;
        }
        v_next();
    }
}

// The word pattern of part 1: the text between its quotes, the bare text, or none
// for '?'. Returns 0 when the part is malformed.
static int wordpattern(t_dict_lookup *l) {
    const char *w = word.buf;
    if (strcmp(w, "?") == 0 || *w == 0) return 1;
    if (*w != '"') {
        if (strchr(w, '"')) return 0;
        l->preferredchoice = v_strdup(w);
        return 1;
    }
    const char *close = strchr(w + 1, '"');
    if (close == nullptr || close[1] != 0 || memchr(w, '|', size_t(close - w))) return 0;
    l->preferredchoice = strndup(w + 1, size_t(close - w - 1));
    return 1;
}

// Part 2, the category. Returns 1 when a '|' follows (read), 2 at the pattern's end.
static int categorypart() {
    int t = v_peep();
    if (patternend(t)) return cat.addtext("?"), 2;
    if (badtoken(t, "category")) return 0;
    if (t != T_IDENT && t != '?') {
        v_err("   Error in field 2 of LSP", tok2str(t), "");
        return 0;
    }
    addtoken(cat, t);
    v_next();
    t = v_peep();
    if (t == T_BAR) {
        v_next();
        return 1;
    }
    if (patternend(t)) return 2;
    if (!badtoken(t, PATTERN_END)) v_err("   Error in field 2 of LSP", tok2str(t), "");
    return 0;
}

// One component of part 3: a variable of the rule or a value name; its instance, or
// -1 after an error.
static int component() {
    int t = v_peep();
    if (t != T_IDENT) {
        if (!badtoken(t, "attribute")) v_err("   Error in field 3 of LSP", tok2str(t), "");
        return -1;
    }
    int index = variable(identbuf);
    if (index < 0) {
        if (!lookup_attr(identbuf)) {
            v_err("   Attribute unknown:", identbuf, "");
            return -1;
        }
        if (att_value == -1) {
            v_err("   Attribute classes not legal in LSPs: ", identbuf, "");
            return -1;
        }
        index = new_lt_instance(att_class, att_value);
        if (index < 0) {
            v_err("   Ran out of table space for attributes", "", "");
            return -1;
        }
    }
    if (!attrs.addtext(identbuf)) {
        overflow(PATTERN_END);
        return -1;
    }
    v_next();
    return index;
}

// Part 3, the attributes: '?' or compounds separated by ',', components joined by '.'.
// Returns 1 when a '|' follows (read), 2 at the pattern's end, 0 after an error.
static int attrpart(t_dict_lookup *l) {
    int t = v_peep();
    if (t == '?') {
        attrs.add('?');
        v_next();
        t = v_peep();
        if (t != T_BAR && !patternend(t)) {
            if (!badtoken(t, PATTERN_END)) v_err("   Syntax Error.", tok2str(t), "");
            return 0;
        }
    } else if (t != T_BAR && !patternend(t)) {
        comp_attr compound = nullptr;
        while (true) {
            int index = component();
            if (index < 0) {
                purge_comp_attr(&compound);
                return 0;
            }
            add_comp_attr(&compound, index);
            t = v_peep();
            if (t == '.' || t == ',') {
                if (t == ',') {
                    add_attr_to_list(&l->attributes, compound);
                    compound = nullptr;
                }
                if (!attrs.add(t)) {
                    purge_comp_attr(&compound);
                    overflow(PATTERN_END);
                    return 0;
                }
                v_next();
                continue;
            }
            add_attr_to_list(&l->attributes, compound);
            if (t == T_BAR || patternend(t)) break;
            if (!badtoken(t, PATTERN_END)) v_err("   Error after field 3 of LSP", tok2str(t), "");
            return 0;
        }
    }
    if (t == T_BAR) {
        v_next();
        return 1;
    }
    return 2;
}

// The whole pattern text, parts joined by '|', as far as they were given.
static char *patterntext(int parts) {
    size_t n = size_t(word.len + cat.len + attrs.len + rest.len) + 4;
    char *text = (char *)malloc(n);
    if (text == nullptr) return nullptr;
    snprintf(text, n, "%s%s%s%s%s%s%s", word.buf, parts > 1 ? "|" : "", parts > 1 ? cat.buf : "",
             parts > 2 ? "|" : "", parts > 2 ? attrs.buf : "", parts > 3 ? "|" : "",
             parts > 3 ? rest.buf : "");
    return text;
}

// One pattern, up to the separator or right-hand-side start that ends it (not read).
static treenode *pattern() {
    word.clear(), cat.clear(), attrs.clear(), rest.clear();
    int parts = 1, r = collect(word, 1, PATTERN_END);
    if (r == 0) return nullptr;
    if (r == 2 && word.len == 0) {
        v_err("   Error in field 1 of LSP", "", "");
        return nullptr;
    }
    if (r == 1) r = categorypart(), parts = 2;
    if (r == 0) return nullptr;
    treenode *lsp = new_lsp(cat.len ? cat.buf : "?");
    if (lsp == nullptr) {
        v_err("   Unable to allocate memory", "", "");
        return nullptr;
    }
    t_dict_lookup *l = lsp->dictionary;
    int ok = wordpattern(l);
    if (!ok) v_err("   Error in field 1 of LSP", word.buf, "");
    if (ok && r == 1) ok = r = attrpart(l), parts = 3;
    if (ok && r == 1) ok = collect(rest, 0, "_and_ _lsp_ _makes_ _rhs_"), parts = 4;
    if (ok) l->fields = patterntext(parts);
    if (!ok || l->fields == nullptr) {
        release_lookup(l);
        free(l);
        lsp->dictionary = nullptr;
        purge_node(lsp);
        return nullptr;
    }
    return lsp;
}

// The patterns up to the right-hand-side start (read); chained through right and left.
static int patterns() {
    if (v_peep() == T_PRIORITY) v_next(); // a separator may stand before the first one
    treenode *last = nullptr;
    while (true) {
        treenode *lsp = pattern();
        if (lsp == nullptr) return 0;
        if (last) {
            last->right = lsp;
            last->sibling = lsp;
        } else {
            rule->lsp1 = lsp;
        }
        lsp->left = last;
        last = lsp;
        int t = v_peep();
        v_next();
        if (t == T_MAKES) return 1;
    }
}

// ---- the right-hand side

// Tokens up to a '%' outside quotes (read); a variable becomes its mark and instance + 1.
static int righthandside() {
    rhs.clear();
    int quoted = 0;
    while (true) {
        int t = v_peep();
        if (t == T_EOF) {
            v_err("   Unexpected end of file.", "", "");
            return 0;
        }
        if (!quoted && t == T_PERCENT) {
            v_next();
            break;
        }
        if (!quoted && t == T_RULE) { // a '%' forgotten: the next rule starts here
            badtoken(t, "%");
            return 0;
        }
        int ok = 1, index = !quoted && t == T_IDENT ? variable(identbuf) : -1;
        if (index > LTMAXVARINST) {
            v_err("   Ran out of table space for attributes", identbuf, "");
            return 0;
        }
        if (index >= 0)
            ok = rhs.add(LTVARBYTE) && rhs.add(index + 1);
        else
            ok = addtoken(rhs, t);
        if (!ok) {
            overflow("%");
            return 0;
        }
        if (t == T_QUOTE) quoted = !quoted;
        v_next();
    }
    rule->rhs = v_strdup(rhs.buf);
    return rule->rhs != nullptr;
}

// ---- rules

// Skip the rest of a rule: tokens up to and with the next '%', or up to the next RULE.
static void skiprule() {
    for (int t = v_peep(); t != T_EOF && t != T_RULE; t = v_peep()) {
        v_next();
        if (t == T_PERCENT) return;
    }
}

// The rule number at the head: 1..499, or 0 after its message.
static int rulenumber(char *text) {
    if (v_peep() != T_IDENT) {
        v_err("Unable to get rule number", "", "");
        return 0;
    }
    bcopy_str(text, identbuf, IDENTLEN);
    v_next();
    const char *p = text;
    while (*p >= '0' && *p <= '9')
        p++;
    int n = satatoi(text);
    if (*p || p == text || n < 1 || n >= MAXLTRULES) {
        v_err("Rule number out of range or garbled", text, "");
        return 0;
    }
    if (ltruleheader[n]) {
        v_err("Rule discarded -- duplicate rule ", text, "");
        return 0;
    }
    return n;
}

// One rule after its RULE keyword.
static void readrule() {
    char text[IDENTLEN];
    file_position[0] = 0;
    int n = rulenumber(text);
    if (n == 0) {
        skiprule();
        return;
    }
    snprintf(file_position, FPOSLEN, "rule %d", n);
    int saved = lt_delayptr, ok = 1;
    rule = (LTRULE *)calloc(1, sizeof(LTRULE));
    if (rule == nullptr) {
        v_err("   Unable to allocate memory", "", "");
        ok = 0;
    }
    if (ok && v_peep() == '(') {
        v_next();
        ok = declarations();
        if (!ok) v_err("   Error reading common attribute clause", "", "");
    }
    if (ok && !(ok = patterns())) v_err("   Error reading Lexical Search Pattern", "", "");
    if (ok && !(ok = righthandside())) v_err("   Error reading right hand side", "", "");
    if (ok) {
        ltruleheader[n] = rule;
    } else {
        v_err("Failed to load rule", text, "");
        free_lt_rule(rule);
        lt_delayptr = saved;
        skiprule();
    }
    rule = nullptr;
    file_position[0] = 0;
}

void readlextrans(const char *filename) {
    file_operation = "LT Rules";
    file_position[0] = 0;
    v_stat = 0;
    if (!openfile(filename, 0)) {
        closeall();
        file_operation = "";
        return;
    }
    while (v_peep() != T_EOF) {
        if (v_peep() == T_RULE) {
            v_next();
            readrule();
            continue;
        }
        v_err("Warning -- characters ignored", "", "");
        while (v_peep() != T_RULE && v_peep() != T_EOF)
            v_next();
    }
    file_operation = "";
    file_position[0] = 0;
}
