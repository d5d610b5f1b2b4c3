// Indirection fields and the redirection of leaves.
#include "indirect.h"
#include <cstdlib>
#include <cstring>
#include "attr_list.h"
#include "input_base.h"
#include "lex_scan.h"
#include "misc.h"
#include "trees.h"

segment substr[NSEGMENTS];
int str_index = 0;
char chosen_pointer[CHOSENLEN];
char category[CATLEN];

// The end of the item at p: the first byte of stops outside double quotes, the
// field's '|' or the NUL.
static const char *itemend(const char *p, const char *stops) {
    int quoted = 0;
    for (; *p && *p != '|'; p++) {
        if (*p == '"') quoted = !quoted;
        if (!quoted && strchr(stops, *p)) break;
    }
    return p;
}

// Record [from, to) as the next segment of the group starting at base.
static void addsegment(const char *base, const char *from, const char *to) {
    if (str_index < NSEGMENTS) substr[str_index++] = {int(from - base), int(to - from)};
}

const char *locate_strings(const char *text) {
    str_index = 0;
    const char *p = text;
    const char *tagend = *p == '"' ? p : itemend(p, ":;,");
    addsegment(text, p, *tagend == ':' ? tagend : p);
    if (*tagend == ':') p = tagend + 1;
    while (*p && *p != '|' && *p != ';') {
        const char *pend = itemend(p, "/,;");
        const char *cat = *pend == '/' ? pend + 1 : pend;
        const char *catend = *pend == '/' ? itemend(cat, ",;") : pend;
        if (str_index + 2 <= NSEGMENTS) { // a group keeps its first 24 pointers
            addsegment(text, p, pend);
            addsegment(text, cat, catend);
        }
        p = *catend == ',' ? catend + 1 : catend;
    }
    return *p == ';' ? p + 1 : p;
}

const char *forward_next_tag(const char *text) {
    const char *p = itemend(text, ";");
    if (*p == ';') return p + 1;
    if (*p == '|') return p;
    v_err("[Indirection] Unexpected end of lexical entry", "", "");
    return nullptr;
}

// Copy count bytes at from into dst of size n, cut to fit.
static void copyseg(char *dst, int n, const char *from, int count) {
    if (count < 0) count = 0;
    if (count > n - 1) count = n - 1;
    memcpy(dst, from, size_t(count));
    dst[count] = 0;
}

// Does segment 0 of the group at base name `tag` (null or empty: no tag)?
static int sametag(const char *base, const char *tag) {
    int len = tag ? int(strlen(tag)) : 0;
    return substr[0].count == len &&
           strncmp(base + substr[0].start, tag ? tag : "", size_t(len)) == 0;
}

const char *findtag(const char *record, int field, const char *tag) {
    const char *f = field >= 1 ? getfieldptr(record, field) : "";
    if (*f == 0 || *f == '|') {
        v_printf(LOGCORE, "Field %d does not exist in %s", field, record);
        return nullptr;
    }
    for (const char *p = f; *p && *p != '|';) {
        const char *next = locate_strings(p);
        if (sametag(p, tag)) {
            int n = (str_index - 1) / 2;
            if (n == 0) {
                v_printf(LOGCORE, "No pointers found for tag %s, field %d in %s", tag ? tag : "",
                         field, record);
                return nullptr;
            }
            int k = 1 + 2 * getrandom(n);
            copyseg(chosen_pointer, CHOSENLEN, p + substr[k].start + 1, substr[k].count - 2);
            copyseg(category, CATLEN, p + substr[k + 1].start, substr[k + 1].count);
            return chosen_pointer;
        }
        if (next == p) break;
        p = next;
    }
    v_printf(LOGCORE, "Tag %s not present in field %d of %s", tag ? tag : "", field, record);
    return nullptr;
}

// The compounds of an indirection's attribute list, for node: "!" and a compound takes
// the node's matching compound (its instances); a plain compound gets new instances.
static attr_list buildlist(treenode *node, const char *text) {
    attr_list built = nullptr;
    const unsigned char *p = (const unsigned char *)text;
    while (*p && *p != ']') {
        const unsigned char *end = (const unsigned char *)itemend((const char *)p, ",]");
        int shared = *p == '!';
        // Rule variables never reach an indirection list; an item naming one is skipped.
        if (!memchr(p, VARMARK, size_t(end - p))) {
            text_to_comp_array(p + shared, 1);
            comp_attr c = nullptr;
            if (attr_index > 0 && shared) {
                comp_attr found = find_attr(node->attributes);
                if (found) c = dup_decon_comp_attr(found);
            } else if (attr_index > 0) {
                c = make_comp_attr();
            }
            append_attr(&built, c);
        }
        p = *end == ',' ? end + 1 : end;
    }
    return built;
}

// The identifier characters of field 2 of record: its own category.
static void owncategory(const char *record, char *dst) {
    const char *f = getfieldptr(record, 2);
    int n = 0;
    while (isidentch((unsigned char)f[n]) && n < CATLEN - 1) {
        dst[n] = f[n];
        n++;
    }
    dst[n] = 0;
}

// Release the parts of a lookup record that was not taken into use.
static void release(t_dict_lookup *l) {
    free(l->cls);
    free(l->preferredchoice);
    purge_attr_list(&l->attributes);
    *l = {};
    l->vf = -1;
}

// One indirection of node; 0 when the node's further indirections must not run.
static int redirect(treenode *node, const s_indirection *in) {
    t_dict_lookup *old = node->dictionary;
    const char *tag = in->tag ? in->tag : "";
    if (old == nullptr) return 0;
    if (old->dictionary == nullptr || old->error != 0) {
        v_printf(LOGCORE, "wrong tag or field number? tag %s in field %d", tag, in->fieldnum);
        return 0;
    }
    if (!findtag(old->dictionary, in->fieldnum, in->tag)) {
        v_printf(LOGCORE, "No proper pointer obtained: tag %s, field %d in %s", tag, in->fieldnum,
                 old->dictionary);
        return 0;
    }
    if (d_table_count >= MAXLOOKUPS) {
        v_err("Unable to match indirection pointer", "no lookup record free", "");
        return 0;
    }
    char cls[CATLEN];
    if (category[0])
        bcopy_str(cls, category, CATLEN);
    else
        owncategory(old->dictionary, cls);
    t_dict_lookup *l = &dict_table[d_table_count];
    *l = {};
    l->cls = v_strdup(cls);
    l->attributes = in->attributes ? buildlist(node, in->attributes) : nullptr;
    l->preferredchoice = v_strdup(chosen_pointer);
    l->vf = -1;
    getdictent(l);
    if (l->error != 0 || l->dictionary == nullptr) {
        v_err("Unable to match indirection pointer", "", "");
        v_printf(LOGCORE, "category: %s, pointer: %s, error number: %d", cls, chosen_pointer,
                 l->error);
        release(l);
        return 0;
    }
    node->dictionary = l;
    node->index = d_table_count++;
    purge_attr_list(&node->attributes);
    node->attributes = duplicate_attr_list(l->attributes);
    return 1;
}

void process_indirect_ops(treenode *node) {
    if (node == nullptr) return;
    for (indir_list in = node->indirections; in; in = in->next)
        if (in->indir_node == nullptr || !redirect(node, in->indir_node)) return;
}

void process_indirections(treenode *tree) {
    for (treenode *leaf = first_leaf(tree); leaf; leaf = leaf->right)
        if (leaf->indirections) process_indirect_ops(leaf);
}
