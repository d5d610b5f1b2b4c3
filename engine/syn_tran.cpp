// Transformations: a node's transformations run lowest priority number first; each
// tries its sub-rules' guards against the node's children and the first that matches
// rebuilds them from its right-hand side. FLATTEN puts a node's leaves in place of
// its subtree.
#include "syn_tran.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "attr_list.h"
#include "misc.h"
#include "input_base.h"
#include "syn_builtIn.h"
#include "syn_cf.h"
#include "syn_misc.h"
#include "trees.h"
#include "utilities.h"

using uchar = unsigned char;

trans_node_ref guard_array[GUARDSLOTS];
int guard_items = 0;

static long trans_base;   // nodecount when the current tree's transformation began
static int trans_depth;   // nesting of transform calls
static int trans_stopped; // the node limit was reached in this tree

// ---- order

transformation *find_low_priority(treenode *node) {
    transformation *best = nullptr;
    for (transformation *t = node ? node->transformation : nullptr; t; t = t->next)
        if (best == nullptr || t->priority < best->priority) best = t;
    return best;
}

void removeTrans(treenode *node, const transformation *t) {
    if (node == nullptr || t == nullptr) return;
    const char *name = t->name ? t->name : "";
    for (transformation **p = &node->transformation; *p; p = &(*p)->next) {
        if (strcmp((*p)->name ? (*p)->name : "", name) != 0) continue;
        transformation *gone = *p;
        *p = gone->next;
        free(gone->name);
        free(gone);
        return;
    }
}

// Drop every transformation still attached to node.
static void drop_all(treenode *node) {
    while (node->transformation)
        removeTrans(node, node->transformation);
}

void transform(treenode *node) {
    if (node == nullptr) return;
    if (trans_depth == 0) {
        trans_base = nodecount;
        trans_stopped = 0;
    }
    trans_depth++;
    while (node->transformation && !trans_stopped) {
        if (nodecount - trans_base > MAXNODES) {
            v_err("cf expansion terminated", node->name ? node->name : "", "");
            trans_stopped = 1;
            break;
        }
        transformation *t = find_low_priority(node);
        if (void (*fn)(treenode *) = t->functionPtr) {
            removeTrans(node, t);
            fn(node);
        } else {
            do_transform(node, t);
            removeTrans(node, t);
        }
    }
    if (trans_stopped) drop_all(node);
    for (treenode *c = node->son; c; c = c->sibling)
        transform(c);
    trans_depth--;
}

void do_transform(treenode *node, const transformation *t) {
    for (const sub_trans *s = t ? t->first : nullptr; s; s = s->next)
        if (match_guard(node->son, s->guard)) {
            apply_rule(node, s->rule);
            return;
        }
}

// ---- guards

// The end of an attribute list item starting at p: its ',' or the list's ']'.
static const uchar *item_end(const uchar *p) {
    while (*p && *p != ',' && *p != ']')
        p += *p == VARMARK && p[1] ? 2 : 1;
    return p;
}

int match_guard_attr(treenode *node, const uchar **guard) {
    const uchar *p = *guard, *name = p;
    while (isidentch(*p))
        p++;
    size_t len = size_t(p - name);
    int ok = node && node->name && strlen(node->name) == len && memcmp(node->name, name, len) == 0;
    if (*p == '[') {
        for (p++; *p && *p != ']';) {
            const uchar *end = item_end(p);
            if (ok && end > p) ok = testformatch(node->attributes, p);
            p = *end == ',' ? end + 1 : end;
        }
        if (*p == ']') p++;
    }
    *guard = p;
    return ok;
}

// The guard's items: names (with lists) and '*'; 0 for a guard past the slots.
static int count_items(const uchar *g) {
    int n = 0;
    while (*g) {
        if (*g == '*') {
            n++;
            g++;
        } else if (*g == ' ') {
            g++;
        } else {
            n++;
            treenode none{};
            match_guard_attr(&none, &g);
        }
    }
    return n;
}

struct guard_state {
    const uchar *g;  // the next item
    int k;           // its number
    treenode *child; // the current child
    int star;        // a '*' was seen
    int skipping;    // a '*' run is open
    int lastitem;    // the last item taken was a '*'
    const uchar *sg; // the text after the last '*'
    int sk;          // the item number after it
    treenode *begin; // where the current attempt after the star began
};

// A mismatch: 0 fails the guard; 1 goes on from the state it leaves.
static int mismatch(guard_state *s) {
    if (!s->star) return 0;
    if (s->skipping) {
        if (s->child == nullptr) return 0;
        s->child = s->child->sibling;
        return 1;
    }
    if (s->begin == nullptr) return 0;
    s->begin = s->begin->sibling;
    if (s->begin == nullptr) return 0;
    s->child = s->begin;
    s->g = s->sg;
    s->k = s->sk;
    s->skipping = 1;
    return 1;
}

int match_guard(treenode *sibptr, const char *guardptr) {
    memset(guard_array, 0, sizeof guard_array);
    guard_items = 0;
    const uchar *text = (const uchar *)(guardptr ? guardptr : "");
    int items = count_items(text);
    if (items > MAXGUARD) return 0;
    guard_state s{text, 1, sibptr, 0, 0, 0, text, 1, nullptr};
    for (;;) {
        while (*s.g == ' ')
            s.g++;
        guard_array[s.k].first = s.child;
        if (*s.g == 0) {
            if (s.child == nullptr || s.lastitem) {
                if (s.lastitem) guard_array[s.k].first = nullptr; // the star takes the rest
                guard_items = items;
                return 1;
            }
            if (!mismatch(&s)) return 0;
            continue;
        }
        if (*s.g == '*') {
            s.g++;
            s.k++;
            s.star = s.skipping = s.lastitem = 1;
            s.sg = s.g;
            s.sk = s.k;
            s.begin = s.child;
            continue;
        }
        const uchar *after = s.g;
        if (s.child && match_guard_attr(s.child, &after)) {
            if (s.skipping) s.begin = s.child;
            s.g = after;
            s.k++;
            s.child = s.child->sibling;
            s.skipping = s.lastitem = 0;
            continue;
        }
        if (!mismatch(&s)) return 0;
    }
}

// ---- right-hand sides

// The children of guard range n: from guard_array[n] up to guard_array[n + 1].
static int range_ok(int n) { return n >= 1 && n <= guard_items; }

// Append node after *end; *end then names the new last place.
static void append(treenode ***end, treenode *node, treenode **last) {
    if (node == nullptr) return;
    **end = node;
    *end = &node->sibling;
    *last = node;
}

// A number item: copies of the children of its guard range.
static void copy_range(int n, treenode ***end, treenode **last) {
    if (!range_ok(n)) return;
    for (treenode *c = guard_array[n].first; c && c != guard_array[n + 1].first; c = c->sibling)
        append(end, copytree(c), last);
}

static int all_digits(const char *s) {
    if (*s == 0) return 0;
    for (; *s; s++)
        if (*s < '0' || *s > '9') return 0;
    return 1;
}

void apply_rule(treenode *node, const char *rhs) {
    if (node == nullptr || rhs == nullptr || *rhs == 0) return;
    treenode *head = nullptr, **end = &head;
    const uchar *p = (const uchar *)rhs;
    while (*p) {
        if (*p != ' ') {
            p = syn_next_unit(p);
            continue;
        }
        p++;
        char *name = getident(&p);
        if (name == nullptr) break;
        treenode *last = nullptr;
        if (all_digits(name))
            copy_range(satatoi(name), &end, &last);
        else if (strcmp(name, "ROOT") == 0)
            append(&end, copytree(treestate == 1 ? root : oldroot), &last);
        else if (treenode *n = makenode(name)) {
            terminal_node(n);
            append(&end, n, &last);
        }
        free(name);
        if (last) {
            p = add_attachments(last, p, RK_TRANS);
        } else { // no node to take them: read and discard the attachments
            treenode *scratch = makenode("");
            p = add_attachments(scratch, p, RK_TRANS);
            purge_tree(scratch);
        }
    }
    treenode *old = node->son;
    node->son = head;
    purge_tree2(old);
    memset(guard_array, 0, sizeof guard_array);
    guard_items = 0;
}

// ---- right-hand-side attribute lists

void change_attr(treenode *node, int oldindex, int newindex, int top) {
    if (node == nullptr) return;
    std::vector<treenode *> todo{node};
    while (!todo.empty()) {
        treenode *n = todo.back();
        todo.pop_back();
        if (n != node || !top)
            for (attr_list l = n->attributes; l; l = l->next)
                for (comp_attr c = l->first; c; c = c->another)
                    if (c->index == oldindex) c->index = newindex;
        for (treenode *c = n->son; c; c = c->sibling)
            todo.push_back(c);
    }
}

// Add compound c to node: a single component replaces one of its type, everywhere below.
static void add_tran_attr(treenode *node, comp_attr c) {
    if (c == nullptr) return;
    if (attr_seg_count(c) == 1) {
        if (comp_attr same = find_type_in_attr(c->index, node->attributes)) {
            int oldindex = same->index;
            new_attr_remove(&node->attributes, same);
            change_attr(node, oldindex, c->index, 1);
        }
    }
    append_attr(&node->attributes, c);
}

// One item [p, end) of a right-hand-side list.
static void tran_item(treenode *node, const uchar *p, const uchar *end) {
    if (p >= end) return;
    if (*p == '!') {
        int n = p[1];
        if (!range_ok(n) || guard_array[n].first == nullptr) return;
        text_to_comp_array(p + 2, 1);
        if (attr_index == 0) return;
        if (comp_attr found = find_attr(guard_array[n].first->attributes))
            add_tran_attr(node, dup_decon_comp_attr(found));
    } else if (*p == '-') {
        text_to_comp_array(p + 1, 1);
        if (attr_index == 0) return;
        if (comp_attr found = find_attr(node->attributes))
            new_attr_remove(&node->attributes, found);
    } else {
        text_to_comp_array(p, 1);
        if (attr_index > 0) add_tran_attr(node, make_comp_attr());
    }
}

// The end of a right-hand-side list item: '!' carries its item byte.
static const uchar *tran_item_end(const uchar *p) {
    if (*p == '!' && p[1]) p += 2;
    return item_end(p);
}

void construct_attr_tran(treenode *node, const uchar *text) {
    if (node == nullptr || text == nullptr) return;
    const uchar *p = text;
    while (*p && *p != ']') {
        const uchar *end = tran_item_end(p);
        tran_item(node, p, end);
        p = *end == ',' ? end + 1 : end;
    }
}

// ---- FLATTEN

void flatten(treenode *node) {
    if (node == nullptr || node->son == nullptr) return;
    treenode *kids = node->son;
    node->son = nullptr;
    treenode **end = &node->son, *last = nullptr;
    std::vector<treenode *> todo; // still to visit, the next one last
    for (treenode *c = kids; c; c = c->sibling)
        todo.push_back(c);
    std::reverse(todo.begin(), todo.end());
    while (!todo.empty()) {
        treenode *n = todo.back();
        todo.pop_back();
        if (n->son == nullptr) {
            append(&end, copy_node(n), &last);
            continue;
        }
        size_t mark = todo.size();
        for (treenode *c = n->son; c; c = c->sibling)
            todo.push_back(c);
        std::reverse(todo.begin() + long(mark), todo.end());
    }
    purge_tree2(kids);
}
