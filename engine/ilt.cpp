// In-lexicon transformations: the pattern sequence of an _ilt_ record and its result.
#include "ilt.h"
#include <cstdlib>
#include <cstring>
#include "attr_list.h"
#include "lex_scan.h"
#include "lt_mem.h"
#include "lt_misc.h"
#include "misc.h"
#include "syn_builtIn.h"
#include "syn_cf.h"
#include "trees.h"

using uchar = unsigned char;

// The end of the text of a part at p: '|' or the end of the pattern at pe.
static const uchar *partend(const uchar *p, const uchar *pe) {
    while (p < pe && *p != '|')
        p++;
    return p;
}

// Copy [p, e) into buf (ILTPART bytes); 0 when it does not fit.
static int copypart(char *buf, const uchar *p, const uchar *e) {
    if (e - p >= ILTPART) return 0;
    memcpy(buf, p, size_t(e - p));
    buf[e - p] = 0;
    return 1;
}

// Part 3: compounds in text form separated by ','; '?' or nothing for none.
static int attributes(treenode *n, const char *text) {
    if (strcmp(text, "?") == 0) return 1;
    const uchar *p = (const uchar *)text;
    while (*p) {
        p = text_to_comp_struct(p, 0);
        if (comp_attr_register == nullptr) return 0;
        add_attr_to_list(&n->attributes, comp_attr_register);
        comp_attr_register = nullptr;
        if (*p == ',')
            p++;
        else if (*p)
            return 0;
    }
    return 1;
}

// One pattern [p, pe): word | category | attributes | rest. Null when malformed.
static treenode *pattern(const uchar *p, const uchar *pe) {
    char word[ILTPART], cat[ILTPART], attrs[ILTPART];
    const uchar *e;
    if (*p == '"') {
        e = p + 1;
        while (e < pe && *e != '"')
            e++;
        if (e >= pe || !copypart(word, p + 1, e)) return nullptr;
        e++;
        if (e < pe && *e != '|') return nullptr;
    } else {
        e = partend(p, pe);
        if (!copypart(word, p, e)) return nullptr;
    }
    p = e < pe ? e + 1 : e;
    e = partend(p, pe);
    if (!copypart(cat, p, e) || cat[0] == 0) return nullptr;
    p = e < pe ? e + 1 : e;
    e = partend(p, pe);
    if (!copypart(attrs, p, e)) return nullptr;
    p = e < pe ? e + 1 : e; // the rest, restricting fields 4 onward
    treenode *n = makenode(cat);
    if (n == nullptr) return nullptr;
    if (word[0] && strcmp(word, "?") != 0) n->preferredchoice = v_strdup(word);
    if (p < pe) {
        size_t len = size_t(pe - p);
        n->restrictions = (char *)malloc(len + 4);
        if (n->restrictions) {
            memcpy(n->restrictions, "|||", 3);
            memcpy(n->restrictions + 3, p, len);
            n->restrictions[len + 3] = 0;
        }
    }
    if (!attributes(n, attrs)) {
        purge_node(n);
        return nullptr;
    }
    terminal_node(n);
    fill_word(n);
    return n;
}

// The next pattern mark or right-hand-side mark at or after p, outside quotes.
static const uchar *nextmark(const uchar *p) {
    int quoted = 0;
    for (; *p; p++) {
        if (*p == '"') quoted = !quoted;
        if (!quoted && (*p == ILTLSP || *p == ILTRHS)) return p;
    }
    return p;
}

// The first field from field 4 on that begins with the pattern mark, or null.
static const uchar *firstpattern(const char *rec) {
    const uchar *p = (const uchar *)getfieldptr(rec, 4);
    while (*p && *p != ILTLSP) {
        while (*p && *p != '|')
            p++;
        if (*p) p++;
    }
    return *p ? p : nullptr;
}

treenode *ilt_create_lsps(const char *iltptr) {
    if (iltptr == nullptr || (uchar)iltptr[0] != ILTMARK) return nullptr;
    const uchar *p = firstpattern(iltptr);
    treenode *first = nullptr, *last = nullptr;
    while (p && *p == ILTLSP) {
        const uchar *pe = nextmark(p + 1);
        treenode *n = *pe ? pattern(p + 1, pe) : nullptr;
        if (n == nullptr) {
            purge_tree2(first);
            v_err("Malformed in-lexicon transformation", "", "");
            return nullptr;
        }
        (last ? last->sibling : first) = n;
        if (last) last->right = n;
        n->left = last;
        last = n;
        p = pe;
    }
    if (first == nullptr || p == nullptr || *p != ILTRHS) {
        purge_tree2(first);
        v_err("Malformed in-lexicon transformation", "", "");
        return nullptr;
    }
    return first;
}

void ilt_forget(t_dict_lookup *l) {
    purge_tree2(l->lspseq);
    l->lspseq = nullptr;
    if (l->iltrecord && l->dictionary == l->iltrecord) l->dictionary = nullptr;
    free(l->iltrecord);
    l->iltrecord = nullptr;
}

void scan_ilts() {
    for (int i = (d_table_count < MAXLOOKUPS ? d_table_count : MAXLOOKUPS) - 1; i >= 0; i--) {
        t_dict_lookup *l = &dict_table[i];
        if (!l->lspseq || !l->dictionary || (uchar)l->dictionary[0] != ILTMARK) continue;
        const uchar *rhs = firstpattern(l->dictionary);
        while (rhs && *rhs && *rhs != ILTRHS)
            rhs = nextmark(rhs + 1);
        LTRULE rule = {l->lspseq, nullptr, (char *)(rhs && *rhs ? rhs + 1 : (const uchar *)"")};
        int ok = lt_apply_rule(&rule, l->lspseq, 2);
        if (ok && resoverflow) v_err("   Result of LT rule too long ", "", "");
        char *copy = ok && !resoverflow ? v_strdup(lt_result) : nullptr;
        free(l->iltrecord);
        l->iltrecord = copy;
        l->dictionary = copy;
        l->error = copy ? 0 : 3;
    }
}
