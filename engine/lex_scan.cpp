// Matching lexicon records and choosing words, the wildcard matchers, and VFREQ.
#include "lex_scan.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "attr_fns.h"
#include "input_base.h"
#include "misc.h"
#include "morphology.h"
#include "editor_seam.h"
#include "ilt.h"
#include "syn_read.h"
#include "terminals.h"
#include "trees.h"
#include "syn_builtIn.h"
#include "syn_cf.h"

t_dict_lookup dict_table[MAXLOOKUPS];
int d_table_count = 0;
recnode *nodearray[MAXCANDS];
// Running totals of the candidates' frequencies: prob_array[i] is the sum for nodearray[0..i], so
// the last filled slot equals prob_tot; for frequencies 3, 0, 5 the totals are 3, 3, 8.
long prob_array[MAXCANDS];
int numnodes = 0;
long prob_tot = 0;
// Offsets and component counts of the compounds of the record last passed to locate; compmatch,
// single and entry_values read it, so locate must run on a record before any of them.
lexatt_pos lexatt[MAXLEXATT];
int lexatt_index = 0;

using uchar = unsigned char;

// ---- fields

const char *getfieldptr(const char *record, int n) {
    const uchar *p = (const uchar *)record;
    // Field 3 holds coded triples whose type or value byte may equal '|', so a CODEMARK and the
    // two bytes after it are stepped over without counting bars; the p[1] test stops at the NUL.
    // Field n starts just past the (n-1)th counted bar, and n of 1 gives the record itself.
    for (int f = 1; f < n && *p; p++) {
        if (f == 3 && *p == CODEMARK) {
            for (int k = 0; k < 2 && p[1]; k++)
                p++;
            continue;
        }
        if (*p == '|') f++;
    }
    return (const char *)p;
}

// The four digits of field 4, or null when the field does not hold them.
static char *freqdigits(char *record) {
    char *p = (char *)getfieldptr(record, 4);
    // A short field fails at its NUL before any byte past it is read.
    for (int i = 0; i < 4; i++)
        if (p[i] < '0' || p[i] > '9') return nullptr;
    return p;
}

int getfrequency(const char *record) {
    const char *p = freqdigits((char *)record);
    // Digits "0042" give 42; a field that is not four digits counts as 0.
    return p ? (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0') : 0;
}

void apply_vf(char *record, int vf) {
    char *p = freqdigits(record);
    // vf codes: -2 adds 5, -3 doubles, -4 halves, 0 or more sets the value; fourdigits clamps the
    // result, so 6000 doubled is written as 9999. The record is changed in place, so every lookup
    // pointing at it sees the new frequency.
    if (vf == -1 || p == nullptr) return;
    long f = getfrequency(record);
    if (vf == -2)
        f += 5;
    else if (vf == -3)
        f *= 2;
    else if (vf == -4)
        f /= 2;
    else if (vf >= 0)
        f = vf;
    memcpy(p, fourdigits(f), 4);
}

// ---- wildcard matching

// Does the pattern [p, pe) match the string [s, se)? '*' matches any run.
static int wild(const uchar *p, const uchar *pe, const uchar *s, const uchar *se) {
    const uchar *star = nullptr, *resume = nullptr;
    // On a mismatch the last '*' takes one more byte: for "a*c" against "abc", 'c' fails on 'b',
    // resume moves to 'c', the pattern restarts after the star, and both ends are reached
    // together.
    while (true) {
        if (p < pe && *p == '*') {
            star = ++p;
            resume = s;
        } else if (p < pe && s < se && *p == *s) {
            p++;
            s++;
        } else if (p == pe && s == se) {
            return 1;
        } else if (star && resume < se) {
            p = star;
            s = ++resume;
        } else {
            return 0;
        }
    }
}

// End of a text at the byte term, or at NUL.
static const uchar *endat(const char *text, int term) {
    const uchar *p = (const uchar *)text;
    while (*p && *p != term)
        p++;
    return p;
}

int match_wild(const char *pattern, const char *string, int pterm, int sterm) {
    if (pattern == nullptr || string == nullptr) return 0;
    // A terminator of 0 makes that side run to its NUL.
    return wild((const uchar *)pattern, endat(pattern, pterm), (const uchar *)string,
                endat(string, sterm));
}

// The end of the item starting at p: a separator of seps outside quotes, '|' or NUL.
static const uchar *itemend(const uchar *p, const char *seps) {
    int quoted = 0;
    // A '|' or NUL ends the item even inside quotes; other separators count only outside them.
    for (; *p && *p != '|'; p++) {
        if (*p == '"') quoted = !quoted;
        if (!quoted && strchr(seps, *p)) break;
    }
    return p;
}

// Does [p, pe) match some item of strlist?
static int inlist(const uchar *p, const uchar *pe, const char *strlist) {
    const uchar *s = (const uchar *)strlist;
    // An empty list, or a field that starts at its closing bar, matches nothing. Otherwise the
    // given text is the pattern and each item is tried in turn: "c*" against "ab,cd|x" fails on
    // "ab" and matches "cd".
    if (*s == 0 || *s == '|') return 0;
    while (true) {
        const uchar *se = itemend(s, ",:;");
        if (wild(p, pe, s, se)) return 1;
        if (*se == 0 || *se == '|') return 0;
        s = se + 1;
    }
}

int match_list(const char *pattern, const char *strlist, int pterm) {
    if (pattern == nullptr || strlist == nullptr) return 0;
    return inlist((const uchar *)pattern, endat(pattern, pterm), strlist);
}

int match_pattlist(const char *pattlist, const char *strlist) {
    const uchar *p = (const uchar *)pattlist;
    // Every ','-separated pattern must match some item, while list items are split at ',', ':' or
    // ';'.
    while (true) {
        const uchar *pe = itemend(p, ",");
        if (!inlist(p, pe, strlist)) return 0;
        if (*pe == 0 || *pe == '|') return 1;
        p = pe + 1;
    }
}

// The next field of a restriction string (no coded bytes): past the next '|'.
static const char *nextfield(const char *p) {
    while (*p && *p != '|')
        p++;
    return *p ? p + 1 : p;
}

int match_lsp(const char *lsp, const char *lex) {
    if (lsp == nullptr) return 1;
    const char *l = lsp;
    // The word, category and attribute fields of the restriction are skipped, so its fields from 4
    // on line up with the record's fields from 4 on.
    for (int f = 1; f < 4 && *l; f++)
        l = nextfield(l);
    const char *r = getfieldptr(lex, 4);
    while (*l) {
        const char *le = (const char *)endat(l, '|');
        // A '?' field accepts anything, even a missing record field; an empty field needs an empty
        // record field; any other field needs match_pattlist to succeed. Running out of
        // restriction fields accepts the rest of the record.
        int any = le - l == 1 && *l == '?', empty = le == l;
        if (!any) {
            if (*r == 0) return 0;
            if (empty && *r != '|') return 0;
            if (!empty && !match_pattlist(l, r)) return 0;
        }
        l = nextfield(l);
        if (*r) r = nextfield(r);
    }
    return 1;
}

recnode *exactword(const char *word, recnode *list) {
    if (word == nullptr) return nullptr;
    // The first byte of word, when it has one, and of each record is skipped, and both are
    // compared up to a '"'; lists run newest first, so the newest matching record is returned.
    const char *w = word[0] ? word + 1 : word;
    for (; list; list = list->previous)
        if (match_wild(w, list->recordptr + 1, '"', '"')) return list;
    return nullptr;
}

// ---- attribute matching

// Locate the compounds of field 3 in lexatt, at most MAXLEXATT of them.
static void locate(const char *record) {
    const uchar *base = (const uchar *)record, *p = (const uchar *)getfieldptr(record, 3);
    lexatt_index = 0;
    // Each compound is a run of components, each an optional '<' or '>' then CODEMARK, type and
    // value, joined by '.'; compounds end at the space writecomps put after them. Text without a
    // coded component is skipped, not recorded, and compounds past MAXLEXATT are ignored.
    while (*p && *p != '|' && lexatt_index < MAXLEXATT) {
        const uchar *start = p;
        int count = 0;
        while (true) {
            if (*p == '<' || *p == '>') p++;
            // The p[1] and p[2] tests keep a triple cut short by the NUL from being read past the
            // record's end.
            if (p[0] != CODEMARK || p[1] == 0 || p[2] == 0) break;
            p += 3;
            count++;
            if (*p != '.') break;
            p++;
        }
        if (count > 0) lexatt[lexatt_index++] = {int(start - base), count};
        while (*p && *p != '|' && *p != ' ')
            p++;
        if (*p == ' ') p++;
    }
}

// Component i of the compound at c: mark, type and value.
static void component(const uchar *c, int i, int *mark, int *type, int *value) {
    for (int k = 0; k <= i; k++) {
        *mark = (*c == '<' || *c == '>') ? *c : 0;
        if (*mark) c++;
        *type = c[1];
        *value = c[2];
        // The mark was stepped over already, so four bytes (CODEMARK, type, value, '.') reach the
        // next component. i must be below the compound's count, or bytes beyond it are read.
        c += 4; // the three bytes and the '.'
    }
}

// Does record compound k match the compound in the attribute buffer?
static int compmatch(const char *record, int k) {
    // Counts must agree and types must match in order; an ANYVALUE in the record or -1 in the
    // buffer accepts any value, and otherwise valid decides using the mark.
    if (lexatt[k].count != attr_index) return 0;
    const uchar *c = (const uchar *)record + lexatt[k].start;
    for (int i = 0; i < attr_index; i++) {
        int mark, type, value;
        component(c, i, &mark, &type, &value);
        if (type != attr[i].type) return 0;
        if (value == ANYVALUE || attr[i].value == -1) continue;
        if (!valid(mark, type, value, attr[i].value)) return 0;
    }
    // Open rows are bound only after the whole compound matched, so a partial match leaves
    // lt_delayed untouched.
    if (MState == 1)
        for (int i = 0; i < attr_index; i++) {
            int mark, type, value;
            component(c, i, &mark, &type, &value);
            if (attr[i].value == -1 && attr[i].ltindex >= 0 && attr[i].ltindex < MAXDELAY)
                lt_delayed[attr[i].ltindex].choice = value;
        }
    return 1;
}

// The buffer's compound against the located compounds; they are ordered by first type.
static int single(const char *record) {
    if (attr_index == 0) return 1;
    // Compounds are stored in ascending first type, so one whose first type passes the buffer's
    // ends the search: for buffer type 5 and compounds of first types 2, 5 and 7, the 7 is never
    // tried.
    for (int k = 0; k < lexatt_index; k++) {
        if (compmatch(record, k)) return 1;
        int mark, type, value;
        component((const uchar *)record + lexatt[k].start, 0, &mark, &type, &value);
        if (type > attr[0].type) return 0;
    }
    return 0;
}

int match_single_attr(const char *record) {
    locate(record);
    return single(record);
}

int entry_values(const char *record, int *values) {
    locate(record);
    for (int k = 0; k < lexatt_index; k++) {
        if (!compmatch(record, k)) continue;
        for (int i = 0; i < attr_index; i++) {
            int mark, type, value;
            component((const uchar *)record + lexatt[k].start, i, &mark, &type, &value);
            // The first matching compound gives the values; ANYVALUE becomes -1.
            values[i] = value == ANYVALUE ? -1 : value;
        }
        return 1;
    }
    return 0;
}

int match_attr(const char *record, attr_list list) {
    locate(record);
    // Each compound of the list is decomposed into the attribute buffer and must match some
    // compound of the record; an empty list matches.
    for (; list; list = list->next) {
        if (MState == 1)
            lt_decompose_comp_attr(list->first);
        else
            decompose_comp_attr(list->first);
        if (!single(record)) return 0;
    }
    return 1;
}

// ---- choosing

int collect_candidates(t_dict_lookup *lookup) {
    numnodes = 0;
    prob_tot = 0;
    int cat = lookup_terminal(lookup->cls);
    // An unknown category, or one beyond the lists made by initdict, leaves numnodes at 0.
    if (cat < 0 || cat >= dict_size) return -1;
    // Candidates stop at MAXCANDS - 1. The preferred word is matched against the record text from
    // its second byte up to the closing '"', then attributes, then restrictions.
    for (recnode *rn = dictionary[cat]; rn && numnodes < MAXCANDS - 1; rn = rn->previous) {
        const char *rec = rn->recordptr;
        if (lookup->preferredchoice && !match_wild(lookup->preferredchoice, rec + 1, 0, '"'))
            continue;
        if (!match_attr(rec, lookup->attributes) || !match_lsp(lookup->fields, rec)) continue;
        prob_tot += getfrequency(rec);
        nodearray[numnodes] = rn;
        prob_array[numnodes++] = prob_tot;
    }
    return cat;
}

void getdictent(t_dict_lookup *lookup) {
    lookup->dictionary = nullptr;
    if (collect_candidates(lookup) < 0) {
        lookup->error = 1;
        return;
    }
    if (numnodes == 0 || prob_tot == 0) {
        lookup->error = 3;
        return;
    }
    long r = getrandom(int(prob_tot));
    int i = 0;
    // The first candidate whose running total exceeds r is chosen: with totals 3, 3, 8, r of 0..2
    // picks the first and r of 3..7 the third, so a zero-frequency candidate is passed over.
    while (i < numnodes - 1 && prob_array[i] <= r)
        i++;
    // The chosen record's frequency changes in the lexicon itself, affecting later choices.
    apply_vf(nodearray[i]->recordptr, lookup->vf);
    lookup->dictionary = nodearray[i]->recordptr;
    lookup->error = 0;
}

void getwords(int start) {
    for (int i = start < 0 ? 0 : start; i < d_table_count && i < MAXLOOKUPS; i++) {
        t_dict_lookup *l = &dict_table[i];
        if (!l->pointed_at || l->cls == nullptr || l->cls[0] == 0) continue;
        // Any earlier transformation result of this record is dropped before a new word is chosen.
        ilt_forget(l);
        getdictent(l);
        if (l->error == 1) v_err("Terminal not found:", l->cls, "");
        if (l->error == 3) v_err("No lexical entry found for", l->cls, "");
        // A record starting with ILTMARK is an in-lexicon transformation entry; its sequence is
        // built here, and scan_ilts runs once after every lookup is done.
        if (l->error == 0 && (uchar)l->dictionary[0] == ILTMARK) {
            l->lspseq = ilt_create_lsps(l->dictionary);
            if (l->lspseq == nullptr) { // a malformed entry gives no word
                l->dictionary = nullptr;
                l->error = 3;
            }
        }
    }
    scan_ilts();
}

// ---- VFREQ

constexpr int VFLEN = 1024; // the converted node text

// A number of the text at *pp as one byte 1..254, or 0 when out of range.
static int fieldbyte(const char **pp) {
    int n = satatoi(*pp);
    // The digits are consumed whatever their value; a number outside 1..254 gives 0, which put
    // drops, so "/300" leaves only the '/'.
    while (**pp >= '0' && **pp <= '9')
        (*pp)++;
    return n >= 1 && n <= 254 ? n : 0;
}

// The node text of VFREQ in rule form: spaces outside quotes dropped, the items after
// '/' coded as a rule's attachments.
static void vfconvert(const char *text, char *out) {
    int n = 0, quoted = 0, slash = 0, pattern = 0;
    auto put = [&](int c) {
        // Bytes of 0 or below are never written, and VFLEN - 2 leaves room for the closing bytes.
        if (n < VFLEN - 2 && c > 0) out[n++] = char(c);
    };
    put(' ');
    for (const char *p = text; *p;) {
        char c = *p++;
        // Quoted text, quotes included, is copied byte for byte.
        if (quoted || c == '"') {
            quoted = quoted ? c != '"' : 1;
            put(c);
            slash = 0;
        } else if (c == '/') {
            if (pattern) out[n++] = char(RC_ENDPAT);
            slash = 1;
            pattern = 0;
        } else if (c != ' ' && slash) {
            slash = 0;
            if (c == '+' || c == '$') {
                put(RC_FREQ);
                if (c == '$') put('-');
                while (*p >= '0' && *p <= '9')
                    put(*p++);
            } else if (c == '@') {
                put('@');
                put(fieldbyte(&p));
            } else if (c >= '0' && c <= '9') {
                p--;
                put('/');
                put(fieldbyte(&p));
                pattern = 1;
            } else {
                put(c);
            }
        } else if (c != ' ') {
            put(c);
        }
    }
    if (pattern) out[n++] = char(RC_ENDPAT);
    out[n] = 0;
}

void release_lookup(t_dict_lookup *l) {
    free(l->cls);
    free(l->preferredchoice);
    free(l->fields);
    purge_attr_list(&l->attributes);
    ilt_forget(l);
    *l = {};
    l->vf = -1;
}

// A node for VFREQ from its text in rule form (category `name`, attachments at
// `after`), with a fresh lookup record filled from it.
static treenode *vfnode(const char *name, const char *after) {
    treenode *node = makenode(name);
    if (node == nullptr) return nullptr;
    // The caller has checked that dict_table has a free record at d_table_count.
    t_dict_lookup *l = &dict_table[d_table_count];
    *l = {};
    l->vf = -1;
    node->dictionary = l;
    node->index = d_table_count++;
    add_attachments(node, (const uchar *)after, 2);
    fill_word(node);
    if (l->cls == nullptr) l->cls = v_strdup(name);
    // Values set by the attachments win; the category name and the node's vf fill only what they
    // left empty.
    if (l->vf == -1) l->vf = node->vf;
    return node;
}

// Ask before changing the candidates' frequencies, then whether to list them.
static void vfapply(const t_dict_lookup *l) {
    char ask[80];
    snprintf(ask, sizeof ask, "%d matches; <RETN> continues, <DEL> aborts", numnodes);
    // A reply of 2 stops before any frequency changes; the listing follows the changes, so it
    // shows the new values.
    if (diserr(ask) == 2) return;
    for (int i = 0; i < numnodes; i++)
        apply_vf(nodearray[i]->recordptr, l->vf);
    if (diserr("Display matches? <RETN> yes, <DEL> no") == 2) return;
    for (int i = 0; i < numnodes; i++)
        v_printf(LOGCORE, "%s", nodearray[i]->recordptr);
}

// VFREQ: change the frequency of every entry the node written in `text` matches.
void vary_frequency(const char *text) {
    v_printf(LOGCORE, "VF %s", text);
    static char form[VFLEN];
    vfconvert(text, form);
    char name[LEXNAMELEN];
    int n = 0;
    // form + 1 skips the space vfconvert puts first; the name is cut at LEXNAMELEN - 1 bytes, but
    // after passes the whole identifier.
    for (const char *p = form + 1; isidentch((uchar)*p) && n < LEXNAMELEN - 1; p++)
        name[n++] = *p;
    name[n] = 0;
    const char *after = form + 1;
    while (isidentch((uchar)*after))
        after++;
    if (lookup_terminal(name) < 0) {
        diserr("terminal class not found");
        return;
    }
    if (d_table_count >= MAXLOOKUPS) {
        diserr("no lookup record free");
        return;
    }
    // The lookup record and any delayed entries the attachments made are handed back afterwards by
    // restoring these counters.
    int savedelay = delayptr, savecount = d_table_count;
    treenode *node = vfnode(name, after);
    if (node == nullptr) return;
    t_dict_lookup *l = node->dictionary;
    collect_candidates(l);
    vfapply(l);
    release_lookup(l);
    purge_tree(node);
    d_table_count = savecount;
    delayptr = savedelay;
}
