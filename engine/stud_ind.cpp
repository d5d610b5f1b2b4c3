// The tag-information file and the lexical (related-word) test.
#include "stud_ind.h"
#include <cstdlib>
#include <cstring>
#include "input_base.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "misc.h"
#include "indirect.h"
#include "morphology.h"
#include "terminals.h"
#include "trees.h"
#include "stud_err.h"

tag_table *taglist = nullptr;

void clear_tag_tables() {
    while (taglist) {
        tag_table *next = taglist->next;
        free(taglist->tag);
        free(taglist);
        taglist = next;
    }
}

// The first entry with that tag number, or null when there is none; the numbers come from
// tag_readtables, C_TAG for the first tag it reads, C_TAG + 1 for the next, and so on.
const tag_table *find_tag(int number) {
    for (const tag_table *t = taglist; t; t = t->next)
        if (t->tag_int == number) return t;
    return nullptr;
}

// Takes ownership of name, freeing it when no node can be made, which drops that tag. Appending at
// the end keeps file order, and syn_row and err_match_syn both rely on it: each indexes a tag by
// its position in taglist.
static void append_tag(char *name, int number, int field) {
    tag_table *t = (tag_table *)malloc(sizeof(tag_table));
    if (t == nullptr) {
        free(name);
        return;
    }
    *t = {name, number, field, nullptr};
    tag_table **end = &taglist;
    while (*end)
        end = &(*end)->next;
    *end = t;
}

// Reads the file's tokens: an identifier outside parentheses names a tag, an identifier inside
// them is read with satatoi as its field, and ')' appends the named tag with the next number. A
// tag with no field inside its parentheses keeps field 0, which err_gen_syn refuses, so it never
// yields candidates.
void tag_readtables(const char *filename) {
    file_operation = "tag info input";
    file_position[0] = 0;
    v_stat = 0;
    char *name = nullptr;
    int field = 0, inside = 0, next_number = C_TAG;
    if (openfile(filename, 0)) {
        for (int t = v_peep(); t != T_EOF; t = v_peep()) {
            if (t == T_IDENT && !inside) {
                free(name);
                name = v_strdup(identbuf);
                field = 0;
            } else if (t == T_IDENT) {
                field = satatoi(identbuf);
            } else if (t == '(') {
                inside = 1;
            } else if (t == ')') {
                inside = 0;
                // A ')' with no name since the last one adds nothing, because name is reset here.
                if (name) append_tag(name, next_number++, field);
                name = nullptr;
            }
            v_next();
        }
    }
    // The name of a tag whose ')' never came.
    free(name);
    closeall();
    int tags = 0;
    for (const tag_table *t = taglist; t; t = t->next)
        tags++;
    // The count covers the whole list, so any tags still held from an earlier read are included;
    // for example "1 tag" or "3 tags".
    snprintf(read_what, SUMMARYLEN, "%d tag%s", tags, tags == 1 ? "" : "s");
    file_operation = "";
}

// ---- the field's lists

static int field_end(const char *p) { return *p == 0 || *p == '|'; }

// The choices after the tag's ':' at p; null after an error line.
static const char *list_of(const char *p, const char *tag) {
    // A field holds entries of the form name: choices. A name must end at ':' before any ';' or
    // the field's end, or the error line is written. A non-matching entry is skipped with
    // forward_next_tag, whose result is taken as the start of the next name.
    size_t taglen = strlen(tag);
    while (!field_end(p)) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (field_end(p)) return nullptr;
        const char *q = p;
        while (!field_end(q) && *q != ':' && *q != ';')
            q++;
        if (*q != ':') {
            v_err("Indirection not found", tag, "");
            return nullptr;
        }
        const char *e = q;
        while (e > p && (e[-1] == ' ' || e[-1] == '\t'))
            e--;
        // The trimmed name must equal the tag in full, so "SY" does not match "SYN".
        if (size_t(e - p) == taglen && strncmp(p, tag, taglen) == 0) return q + 1;
        p = forward_next_tag(q + 1);
        if (p == nullptr) return nullptr;
    }
    return nullptr;
}

// A copy of the leaf redirected to record rec through a new lookup record; null when
// the lookup table is full.
static treenode *candidate(treenode *leaf, const char *rec) {
    if (d_table_count >= MAXLOOKUPS) {
        v_printf(LOGCORE, "Lookup table full: related words not built");
        return nullptr;
    }
    // The copy takes the leaf's links so its word is made in the leaf's place in the chain;
    // release_candidates cuts them again before freeing.
    treenode *c = copy_node(leaf);
    if (c == nullptr) return nullptr;
    c->left = leaf->left;
    c->right = leaf->right;
    t_dict_lookup *l = &dict_table[d_table_count];
    // The class is the record's field 2 up to its '|'; it stays null when memory is out.
    const char *cat = getfieldptr(rec, 2);
    size_t n = strcspn(cat, "|");
    l->cls = (char *)malloc(n + 1);
    if (l->cls) {
        memcpy(l->cls, cat, n);
        l->cls[n] = 0;
    }
    l->dictionary = const_cast<char *>(rec);
    l->error = 0;
    l->vf = -1;
    c->dictionary = l;
    c->index = d_table_count++;
    free(c->morphed_word);
    c->morphed_word = v_strdup("");
    morph_word(c, 5);
    morph_word(c, 6);
    return c;
}

void release_candidates(treenode **cands, int count, int mark) {
    for (int k = 0; k < count; k++) {
        // Without cutting the borrowed links, purge_node could reach the real tree's neighbours.
        cands[k]->left = cands[k]->right = nullptr;
        purge_node(cands[k]);
    }
    // Lookup records made since mark are released newest first, which sets d_table_count back to
    // mark.
    while (d_table_count > mark)
        release_lookup(&dict_table[--d_table_count]);
}

// The record of one quoted word at q (after its opening quote, length n) in category
// cat (length catlen, 0 for the leaf's own), or null.
static const char *find_word(const char *q, size_t n, const char *cat, size_t catlen,
                             const char *own) {
    char name[LEXNAMELEN];
    // Without a /category after the quote, the word is looked up in the category of the leaf's own
    // record.
    if (catlen == 0) {
        cat = getfieldptr(own, 2);
        catlen = strcspn(cat, "|");
    }
    bcopy_str(name, cat, int(catlen + 1 < sizeof name ? catlen + 1 : sizeof name));
    int c = lookup_terminal(name);
    if (c < 0 || dictionary == nullptr || c >= dict_size) return nullptr;
    char word[LEXLINE];
    // The dictionary key is the word in double quotes; for example, chat (n = 4) becomes "chat", 6
    // bytes and the NUL.
    if (n + 3 > sizeof word) return nullptr;
    word[0] = '"';
    memcpy(word + 1, q, n);
    word[n + 1] = '"';
    word[n + 2] = 0;
    recnode *r = exactword(word, dictionary[c]);
    return r ? r->recordptr : nullptr;
}

// Reads the tag's list in field fieldnum of the leaf's record, such as "dog"/NOUN, "hound".
// Spaces, tabs, commas and colons between choices are skipped, and the first byte that is not a
// quote ends the list. The result is all or nothing: any failure releases every candidate made so
// far and returns 0.
int err_gen_syn(treenode *node, const char *tag, int fieldnum, treenode **out) {
    const char *rec = node->dictionary ? node->dictionary->dictionary : nullptr;
    if (tag == nullptr || *tag == 0 || fieldnum < 1 || rec == nullptr || node->dictionary->error)
        return 0;
    const char *p = list_of(getfieldptr(rec, fieldnum), tag);
    int count = 0, mark = d_table_count;
    while (p && count < MAXTAGCANDS) {
        while (*p == ' ' || *p == '\t' || *p == ',' || *p == ':')
            p++;
        if (*p != '"') break;
        const char *q = p + 1, *e = q;
        while (!field_end(e) && *e != '"')
            e++;
        if (*e != '"') {
            v_err("[Indirection] Closing quote missing", tag, "");
            release_candidates(out, count, mark);
            return 0;
        }
        p = e + 1;
        const char *cat = p;
        size_t catlen = 0;
        if (*p == '/') {
            cat = ++p;
            while (*p && isidentch((unsigned char)*p))
                p++;
            catlen = size_t(p - cat);
        }
        const char *found = find_word(q, size_t(e - q), cat, catlen, rec);
        treenode *c = found ? candidate(node, found) : nullptr;
        if (c == nullptr) {
            // A word that was found but gave no candidate gets no error line here; a full lookup
            // table has already been logged by candidate.
            if (found == nullptr) v_err("Indirection not found", tag, "");
            release_candidates(out, count, mark);
            return 0;
        }
        out[count++] = c;
    }
    return count;
}

// ---- the lexical test

// The compared forms (bare_word) of one tag's candidates for the leaf, each ended by a NUL and the
// list by an empty one; null when memory is out.
static char *candidate_words(treenode *leaf, const tag_table *t) {
    treenode *cands[MAXTAGCANDS];
    int mark = d_table_count;
    int n = err_gen_syn(leaf, t->tag, t->field, cands);
    // The buffer is sized from the raw forms; bare_word never lengthens a form, so the copies fit.
    // For example, chien. and toutou give chien, a NUL, toutou, a NUL and the final empty string.
    size_t size = 1;
    for (int k = 0; k < n; k++)
        size += strlen(cands[k]->morphed_word ? cands[k]->morphed_word : "") + 1;
    char *list = (char *)malloc(size), *end = list;
    for (int k = 0; k < n && list; k++) {
        char *w = bare_word(cands[k]->morphed_word);
        size_t len = w ? strlen(w) : 0;
        if (len > 0) { // an empty form is no candidate
            memcpy(end, w, len + 1);
            end += len + 1;
        }
        free(w);
    }
    if (list) *end = 0;
    // Only the strings are kept; the candidates and their lookup records are released as soon as
    // their forms are copied.
    release_candidates(cands, n, mark);
    return list;
}

// The leaf a row of comparisons is about, and its candidates by tag (file order) as
// they are made: a row asks for the same lists once per response word.
static const treenode *row_leaf = nullptr;
static char **row_lists = nullptr;
static int row_count = 0;

// Frees the previous row's lists and makes one empty slot per tag, filled by err_match_syn on
// first use; a null leaf only frees. When the slots cannot be allocated, row_count is 0 and each
// call builds its lists afresh.
void syn_row(const treenode *leaf) {
    for (int k = 0; k < row_count; k++)
        free(row_lists[k]);
    free(row_lists);
    row_lists = nullptr;
    row_count = 0;
    row_leaf = leaf;
    if (leaf == nullptr) return;
    for (const tag_table *t = taglist; t; t = t->next)
        row_count++;
    row_lists = (char **)calloc(size_t(row_count) + 1, sizeof(char *));
    if (row_lists == nullptr) row_count = 0;
}

// Is the word among the list's?
static int in_list(const char *list, const char *word) {
    // A null list, from memory running out, finds nothing.
    for (const char *w = list; w && *w; w += strlen(w) + 1)
        if (strcmp(w, word) == 0) return 1;
    return 0;
}

// The first tag in file order whose candidates include the response word sets the class to that
// tag's number, and later tags are not tried. Slot k matches the k-th tag only while taglist is
// unchanged since syn_row. An empty response leaves the report as it was.
void err_match_syn(const char *studentresponse, treenode *expected, lexdiff *report) {
    if (studentresponse == nullptr || *studentresponse == 0) return;
    int k = 0;
    for (const tag_table *t = taglist; t; t = t->next, k++) {
        int found;
        if (expected == row_leaf && k < row_count) {
            if (row_lists[k] == nullptr) row_lists[k] = candidate_words(expected, t);
            found = in_list(row_lists[k], studentresponse);
        } else {
            char *list = candidate_words(expected, t);
            found = in_list(list, studentresponse);
            free(list);
        }
        if (found) {
            report->matchclass = t->tag_int;
            return;
        }
    }
}
