// Compound attributes and attribute lists: containers, parsing of their text form,
// delay records, matching, comparison and printing.
#include "attr_list.h"
#include <cstdlib>
#include <cstring>
#include "attr_fns.h"
#include "input_base.h"
#include "misc.h"
#include "morphology.h"
#include "pending.h"

// Generation's delay records. new_delay fills them from index 0 upward, and delayptr is the next
// free slot.
t_delay delayed[MAXDELAY];
int delayptr = 0, global_delayptr = 0;
// These records are read when rec is called with lt 1, in lexical-transformation decomposition and
// matching.
t_delay lt_delayed[MAXDELAY];
int lt_delayptr = 0;
// The attribute buffer: rows 0 to attr_index - 1 hold the compound last parsed or decomposed. Both
// text_to_comp_array and decompose reset it before filling it.
attr_row attr[ATTRROWS];
int attr_index = 0;
// addrow clears this whenever a row with an open value (-1) enters the buffer, and each filler
// sets it back to 1 before starting.
int all_values = 1;
// Indexed by variable number 1..MAXVARS, hence one extra slot. component rejects 0, so slot 0 is
// never read there.
comp_attr variable_table[MAXVARS + 1];
// text_to_comp_struct builds its compound here. The caller takes it over and clears the pointer,
// because the next parse overwrites it without freeing it.
comp_attr comp_attr_register = nullptr;

constexpr int NAMEBUF = 64; // a component name; longer names are unknown anyway

// The delay record at idx of the generation table (lt 0) or of the lexical
// transformations' table (lt 1); an index out of range reads as an empty record.
static t_delay *rec(int idx, int lt) {
    // Reset on every out-of-range call, so a change made through the returned pointer never
    // reaches the next such read: cls 0, choice -1, fixed 1.
    static t_delay none;
    if (idx < 0 || idx >= MAXDELAY) {
        none = {0, -1, 1};
        return &none;
    }
    return lt ? &lt_delayed[idx] : &delayed[idx];
}

// ---- compounds

comp_attr create_comp_attr() { return nullptr; }

// Walks a pointer-to-pointer to the tail, so an empty (null) compound needs no special case. If
// malloc fails, the index is dropped without a message.
void add_comp_attr(comp_attr *compound, int index) {
    comp_attr cell = (comp_attr)malloc(sizeof(s_comp_attr));
    if (cell == nullptr) return;
    *cell = {index, nullptr};
    comp_attr *end = compound;
    while (*end)
        end = &(*end)->another;
    *end = cell;
}

int attr_seg_count(comp_attr compound) {
    int n = 0;
    for (; compound; compound = compound->another)
        n++;
    return n;
}

// Counts from 1. An n of 0, a negative n or one past the last component gives -1.
int comp_attr_element(comp_attr compound, int n) {
    for (int i = 1; compound; compound = compound->another, i++)
        if (i == n) return compound->index;
    return -1;
}

// Copies indices only, so the original and the copy share the same delay records, and settling a
// record through one shows in the other.
comp_attr duplicate_comp_attr(comp_attr compound) {
    comp_attr copy = nullptr;
    for (; compound; compound = compound->another)
        add_comp_attr(&copy, compound->index);
    return copy;
}

// Leaves *compound null, so the caller's pointer can be reused.
void purge_comp_attr(comp_attr *compound) {
    while (*compound) {
        comp_attr next = (*compound)->another;
        free(*compound);
        *compound = next;
    }
}

// ---- lists of compounds

attr_list create_attr_list() { return nullptr; }

// Takes over compound and stores its component count at this moment. find_attr and
// find_attr_in_list compare against that cached count.
void add_attr_to_list(attr_list *list, comp_attr compound) {
    attr_list node = (attr_list)malloc(sizeof(s_attr_list));
    if (node == nullptr) return;
    *node = {attr_seg_count(compound), compound, nullptr};
    attr_list *end = list;
    while (*end)
        end = &(*end)->next;
    *end = node;
}

int attr_list_count(attr_list list) {
    int n = 0;
    for (; list; list = list->next)
        n++;
    return n;
}

comp_attr attr_list_element(attr_list list, int n) {
    for (int i = 1; list; list = list->next, i++)
        if (i == n) return list->first;
    return nullptr;
}

attr_list duplicate_attr_list(attr_list list) {
    attr_list copy = nullptr;
    for (; list; list = list->next)
        add_attr_to_list(&copy, duplicate_comp_attr(list->first));
    return copy;
}

// Also frees each owned compound, and leaves *list null.
void purge_attr_list(attr_list *list) {
    while (*list) {
        attr_list next = (*list)->next;
        purge_comp_attr(&(*list)->first);
        free(*list);
        *list = next;
    }
}

// Same count and the same delay indices in the same order.
static int sameindices(comp_attr a, comp_attr b) {
    // Compares record indices, not record contents, so two compounds naming the same type and
    // value through different delay records differ. With {3,7} against {3,7,9}, the loop ends with
    // a null and b not null, giving 0.
    for (; a && b; a = a->another, b = b->another)
        if (a->index != b->index) return 0;
    return a == nullptr && b == nullptr;
}

int present_compound(attr_list list, comp_attr compound) {
    for (; list; list = list->next)
        if (sameindices(list->first, compound)) return 1;
    return 0;
}

// Takes over compound. A duplicate is freed at once, so the caller must not use compound
// afterwards. A null compound is ignored.
void append_attr(attr_list *list, comp_attr compound) {
    if (compound == nullptr) return;
    if (present_compound(*list, compound))
        purge_comp_attr(&compound);
    else
        add_attr_to_list(list, compound);
}

// Each added compound is a copy, so add keeps its own nodes. The copies share add's delay records.
void combine_attr_list(attr_list *old, attr_list add) {
    for (; add; add = add->next)
        if (!present_compound(*old, add->first))
            add_attr_to_list(old, duplicate_comp_attr(add->first));
}

// Matches by pointer identity, not by content. It removes only that node and frees its compound.
void new_attr_remove(attr_list *list, comp_attr compound) {
    for (attr_list *p = list; *p; p = &(*p)->next)
        if ((*p)->first == compound) {
            attr_list gone = *p;
            *p = gone->next;
            purge_comp_attr(&gone->first);
            free(gone);
            return;
        }
}

// ---- delay records

int new_delay(int cls, int choice, int fixed) {
    // The index is clamped into the table. With delayptr 4998, the record goes to 4998 and
    // delayptr becomes 4999. From then on, each call reports the overflow, rewrites record 4999
    // and returns 4999.
    int i = delayptr < 0 ? 0 : delayptr > MAXDELAY - 1 ? MAXDELAY - 1 : delayptr;
    delayed[i] = {cls, choice, fixed};
    if (delayptr >= MAXDELAY - 1)
        v_printf(LOGCORE, "Delay table exceeded");
    else
        delayptr = i + 1;
    return i;
}

// Settles an open record of generation's table at random. Indices outside the table are ignored.
void make_choice(int index) {
    if (index < 0 || index >= MAXDELAY) return;
    t_delay &d = delayed[index];
    // A settled record keeps its value, so repeated calls change nothing.
    if (d.fixed) return;
    // A type has entries - 1 values; a type with 4 entries gives n 3. A type number outside
    // 1..total_types - 1 gives 0.
    int n = d.cls >= 1 && d.cls < total_types ? attr_table[d.cls].entries - 1 : 0;
    if (n < 1) return; // a type without values stays open
    d.fixed = 1;
    d.choice = getrandom(n) + 1;
}

// Only records below delayptr are settled, and the loop also stops at the table's end.
void make_all_choices() {
    for (int i = 0; i < delayptr && i < MAXDELAY; i++)
        make_choice(i);
}

// ---- parsing the text form

const unsigned char *skip_compattr(const unsigned char *text, int var, int slash) {
    // Identifier characters and '.' always belong to a compound, and '/' only with slash. With
    // var, a VARMARK and its variable byte are skipped together. A VARMARK just before the
    // terminator moves only one byte, so the terminator is never passed.
    const unsigned char *p = text;
    while (*p) {
        if (isidentch(*p) || *p == '.' || (slash && *p == '/'))
            p++;
        else if (var && *p == VARMARK)
            p += p[1] ? 2 : 1;
        else
            break;
    }
    return p;
}

// One component of a compound: its variable number (> 0), or its name looked up
// (0, with att_class/att_value set); -1 when it is unknown. *pp moves past it.
static int component(const unsigned char **pp, int *var) {
    const unsigned char *p = *pp;
    *var = 0;
    // The byte after VARMARK is the variable number. A number outside 1..MAXVARS is still
    // consumed, but it makes the component unknown.
    if (*p == VARMARK) {
        int v = p[1];
        *pp = p + (p[1] ? 2 : 1);
        if (v < 1 || v > MAXVARS) return -1;
        *var = v;
        return 1;
    }
    char name[NAMEBUF];
    int n = 0, cut = 0;
    // A name longer than NAMEBUF - 1 (63) characters is consumed whole but marked cut. It is then
    // unknown even if its first 63 characters name an attribute.
    for (; isidentch(*p); p++)
        if (n < NAMEBUF - 1)
            name[n++] = char(*p);
        else
            cut = 1;
    name[n] = 0;
    *pp = p;
    // lookup_attr returns 1 and sets att_class and att_value when the name is known.
    return !cut && lookup_attr(name) ? 0 : -1;
}

// An unknown component or a compound too long for the buffer: report it with the rest
// of the text and skip the rest of the compound.
static const unsigned char *unknown(const unsigned char *from, int decon_allowed) {
    // from points at the start of the failing component, so the message shows that component and
    // the rest of the text.
    v_err("Unknown attribute", (const char *)from, "");
    return skip_compattr(from, 1, decon_allowed);
}

static int addrow(int type, int value, int decon) {
    // A full buffer refuses the row, and the callers treat that like an unknown component.
    if (attr_index >= ATTRROWS) return 0;
    attr[attr_index++] = {type, value, decon, -1, -1};
    if (value == -1) all_values = 0;
    return 1;
}

// Start of a component: a '/' marks it, a '/' or '.' is skipped.
static int startcomp(const unsigned char **pp) {
    // Only '/' marks a deconstructed component, but both separators are skipped.
    int decon = **pp == '/';
    if (**pp == '/' || **pp == '.') (*pp)++;
    return decon;
}

// Without decon_allowed, a '/' ends the compound instead.
static int incompound(unsigned char c, int decon_allowed) {
    return isidentch(c) || c == VARMARK || c == '.' || (c == '/' && decon_allowed);
}

// Returns the first byte after the compound. For example, "a.b/c" with decon_allowed 1 gives rows
// a and b with decon 0, then c with decon 1, and returns the place just past c.
const unsigned char *text_to_comp_array(const unsigned char *text, int decon_allowed) {
    attr_index = 0;
    all_values = 1;
    const unsigned char *p = text;
    while (*p && incompound(*p, decon_allowed)) {
        int decon = startcomp(&p);
        const unsigned char *from = p;
        // A separator with no component after it, as in "a..b" or a trailing '.', is skipped. p
        // has already moved, so the loop still advances.
        if (!isidentch(*p) && *p != VARMARK) continue;
        int var, kind = component(&p, &var), ok = kind >= 0;
        // A variable expands into one row per component of its compound, read from generation's
        // records.
        if (kind > 0)
            for (comp_attr c = variable_table[var]; c && ok; c = c->another)
                ok = addrow(rec(c->index, 0)->cls, rec(c->index, 0)->choice, decon);
        else if (kind == 0)
            ok = addrow(att_class, att_value, decon);
        // On any failure the buffer is emptied and the rest of the compound is skipped.
        if (!ok) {
            attr_index = 0;
            return unknown(from, decon_allowed);
        }
    }
    return p;
}

// Append a component to a compound being parsed; 0 when it would pass ATTRROWS.
static int addcell(comp_attr *compound, int index) {
    // Keeps a compound within ATTRROWS components, the same cap as the buffer, so decompose can
    // later hold it.
    if (attr_seg_count(*compound) >= ATTRROWS) return 0;
    add_comp_attr(compound, index);
    return 1;
}

// The result goes to comp_attr_register. It is null when the text held no component or parsing
// failed.
const unsigned char *text_to_comp_struct(const unsigned char *text, int decon_allowed) {
    comp_attr_register = nullptr;
    const unsigned char *p = text;
    while (*p && incompound(*p, decon_allowed)) {
        int decon = startcomp(&p);
        const unsigned char *from = p;
        if (!isidentch(*p) && *p != VARMARK) continue;
        int var, kind = component(&p, &var);
        if (kind < 0) {
            purge_comp_attr(&comp_attr_register);
            return unknown(from, decon_allowed);
        }
        // A '/' component is checked for being known but left out of the compound.
        // text_to_comp_array, by contrast, keeps it as a marked row.
        if (decon) continue;
        int ok = 1;
        if (kind > 0)
            for (comp_attr c = variable_table[var]; c && ok; c = c->another)
                ok = addcell(&comp_attr_register, c->index);
        else
            ok = addcell(&comp_attr_register, new_delay(att_class, att_value, att_value != -1));
        if (!ok) {
            purge_comp_attr(&comp_attr_register);
            return unknown(from, decon_allowed);
        }
    }
    return p;
}

// ---- building from the buffer

static comp_attr makefrom(int all) {
    // Every row becomes a new delay record, fixed when its value is known. With all 0, the rows
    // marked with '/' are left out.
    comp_attr c = nullptr;
    for (int i = 0; i < attr_index; i++)
        if (all || !attr[i].decon)
            add_comp_attr(&c, new_delay(attr[i].type, attr[i].value, attr[i].value != -1));
    return c;
}

comp_attr make_comp_attr() { return makefrom(0); }
comp_attr make_full_comp_attr() { return makefrom(1); }

// Assumes component i lines up with buffer row i. A component whose row is marked '/' is dropped,
// components past attr_index are kept, and the copy shares the delay records.
comp_attr dup_decon_comp_attr(comp_attr compound) {
    comp_attr c = nullptr;
    for (int i = 0; compound; compound = compound->another, i++)
        if (i >= attr_index || !attr[i].decon) add_comp_attr(&c, compound->index);
    return c;
}

// With lt 1, reads lt_delayed and records each component's index in ltindex, which addrow left at
// -1.
static void decompose(comp_attr compound, int lt) {
    attr_index = 0;
    all_values = 1;
    for (; compound; compound = compound->another) {
        t_delay *d = rec(compound->index, lt);
        if (!addrow(d->cls, d->choice, 0)) {
            attr_index = 0;
            // 20 is ATTRROWS, the buffer's size. The buffer is left empty.
            v_err("Unknown attribute", "(compound of more than 20 components)", "");
            return;
        }
        if (lt) attr[attr_index - 1].ltindex = compound->index;
    }
}

void decompose_comp_attr(comp_attr compound) { decompose(compound, 0); }
void lt_decompose_comp_attr(comp_attr compound) { decompose(compound, 1); }

// ---- matching and comparison

// Does component d match buffer row r? In generation an open record asked for a value
// is settled first.
static int rowmatch(int idx, const attr_row &r, int lt) {
    t_delay *d = rec(idx, lt);
    // In lexical-transformation mode, an open row matches any settled record. Equal values also
    // match, so an open row matches an open record too. Row 3 against record 2 fails.
    if (lt) return d->cls == r.type && (d->choice == r.value || (r.value == -1 && d->choice != -1));
    // An open generation record asked for a value is settled at random first. It stays settled
    // even when the chosen value differs and the match fails. An open row matches any value of its
    // type.
    if (d->choice == -1 && r.value != -1) make_choice(idx);
    return d->cls == r.type && (d->choice == r.value || r.value == -1);
}

comp_attr find_attr(attr_list list) {
    // MState 1 selects lexical-transformation matching against lt_delayed.
    int lt = MState == 1;
    for (; list; list = list->next) {
        // Both the cached count and the live length must equal the buffer's size.
        if (list->attr_count != attr_index || attr_seg_count(list->first) != attr_index) continue;
        int ok = 1, i = 0;
        // ok &= keeps evaluating, so rowmatch, and with it make_choice, runs on every component
        // even after a mismatch.
        for (comp_attr c = list->first; c; c = c->another, i++)
            ok &= rowmatch(c->index, attr[i], lt);
        if (ok) return list->first;
    }
    return nullptr;
}

// Parsed with '/' allowed, so marked rows count toward the size a compound must have.
int testformatch(attr_list list, const unsigned char *text) {
    text_to_comp_array(text, 1);
    return find_attr(list) != nullptr;
}

// Types must always agree, but the check is otherwise asymmetric. Only a's fixed flag decides
// whether values must agree, so an open component of a matches any value of b's component of the
// same type.
int compare_comp_attr(comp_attr a, comp_attr b) {
    if (attr_seg_count(a) != attr_seg_count(b)) return 0;
    for (; a && b; a = a->another, b = b->another) {
        t_delay *ra = rec(a->index, 0), *rb = rec(b->index, 0);
        if (ra->cls != rb->cls) return 0;
        if (ra->fixed && ra->choice != rb->choice) return 0;
    }
    return 1;
}

// Each node's cached attr_count skips compounds of another length before any comparison.
comp_attr find_attr_in_list(attr_list list, comp_attr compound) {
    int n = attr_seg_count(compound);
    for (; list; list = list->next)
        if (list->attr_count == n && compare_comp_attr(compound, list->first)) return list->first;
    return nullptr;
}

// Returns the first one-component compound of the same type as record index, whatever its value.
comp_attr find_type_in_attr(int index, attr_list list) {
    int cls = rec(index, 0)->cls;
    for (; list; list = list->next)
        if (attr_seg_count(list->first) == 1 && rec(list->first->index, 0)->cls == cls)
            return list->first;
    return nullptr;
}

// ---- printing

// Append s to buf (n bytes used), never past PRINTLEN - 1.
static void catbounded(char *buf, int *n, const char *s) {
    // Text beyond PRINTLEN - 1 bytes is dropped, and the terminator is always written.
    while (*s && *n < PRINTLEN - 1)
        buf[(*n)++] = *s++;
    buf[*n] = 0;
}

// Components are joined with '.', each named by att_get_name from its record's type and choice.
static void printcomp(char *buf, int *n, comp_attr compound) {
    for (comp_attr c = compound; c; c = c->another) {
        if (c != compound) catbounded(buf, n, ".");
        t_delay *d = rec(c->index, 0);
        catbounded(buf, n, att_get_name(d->cls, d->choice));
    }
}

// The caller frees the text. The result is null when malloc fails, and an empty compound gives "".
char *print_comp_attr(comp_attr compound) {
    char *buf = (char *)malloc(PRINTLEN);
    if (buf == nullptr) return nullptr;
    int n = 0;
    buf[0] = 0;
    printcomp(buf, &n, compound);
    return buf;
}

// Compounds are separated by ", ", and an empty list gives "".
char *print_attr_list(attr_list list) {
    char *buf = (char *)malloc(PRINTLEN);
    if (buf == nullptr) return nullptr;
    int n = 0;
    buf[0] = 0;
    for (attr_list l = list; l; l = l->next) {
        if (l != list) catbounded(buf, &n, ", ");
        printcomp(buf, &n, l->first);
    }
    return buf;
}
