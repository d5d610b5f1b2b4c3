// Sort. The range is sorted in place by relinking its line headers: a quicksort on
// the linked lines leaves partitions of fewer than 16 lines alone, and an insertion
// sort over the whole range finishes them. Both keep lines with equal keys in their
// order, so sorting by one key and then by another orders by both.
#include "sort.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "display.h"
#include "getparam.h"
#include "linutils.h"
#include "stars.h"

int sortdir = 1;
int keylength = 15;
int sortln1 = 1, sortln2 = 200000;
int sortpos = 1;
int sorttable = 0;
LINE *headptr, *tailptr;

// clang-format off
// Folding for French: capitals to small letters, "_" to a space, accented letters to
// their base letter; control codes, codes 128 to 191 and the other Latin-1 letters to 127.
constexpr int unaccented[256] = {
    127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, //   0 to  15
    127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, //  16 to  31
     32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47, //  32 to  47
     48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63, //  48 to  63
     64,  97,  98,  99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, //  64 to  79
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122,  91,  92,  93,  94,  32, //  80 to  95
     96,  97,  98,  99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, //  96 to 111
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, // 112 to 127
    127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, // 128 to 143
    127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, // 144 to 159
    127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, // 160 to 175
    127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, // 176 to 191
     97,  97,  97,  97,  97,  97, 127,  99, 101, 101, 101, 101, 105, 105, 105, 105, // 192 to 207
    127, 127, 111, 111, 111, 111, 111, 127, 127, 117, 117, 117, 117, 127, 127, 127, // 208 to 223
     97,  97,  97,  97,  97,  97, 127,  99, 101, 101, 101, 101, 105, 105, 105, 105, // 224 to 239
    127, 127, 111, 111, 111, 111, 111, 127, 127, 117, 117, 117, 117, 127, 127, 127, // 240 to 255
};

// Accent classes: 1 capital letter; 3/4 acute, 5/6 grave, 7/8 circumflex, 9/10 cedilla,
// 11/12 diaeresis (capital/small); 2 everything else.
constexpr int accents[256] = {
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2, //   0 to  15
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2, //  16 to  31
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2, //  32 to  47
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2, //  48 to  63
      2,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1, //  64 to  79
      1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   1,   2,   2,   2,   2,   2, //  80 to  95
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2, //  96 to 111
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2, // 112 to 127
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2, // 128 to 143
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2, // 144 to 159
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2, // 160 to 175
      2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2,   2, // 176 to 191
      5,   3,   7,   2,  11,   2,   2,   9,   5,   3,   7,  11,   5,   3,   7,  11, // 192 to 207
      2,   2,   5,   3,   7,   2,  11,   2,   2,   5,   3,   7,  11,   2,   2,   2, // 208 to 223
      6,   4,   8,   2,  12,   2,   2,  10,   6,   4,   8,  12,   6,   4,   8,  12, // 224 to 239
      2,   2,   6,   4,   8,   2,  12,   2,   2,   6,   4,   8,  12,   2,   2,   2, // 240 to 255
};
// clang-format on

// Byte codes compared as unsigned values.
static constexpr std::array<int, 256> bytecodes = [] {
    std::array<int, 256> t{};
    for (int i = 0; i < 256; i++)
        t[i] = i;
    return t;
}();

// The table that maps characters before they are compared.
static const int *charmap() {
    return sorttable == 1 ? unaccented : sorttable == 2 ? accents : bytecodes.data();
}

enum : int { SV_TEXT, SV_RECORD, SV_OTHER };

// How the current corefile's view compares lines.
static int sortview() {
    int v = cc().viewtype;
    return v == 0 ? SV_TEXT : v == 1 || v == 2 ? SV_RECORD : SV_OTHER;
}

// Whether a line of this kind may be sorted in the view.
static bool suits(const LINE *l, int view) {
    return l->object == K_EMPTY || (view == SV_TEXT && l->object == K_TEXT) ||
           (view == SV_RECORD && l->object == K_RECORD);
}

// The number of the field the cursor is in: 1 + the "|" left of it in the current line.
static int cursorfield() {
    const COREFILE &c = cc();
    int n = std::clamp(c.curcol - 1, 0, c.lnptr->length);
    const unsigned char *t = textbase + c.lnptr->index;
    return 1 + int(std::count(t, t + n, '|'));
}

// Where field n starts in a line; a line with fewer fields gives its end (an empty key).
static int64_t fieldstart(const LINE *l, int n) {
    const unsigned char *t = textbase + l->index;
    int64_t at = 0;
    for (int f = 1; f < n; f++) {
        const unsigned char *bar = std::find(t + at, t + l->length, '|');
        if (bar == t + l->length) return l->length;
        at = bar - t + 1;
    }
    return at;
}

int getnumptr() {
    COREFILE &c = cc();
    int view = sortview();
    if (sortln1 < 1) return 0;
    LINE *l = c.header->down;
    for (int i = 1; i < sortln1 && l != c.header; i++)
        l = l->down;
    if (l == c.header || !suits(l, view)) return 0;
    int field = view == SV_RECORD ? cursorfield() : 1;
    headptr = tailptr = l;
    int n = 0;
    for (int i = sortln1; i <= sortln2 && l != c.header && suits(l, view); i++, l = l->down) {
        l->linekey = view == SV_RECORD ? fieldstart(l, field) : int64_t(sortpos) - 1;
        tailptr = l;
        n++;
    }
    return n;
}

// Record views: the fields at the two keys, to a difference or a field's end.
static int fieldcmp(const LINE *l1, const LINE *l2, const int *map) {
    const unsigned char *a = textbase + l1->index, *b = textbase + l2->index;
    for (int64_t i = l1->linekey, j = l2->linekey;; i++, j++) {
        bool enda = i >= l1->length || a[i] == '|', endb = j >= l2->length || b[j] == '|';
        if (enda || endb) return enda && endb ? 0 : enda ? -1 : 1;
        if (map[a[i]] != map[b[j]]) return map[a[i]] < map[b[j]] ? -1 : 1;
    }
}

// Text view: from the key offset on for keylength characters, or leftwards from it.
static int textcmp(const LINE *l1, const LINE *l2, const int *map) {
    const unsigned char *a = textbase + l1->index, *b = textbase + l2->index;
    int64_t oa = l1->linekey, ob = l2->linekey, la = l1->length, lb = l2->length;
    bool hasa = oa >= 0 && oa < la, hasb = ob >= 0 && ob < lb;
    if (!hasa) return hasb ? -1 : 0;
    if (!hasb) return 1;
    if (keylength > 0) {
        int64_t m = std::min<int64_t>({keylength, la - oa, lb - ob});
        if (map == bytecodes.data()) {
            int r = memcmp(a + oa, b + ob, size_t(m)); // compares unsigned bytes
            if (r != 0) return r < 0 ? -1 : 1;
        } else {
            for (int64_t i = 0; i < m; i++)
                if (map[a[oa + i]] != map[b[ob + i]])
                    return map[a[oa + i]] < map[b[ob + i]] ? -1 : 1;
        }
        if (m == keylength) return 0;
        return la > lb ? 1 : la < lb ? -1 : 0;
    }
    int64_t steps = -int64_t(keylength);
    for (int64_t i = 0; i <= steps && i <= oa && i <= ob; i++)
        if (map[a[oa - i]] != map[b[ob - i]]) return map[a[oa - i]] < map[b[ob - i]] ? -1 : 1;
    return 0;
}

int linecmp(LINE *l1, LINE *l2) {
    switch (sortview()) {
    case SV_TEXT:
        return textcmp(l1, l2, charmap());
    case SV_RECORD:
        return fieldcmp(l1, l2, charmap());
    default:
        return 0; // only empty lines are sorted there
    }
}

static int after; // 1 once the partition's walk has passed the pivot

// Whether line a must come after line b: by the key, and for equal keys by `after`.
static bool compare(LINE *a, LINE *b) {
    int r = linecmp(a, b);
    return r == 0 ? after == 1 : sortdir == 1 ? r == 1 : r == -1;
}

// Whether line a is strictly beyond line b in the sort's direction.
static bool beyond(LINE *a, LINE *b) { return linecmp(a, b) == (sortdir == 1 ? 1 : -1); }

static void unlink(LINE *l) {
    l->up->down = l->down;
    l->down->up = l->up;
}

// Link l just before the line at.
static void linkbefore(LINE *l, LINE *at) {
    l->up = at->up;
    l->down = at;
    at->up->down = l;
    at->up = l;
}

// Split the num lines after prev around their middle line: the lines that must go after
// it are moved, in the order met, to the end. Returns the pivot; *moved counts them.
static LINE *iqsort(LINE *prev, LINE *next, int num, int *moved) {
    LINE *pivot = prev->down;
    for (int i = 0; i < num / 2; i++)
        pivot = pivot->down;
    LINE *firstmoved = nullptr;
    after = 0;
    *moved = 0;
    LINE *l = prev->down;
    for (int i = 0; i < num; i++) {
        LINE *nx = l->down;
        __builtin_prefetch(nx->down);             // the walk's next header
        __builtin_prefetch(textbase + nx->index); // and the text compared next
        if (l == pivot) {
            unlink(l);
            after = 1;
        } else if (compare(l, pivot)) {
            unlink(l);
            linkbefore(l, next);
            if (!firstmoved) firstmoved = l;
            ++*moved;
        }
        l = nx;
    }
    linkbefore(pivot, firstmoved ? firstmoved : next);
    return pivot;
}

// Quicksort of the num lines between prev and next, down to partitions under 16 lines:
// the smaller part recursively, the larger in the loop, so the depth stays logarithmic.
static void kelsort(LINE *prev, LINE *next, int num) {
    while (num >= 16) {
        int moved = 0;
        LINE *pivot = iqsort(prev, next, num, &moved);
        int left = num - 1 - moved;
        if (left < moved) {
            kelsort(prev, pivot, left);
            prev = pivot;
            num = moved;
        } else {
            kelsort(pivot, next, moved);
            next = pivot;
            num = left;
        }
    }
}

// Insertion sort of the lines between prev and next: each line moves back past the
// lines strictly beyond it.
static void isort(LINE *prev, LINE *next) {
    for (LINE *x = prev->down; x != next;) {
        LINE *nx = x->down;
        LINE *y = x->up;
        while (y != prev && beyond(y, x))
            y = y->up;
        if (y != x->up) {
            unlink(x);
            linkbefore(x, y->down);
        }
        x = nx;
    }
}

void sortchk() {
    sortdir = param[1] == 0 ? 1 : 2;
    keylength = param[2];
    sortln1 = param[3];
    sortln2 = param[4];
    sortpos = cc().curcol;
}

void sort() {
    COREFILE &c = cc();
    int n = getnumptr();
    if (n == 0 || keylength == 0) return;
    LINE *prev = headptr->up, *next = tailptr->down;
    marksplice(prev, next, 0);
    kelsort(prev, next, n);
    isort(prev, next);
    c.lnptr = c.disln = prev->down;
    c.curline = sortln1;
    c.curcol = 1;
    clrstars();
    redisplay = RD_ALL;
    c.edited = 1;
}

void skey() { sorttable = std::clamp(param[1], 0, 2); }
