// Preselection matching and the table index.
#include "utilities.h"
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "attr_data.h"
#include "attr_fns.h"
#include "lex_scan.h"
#include "misc.h"
#include "morphology.h"
#include "syn_read.h"
#include "trees.h"

using uchar = unsigned char;

// The first preselect rule whose PST matched in the last find_pst, or null.
pre_rule pre_match = nullptr;
// A PST_ code set by find_pst and used as an index into pre_error.
int pre_status = 0;
char *bad_pst = nullptr;
int attr_form = 0;
const char *const pre_error[7] = {
    "",
    "No preselection rule",
    "Attribute error in PST",
    "No matching PST: ",
    "Matching PST has no right-hand side: ",
    "PST has no lexical entry: ",
    "All is well!",
};

// The number of values of a type, 0 for a type that is not in use.
static int values_of(int type) {
    // Types outside 1..total_types-1 give 0, which makes digit fail and keeps attr_from_pre from
    // drawing a value.
    return type >= 1 && type < total_types ? attr_table[type].entries - 1 : 0;
}

// Does the tag compound hold the buffer's compound: the same number of components,
// each of the buffer's type and, where the buffer names a value, of that value?
static int tagmatch(comp_attr tag) {
    // Component i of the tag is checked against attr[i] of the buffer that text_to_comp_array
    // filled, and a buffer value of -1 matches any choice. A delay index outside the table fails
    // before delayed is read.
    if (attr_seg_count(tag) != attr_index) return 0;
    int i = 0;
    for (comp_attr c = tag; c; c = c->another, i++) {
        if (c->index < 0 || c->index >= MAXDELAY) return 0;
        const t_delay &d = delayed[c->index];
        if (d.cls != attr[i].type) return 0;
        if (attr[i].value != -1 && d.choice != attr[i].value) return 0;
    }
    return 1;
}

// The buffer's compound printed as its names joined by '.', as a new text.
static char *printbuffer() {
    // Names are joined until one would not fit PRINTLEN; the caller owns the result.
    char *buf = (char *)malloc(PRINTLEN);
    if (buf == nullptr) return nullptr;
    int n = 0;
    buf[0] = 0;
    for (int i = 0; i < attr_index; i++) {
        int w = snprintf(buf + n, size_t(PRINTLEN - n), "%s%s", i ? "." : "",
                         att_get_name(attr[i].type, attr[i].value));
        if (w < 0 || w >= PRINTLEN - n) break;
        n += w;
    }
    return buf;
}

// A new text holding [from, to).
static char *copyspan(const uchar *from, const uchar *to) {
    size_t n = size_t(to - from);
    char *s = (char *)malloc(n + 1);
    if (s == nullptr) return nullptr;
    memcpy(s, from, n);
    s[n] = 0;
    return s;
}

const unsigned char *find_pst(const unsigned char *text, int decon_allowed) {
    // Each call clears bad_pst and pre_match first, so both describe only this call.
    free(bad_pst);
    bad_pst = nullptr;
    pre_match = nullptr;
    const uchar *p = *text == RC_PRE ? text + 1 : text;
    const uchar *end = text_to_comp_array(p, decon_allowed);
    // With no rule list or an empty compound, bad_pst holds the raw text and no rule is tried. The
    // end of the compound is returned in every case, so the caller can read on.
    if (preselect_list == nullptr || attr_index == 0) {
        pre_status = preselect_list == nullptr ? PST_NORULE : PST_ATTRERR;
        bad_pst = copyspan(p, end);
        return end;
    }
    bad_pst = printbuffer();
    pre_status = PST_NOMATCH;
    // The first rule in list order whose tag matches wins.
    for (pre_rule r = preselect_list; r; r = r->next)
        if (tagmatch(r->PST)) {
            pre_match = r;
            break;
        }
    if (pre_match == nullptr) return end;
    // A match gives PST_NORHS without a right-hand node, and PST_NOENTRY when that node's lookup
    // record is missing, in error or without a text. Otherwise it gives PST_OK.
    const treenode *node = pre_match->node ? pre_match->RHS : nullptr;
    if (node == nullptr)
        pre_status = PST_NORHS;
    else if (node->dictionary == nullptr || node->dictionary->error != 0 ||
             node->dictionary->dictionary == nullptr)
        pre_status = PST_NOENTRY;
    else
        pre_status = PST_OK;
    return end;
}

const unsigned char *analyze_ref(const unsigned char *text, int build) {
    const uchar *p = *text == RC_IS ? text + 1 : text;
    if (*p == RC_PRE) {
        attr_form = AF_TAG;
        return find_pst(p, 0);
    }
    const uchar *end = skip_compattr(p, 1, 1);
    if (*end == RC_PRE) {
        attr_form = AF_COMPTAG;
        end = find_pst(end, 0);
    } else {
        attr_form = AF_COMP;
    }
    // For AF_COMPTAG, find_pst has left the tag in the buffer. Reading p again last leaves the
    // compound itself in the buffer, while pre_match keeps the tag's result.
    if (build) text_to_comp_struct(p, 1);
    text_to_comp_array(p, 1);
    return end;
}

const unsigned char *analyze_pre(const unsigned char *text) { return analyze_ref(text, 1); }

void pre_report() {
    // A status outside 0..PST_OK falls back to the empty message.
    int s = pre_status >= 0 && pre_status <= PST_OK ? pre_status : 0;
    v_err("Preselection: ", pre_error[s], bad_pst ? bad_pst : "");
}

// The chosen lexicon record of the preselected node, or null.
static const char *pre_record() {
    const treenode *node = pre_match && pre_match->node ? pre_match->RHS : nullptr;
    if (node == nullptr || node->dictionary == nullptr || node->dictionary->error != 0)
        return nullptr;
    return node->dictionary->dictionary;
}

int bool_from_pre() {
    const char *rec = pre_record();
    return rec && match_single_attr(rec);
}

comp_attr attr_from_pre() {
    const char *rec = pre_record();
    if (rec == nullptr) return nullptr;
    t_dict_lookup *lookup = pre_match->RHS->dictionary;
    // A compound already on the lookup record is reused as a deconstructed copy.
    comp_attr found = find_attr(lookup->attributes);
    if (found) return dup_decon_comp_attr(found);
    int values[ATTRROWS];
    if (!entry_values(rec, values)) {
        v_err("Preselection: ", "requested attribute not present in lexical entry for: ",
              bad_pst ? bad_pst : "");
        return nullptr;
    }
    // Open buffer components take the entry's value. If the entry has none either, a value 1..n of
    // the type is drawn. Drawn values are appended to the record's list, which the find_attr step
    // above searches.
    int drawn = 0;
    for (int i = 0; i < attr_index; i++) {
        if (attr[i].value != -1) continue;
        attr[i].value = values[i];
        if (attr[i].value == -1 && values_of(attr[i].type) > 0) {
            attr[i].value = getrandom(values_of(attr[i].type)) + 1;
            drawn = 1;
        }
    }
    if (drawn) append_attr(&lookup->attributes, make_full_comp_attr());
    return make_comp_attr();
}

// One digit of a table index: the value's position among its type's values, in *base
// the number of values; -1 after the message when the value is open or out of range.
static int digit(int type, int value, int *base) {
    *base = values_of(type);
    if (value < 1 || value > *base) {
        v_err("Table index attribute type not present in node", "", "");
        return -1;
    }
    // Values 1..3 of a three-valued type give digits 0..2 with base 3.
    return value - 1;
}

// Add a digit to the index, first component most significant; both saturate.
static void adddigit(int64_t *index, int64_t *size, int d, int base) {
    *index = *index * base + d;
    *size *= base;
    // Mixed radix: bases 3 and 4 with digits 1 and 3 give index 1*4+3 = 7 and size 12. Saturating
    // at INT_MAX keeps match_index's int casts in range.
    if (*index > INT_MAX) *index = INT_MAX;
    if (*size > INT_MAX) *size = INT_MAX;
}

int match_index(treenode *node, const unsigned char *text, int *size) {
    *size = 0;
    text_to_comp_array(text, 1);
    if (attr_index == 0) return -1;
    int64_t index = 0, span = 1;
    int base;
    // When every buffer component has a value, the digits come from the buffer itself; otherwise
    // they come from the node's matching compound.
    if (all_values) {
        for (int i = 0; i < attr_index; i++) {
            int d = digit(attr[i].type, attr[i].value, &base);
            if (d < 0) return -1;
            adddigit(&index, &span, d, base);
        }
        *size = int(span);
        return int(index);
    }
    attr_list list = nullptr;
    if (node)
        list = MState == 1 && node->dictionary ? node->dictionary->attributes : node->attributes;
    comp_attr found = node ? find_attr(list) : nullptr;
    if (found == nullptr) {
        v_err("Table index attribute type not present in node", "", "");
        return -1;
    }
    t_delay *table = MState == 1 ? lt_delayed : delayed;
    int i = 0;
    for (comp_attr c = found; c; c = c->another, i++) {
        // Components that the buffer marks decon add no digit.
        if (i < attr_index && attr[i].decon) continue;
        if (c->index < 0 || c->index >= MAXDELAY) return -1;
        const t_delay &d = table[c->index];
        int dg = digit(d.cls, d.choice, &base);
        if (dg < 0) return -1;
        adddigit(&index, &span, dg, base);
    }
    *size = int(span);
    return int(index);
}
