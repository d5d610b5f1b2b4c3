// The error analysis run: root set, word list, comparison matrix, scores and the
// lines of the engine log and of the error report corefile.
#include "stud_err.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "editor_seam.h"
#include "misc.h"
#include "syn_builtIn.h"
#include "trees.h"
#include "stud_mor.h"
#include "stud_phon.h"
#include "stud_ind.h"
#include "stud_report.h"

int vnomatchscore = 0, vorderscore = 0, vsynscore = 0, vmorphscore = 0, vphonoscore = 0,
    vapproxscore = 0, vexactscore = 0;
int rootset[ERRROOTS];
int rootsetinit = 0;

static const char *const empty = "";

void err_Progress(const char *message) {
    v_printf(LOGCORE, "%s", message);
    progress(message);
}

int clamp_score(int64_t s) { return s > INT_MAX ? INT_MAX : s < INT_MIN ? INT_MIN : int(s); }

void perrorscore_line() {
    v_printf(LOGCORE,
             "Error scores: missing/extra %d; order %d; lex %d; morph %d; phon %d; spell %d",
             vnomatchscore, vorderscore, vsynscore, vmorphscore, vphonoscore, vapproxscore);
}

// ---- the root set

void err_set_rootset_default() {
    for (int i = 0; i < ERRROOTS; i++)
        rootset[i] = i >= 2;
    rootsetinit = 1;
}

void err_set_rootset(const char *rootstring) {
    if (!rootsetinit) err_set_rootset_default();
    if (rootstring == nullptr || *rootstring == 0) {
        err_set_rootset_default();
        v_printf(LOGCORE, "ROOTSET restored to default set: 2 3 4 ... %d", ERRROOTS - 1);
        return;
    }
    int chosen[ERRROOTS] = {};
    for (const char *p = rootstring; *p;) {
        if (*p < '0' || *p > '9') {
            p++;
            continue;
        }
        int n = satatoi(p); // a long run saturates and is ignored as above 20
        while (*p >= '0' && *p <= '9')
            p++;
        if (n >= 0 && n < ERRROOTS) chosen[n] = 1;
    }
    char list[ROOTTEXTLEN];
    int len = 0;
    list[0] = 0;
    for (int i = 0; i < ERRROOTS; i++) {
        rootset[i] = chosen[i];
        if (chosen[i]) len += snprintf(list + len, sizeof list - len, "%d ", i);
    }
    v_printf(LOGCORE, "ROOTSET changed to set: %s", list);
}

treenode *err_root_tree(int j) {
    if (j < 0 || j >= NROOTS) return nullptr;
    if (j == 0) return genSentences[0] ? root : nullptr;
    return rootPtrs[j];
}

// ---- words

// The next byte of a word as the sentence shows it, from *p on: '^' dropped, the grave
// accent dropped and the letter after it made a capital; 0 at the end.
static int shown_byte(const char **p) {
    int capital = 0;
    for (; **p; ++*p) {
        unsigned char c = (unsigned char)**p;
        if (c == '^') continue;
        if (c == '`') {
            capital = 1;
            continue;
        }
        ++*p;
        return capital && lowerletter(c) ? c - 32 : c;
    }
    return 0;
}

char *strip_marks(const char *word) {
    size_t n = word ? strlen(word) : 0;
    char *s = (char *)malloc(n + 1);
    if (s == nullptr) return nullptr;
    size_t k = 0;
    for (const char *p = word ? word : empty; int c = shown_byte(&p);)
        s[k++] = char(c);
    s[k] = 0;
    return s;
}

int same_as_shown(const char *marked, const char *plain) {
    if (marked == nullptr || plain == nullptr || *plain == 0) return 0;
    for (const char *p = marked;; plain++) {
        int c = shown_byte(&p);
        if (c != (unsigned char)*plain) return 0;
        if (c == 0) return 1;
    }
}

// Bytes of sentence punctuation (the editor's set, Windows-1252): stops, commas and
// colons, brackets, quotes, guillemets, dashes and the no-break space that French puts
// before some of them. The apostrophes and the hyphen belong to words.
namespace {
constexpr char PUNCTS[] = ".,;:!?\"()[]\x82\x84\x85\x8B\x93\x94\x96\x97\x9B\xA0\xA1\xAB\xBB\xBF";

// A flag per byte: 1 sentence punctuation, 2 a space between words.
struct byte_kinds {
    unsigned char kind[256];
};

constexpr byte_kinds make_kinds() {
    byte_kinds t{};
    for (const char *m = PUNCTS; *m; m++)
        t.kind[(unsigned char)*m] |= 1;
    t.kind[' '] |= 2;
    t.kind['\t'] |= 2;
    t.kind[0xA0] |= 2;
    return t;
}

constexpr byte_kinds KINDS = make_kinds();
} // namespace

int sentence_punct(unsigned char c) { return KINDS.kind[c] & 1; }

static int apostrophe(unsigned char c) { return c == '\'' || c == 0x92; }

static int word_space(char c) { return KINDS.kind[(unsigned char)c] & 2; }

// Punctuation or a space, taken off the ends of a word.
static int off_ends(char c) { return KINDS.kind[(unsigned char)c] != 0; }

// Take the sentence punctuation (and spaces) off both ends of s, in place, and read the
// typographic apostrophe as '; returns s.
static char *trim_punct(char *s) {
    size_t a = 0, b = strlen(s);
    while (a < b && off_ends(s[a]))
        a++;
    while (b > a && off_ends(s[b - 1]))
        b--;
    for (size_t k = a; k < b; k++)
        s[k - a] = apostrophe((unsigned char)s[k]) ? '\'' : s[k];
    s[b - a] = 0;
    return s;
}

char *bare_word(const char *marked) {
    char *s = (char *)malloc(marked ? strlen(marked) + 1 : 1);
    if (s == nullptr) return nullptr;
    size_t k = 0;
    for (const char *p = marked ? marked : empty; int c = shown_byte(&p);)
        if (k > 0 || !off_ends(char(c))) s[k++] = apostrophe((unsigned char)c) ? '\'' : char(c);
    while (k > 0 && off_ends(s[k - 1]))
        k--;
    s[k] = 0;
    return s;
}

int same_word(const char *marked, const char *plain) {
    if (plain == nullptr || *plain == 0) return 0;
    const char *p = marked ? marked : empty;
    int c = shown_byte(&p);
    while (c && off_ends(char(c)))
        c = shown_byte(&p);
    for (; *plain; plain++, c = shown_byte(&p))
        if (c == 0 || (apostrophe((unsigned char)c) ? '\'' : c) != (unsigned char)*plain) return 0;
    while (c && off_ends(char(c)))
        c = shown_byte(&p);
    return c == 0;
}

// Does the word as shown hold nothing, or only sentence punctuation (punct 1)?
static int shows_only(const char *marked, int punct) {
    for (const char *p = marked ? marked : empty; int c = shown_byte(&p);)
        if (!punct || !off_ends(char(c))) return 0;
    return 1;
}

treenode *word_leaf(treenode *l) {
    while (l && l->morphed_word && *l->morphed_word && shows_only(l->morphed_word, 1))
        l = l->right;
    return l;
}

// The capital of a lowercase letter (ASCII, Latin-1 and the set's s, oe and z with
// caron), any other byte itself.
static unsigned char capital_of(unsigned char c) {
    if (lowerletter(c)) return (unsigned char)(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E) return (unsigned char)(c - 16);
    return c;
}

static int same_letter(unsigned char a, unsigned char b) { return capital_of(a) == capital_of(b); }

// A copy of the response word with its first letter in the case of the expected word's,
// when that is all that differs there; null when nothing changes. A sentence's first
// letter is a capital whatever the word, so its case says nothing about the word.
static char *initial_case(const char *resp, const char *exp) {
    if (resp == nullptr || exp == nullptr || *resp == 0 || *resp == *exp) return nullptr;
    if (!same_letter((unsigned char)*resp, (unsigned char)*exp)) return nullptr;
    char *s = v_strdup(resp);
    if (s) *s = *exp;
    return s;
}

// Is the piece (n bytes of the response, ending in an apostrophe) an elided word of
// the sentence of a root being compared: a leaf that shows it, the first letter in
// either case?
static int elided(const char *piece, size_t n) {
    char *w = (char *)malloc(n + 1);
    if (w == nullptr) return 0;
    memcpy(w, piece, n);
    w[n] = 0;
    trim_punct(w);
    size_t len = strlen(w);
    int found = 0;
    for (int j = 0; j < ERRROOTS && !found && len > 1 && w[len - 1] == '\''; j++) {
        if (!rootset[j]) continue;
        for (treenode *l = word_leaf(first_leaf(err_root_tree(j))); l && !found;
             l = word_leaf(l->right)) {
            char *b = bare_word(l->morphed_word);
            found = b && strlen(b) == len && same_letter((unsigned char)*b, (unsigned char)*w) &&
                    strcmp(b + 1, w + 1) == 0;
            free(b);
        }
    }
    free(w);
    return found;
}

// Append the n bytes at p as a word unless they are only punctuation; 0 when memory is out.
static int add_word(err_lex ***end, const char *p, size_t n, int *count) {
    char *t = (char *)malloc(n + 1), *b = (char *)malloc(n + 1);
    err_lex *w = (err_lex *)malloc(sizeof(err_lex));
    if (t == nullptr || b == nullptr || w == nullptr) {
        free(t), free(b), free(w);
        return 0;
    }
    memcpy(t, p, n);
    t[n] = 0;
    memcpy(b, p, n);
    b[n] = 0;
    if (*trim_punct(b) == 0) {
        free(t), free(b), free(w);
        return 1;
    }
    *w = {t, b, nullptr};
    **end = w;
    *end = &w->next;
    ++*count;
    return 1;
}

err_lex *err_split_response(const char *text, int *count) {
    err_lex *head = nullptr, **end = &head;
    *count = 0;
    for (const char *p = text; p && *p;) {
        while (word_space(*p))
            p++;
        size_t n = 0;
        while (p[n] && !word_space(p[n]))
            n++;
        if (n == 0) break;
        size_t start = 0;
        for (size_t k = start; k + 1 < n; k++)
            if (apostrophe((unsigned char)p[k]) && elided(p + start, k + 1 - start)) {
                if (!add_word(&end, p + start, k + 1 - start, count)) return head;
                start = k + 1;
            }
        if (!add_word(&end, p + start, n - start, count)) return head;
        p += n;
    }
    return head;
}

void err_free_words(err_lex *w) {
    while (w) {
        err_lex *next = w->next;
        free(w->original_text);
        free(w->word);
        free(w);
        w = next;
    }
}

// ---- spelling distance

int strdiff(const char *x, const char *y) {
    if (x == nullptr || y == nullptr || *x == 0 || *y == 0) return NOMATCH;
    int lx = int(strlen(x)), ly = int(strlen(y));
    int small[2 * 64];
    int *row = ly < 64 ? small : (int *)malloc(sizeof(int) * (ly + 1) * 2);
    if (row == nullptr) return NOMATCH;
    int *prev = row, *cur = row + ly + 1;
    for (int j = 0; j <= ly; j++)
        prev[j] = j;
    for (int i = 1; i <= lx; i++) {
        cur[0] = i;
        for (int j = 1; j <= ly; j++) {
            int d = prev[j - 1] + (x[i - 1] != y[j - 1]);
            int l = cur[j - 1] + 1, u = prev[j] + 1;
            cur[j] = d < l ? (d < u ? d : u) : (l < u ? l : u);
        }
        int *t = prev;
        prev = cur;
        cur = t;
    }
    int d = prev[ly];
    if (row != small) free(row);
    if (lx == 1 && ly == 1 && d == 0) return d;
    if (lx == 3 && d <= 1) return d;
    if (d < lx / 2 && d < ly / 2) return d;
    return NOMATCH;
}

// ---- comparison records

void clear_lexdiff(lexdiff *d) {
    for (char *&t : d->error)
        if (t) free(t), t = nullptr;
    for (char *&t : d->breakup)
        if (t) free(t), t = nullptr;
    d->matchclass = C_OPEN;
}

int set_breakup(lexdiff *d, const char *text) {
    for (char *&t : d->breakup)
        if (t == nullptr) {
            t = v_strdup(text);
            return t != nullptr;
        }
    return 0;
}

// The word tests' notes, each shown once per root: a note per pairing would flood the
// help line (and a batch run's standard error) thousands of times per analysis.
enum : int { PH_MORPH = 1, PH_LEX = 2, PH_PHON = 4 };
static int phases_shown = 0;

static void phase(int which, const char *note) {
    if (phases_shown & which) return;
    phases_shown |= which;
    progress(note);
}

// The leaf a row of comparisons is about and its compared form, made once per row.
static const treenode *row_leaf = nullptr;
static char *row_word = nullptr;

void err_word_diff(const char *response, treenode *expected, lexdiff *report) {
    clear_lexdiff(report);
    char *saved = expected->morphed_word;
    char *word = expected == row_leaf && row_word ? row_word : bare_word(saved);
    if (word == nullptr) return;
    expected->morphed_word = word;
    int d = strdiff(word, response);
    if (d == 0) {
        report->matchclass = C_EXACT;
    } else {
        phase(PH_MORPH, "Performing morphological analysis");
        if (compare_var(response, expected, report->breakup)) {
            report->matchclass = C_MORPH;
        } else {
            phase(PH_LEX, "Performing lexicon analysis");
            report->matchclass = d == NOMATCH ? C_NONE : C_APPROX;
            err_match_syn(response, expected, report);
        }
        // A form of the word keeps its class and its differences; only a spelling
        // error or no resemblance may turn out to be another spelling of the sounds.
        if (report->matchclass == C_APPROX || report->matchclass == C_NONE) {
            phase(PH_PHON, "Performing phonological analysis");
            err_match_phono(response, expected, report);
        }
    }
    expected->morphed_word = saved;
    if (word != row_word) free(word);
}

// ---- scoring a root

static int64_t class_weight(int cls) {
    switch (cls) {
    case C_EXACT:
        return vexactscore;
    case C_MORPH:
        return vmorphscore;
    case C_APPROX:
        return vapproxscore;
    case C_NONE:
        return vorderscore;
    case C_PHONO:
        return vphonoscore;
    default:
        return vsynscore;
    }
}

scorelist err_lexlist_diff(err_lex *wordlist, treenode *expectlist) {
    progress("Parsing response");
    phases_shown = 0;
    scorelist result = {nullptr, 0};
    int x = 0, y = 0;
    for (treenode *l = word_leaf(first_leaf(expectlist)); l; l = word_leaf(l->right))
        x++;
    for (err_lex *w = wordlist; w; w = w->next)
        y++;
    lexdiff *matrix = (lexdiff *)calloc(size_t(x) * y + 1, sizeof(lexdiff));
    if (matrix == nullptr) return result;
    int64_t score = 0;
    treenode *initial = word_leaf(first_leaf(expectlist)); // the sentence's first word
    while (initial && shows_only(initial->morphed_word, 0))
        initial = word_leaf(initial->right);
    int i = 1;
    for (treenode *l = word_leaf(first_leaf(expectlist)); l; l = word_leaf(l->right), i++) {
        phono_row(l);
        syn_row(l);
        char *exp = bare_word(l->morphed_word);
        row_leaf = l;
        row_word = exp;
        int j = 1;
        for (err_lex *w = wordlist; w; w = w->next, j++) {
            lexdiff *cell = &matrix[size_t(i - 1) * y + (j - 1)];
            const char *resp = w->word ? w->word : w->original_text;
            char *recased = l == initial || j == 1 ? initial_case(resp, exp) : nullptr;
            err_word_diff(recased ? recased : resp, l, cell);
            free(recased);
            if (i == j) score += class_weight(cell->matchclass);
        }
        row_leaf = nullptr;
        row_word = nullptr;
        free(exp);
    }
    phono_row(nullptr);
    syn_row(nullptr);
    score += int64_t(x > y ? x - y : y - x) * vnomatchscore;
    err_Progress("Analyzing errors, printing to ERRORSCORE");
    result.output_text = err_get_report(matrix, x, y, wordlist, expectlist);
    for (size_t k = 0; k < size_t(x) * y; k++)
        clear_lexdiff(&matrix[k]);
    free(matrix);
    result.score = clamp_score(score);
    return result;
}

// ---- the run

static int usable_root() {
    for (int j = 0; j < ERRROOTS; j++)
        if (rootset[j] && err_root_tree(j)) return 1;
    return 0;
}

// The report text, one corefile line per non-empty line.
static void report_lines(const char *text) {
    while (text && *text) {
        size_t n = strcspn(text, "\n");
        if (n > 0) v_printf(REPORTCORE, "%.*s", int(n), text);
        text += n;
        if (*text == '\n') text++;
    }
}

static const char *sentence(int j) { return genSentences[j] ? genSentences[j] : empty; }

// Compare the words with root j; its result replaces *best when it scores lower.
static void one_root(int j, err_lex *words, const char *resp, scorelist *best, int *bestroot) {
    treenode *tree = err_root_tree(j);
    all_variants(tree);
    v_printf(LOGCORE, "%s", "");
    v_printf(LOGCORE, "%s", "");
    char msg[40];
    snprintf(msg, sizeof msg, "Comparing response to root %i", j);
    err_Progress(msg);
    scorelist r = err_lexlist_diff(words, tree);
    v_printf(LOGCORE, "  *****");
    v_printf(LOGCORE, "CURRENT ROOT : R%d", j);
    v_printf(LOGCORE, "SCORE        : %d", r.score);
    v_printf(LOGCORE, "EXPECTED : %s", sentence(j));
    v_printf(LOGCORE, "RESPONSE : %s", resp);
    v_printf(LOGCORE, "  *****");
    if (r.output_text && r.score < best->score) {
        free(best->output_text);
        *best = r;
        *bestroot = j;
    } else {
        free(r.output_text);
    }
}

void err_analysis(const char *resp) {
    if (!rootsetinit) err_set_rootset_default();
    if (!usable_root()) {
        err_Progress("No roots found in ROOTSET to perform error testing");
        return;
    }
    err_Progress("Beginning error analysis");
    progress("Finding lexical units");
    int count = 0;
    err_lex *words = err_split_response(resp, &count);
    if (count == 0) {
        diserr("No student response");
        return;
    }
    int mark = mrmodify();
    scorelist best = {nullptr, INT_MAX};
    int bestroot = 2;
    for (int j = 0; j < ERRROOTS; j++)
        if (rootset[j] && err_root_tree(j)) one_root(j, words, resp, &best, &bestroot);
    v_printf(REPORTCORE, "BEST ROOT : R%d", bestroot);
    v_printf(REPORTCORE, "SCORE     : %d", best.score);
    v_printf(REPORTCORE, "EXPECTED : %s", sentence(bestroot));
    v_printf(REPORTCORE, "RESPONSE : %s", resp);
    if (best.output_text)
        report_lines(best.output_text);
    else
        v_printf(REPORTCORE, "Error: no score was found");
    err_Progress("Cleaning up data structures");
    for (int j = 0; j < ERRROOTS; j++)
        if (rootset[j]) release_variants(err_root_tree(j));
    mrrelease(mark);
    err_free_words(words);
    free(best.output_text);
}

void err_analysis_single(const char *resp, int rootnumber) {
    if (!rootsetinit) err_set_rootset_default();
    int saved[ERRROOTS];
    memcpy(saved, rootset, sizeof saved);
    for (int &r : rootset)
        r = 0;
    if (rootnumber >= 0 && rootnumber < ERRROOTS) rootset[rootnumber] = 1;
    err_analysis(resp);
    memcpy(rootset, saved, sizeof saved);
}
