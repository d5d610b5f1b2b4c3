// The report text of one root's comparison matrix.
#include "stud_report.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "stud_err.h"
#include "stud_ind.h"
#include "trees.h"

namespace {

// A bounded text: appends are cut at REPORTLEN - 1 bytes.
struct report_buf {
    char *text;
    int len;
};

// vsnprintf returns the length it wanted, so len is clamped at REPORTLEN - 1, after which every
// append does nothing.
__attribute__((format(printf, 2, 3))) void append(report_buf *r, const char *fmt, ...) {
    if (r->text == nullptr || r->len >= REPORTLEN - 1) return;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(r->text + r->len, size_t(REPORTLEN - r->len), fmt, ap);
    va_end(ap);
    if (n > 0) r->len = r->len + n > REPORTLEN - 1 ? REPORTLEN - 1 : r->len + n;
}

int matches(const lexdiff *cell) { return cell->matchclass != C_NONE; }

// The line of pair (i, j) by the cell's class.
void pair_line(report_buf *r, int i, int j, const lexdiff *cell, const char *exp,
               const char *resp) {
    int cls = cell->matchclass;
    // Classes from C_TAG on are tag numbers. One with no tag, or C_NONE, or a class below C_EXACT
    // gives the unrecognizable line.
    const tag_table *tag = cls >= C_TAG ? find_tag(cls) : nullptr;
    if (cls < C_EXACT || cls == C_NONE || (cls >= C_TAG && tag == nullptr)) {
        append(r, "unrecognizable match type\n");
        return;
    }
    append(r, "C%i S%i   ", i, j);
    switch (cls) {
    case C_EXACT:
        append(r, "EXACT   %s/%s\n", exp, resp);
        break;
    case C_MORPH:
        append(r, "MORPH    %s/%s ", exp, resp);
        // Every breakup after the first is preceded by "OR".
        for (int k = 0, n = 0; k < BREAKUPS; k++)
            if (cell->breakup[k]) append(r, "%s%s  ", n++ ? "OR  " : "", cell->breakup[k]);
        append(r, "\n");
        break;
    case C_APPROX:
        append(r, "APPROX   %s/%s\n", exp, resp);
        break;
    case C_PHONO:
        append(r, "PHONO %s/%s   ", exp, resp);
        // An error message stands in for the breakups.
        if (cell->error[0]) {
            append(r, "\n%s", cell->error[0]);
        } else {
            for (const char *b : cell->breakup)
                if (b) append(r, "%s ", b);
        }
        append(r, "\n");
        break;
    default:
        append(r, "LEX %s/%s  %i:%s\n", exp, resp, tag->field, tag->tag);
        break;
    }
}

} // namespace

char *err_get_report(const lexdiff *matrix, int xlen, int ylen, err_lex *responses,
                     treenode *expectlist) {
    // The result is null only when the text itself cannot be allocated; if a table allocation
    // fails, the text is returned empty.
    report_buf r = {(char *)malloc(REPORTLEN), 0};
    if (r.text == nullptr) return nullptr;
    r.text[0] = 0;
    // The matrix is row-major, with expected word i and response j counted from 1; e.g. cell(2,3)
    // is matrix[ylen + 2].
    auto cell = [&](int i, int j) { return &matrix[size_t(i - 1) * ylen + (j - 1)]; };
    int *order = (int *)calloc(size_t(xlen) + 1, sizeof(int));
    int *claimed = (int *)calloc(size_t(xlen) + 1, sizeof(int));
    char **expected = (char **)calloc(size_t(xlen) + 1, sizeof(char *));
    const char **resp = (const char **)calloc(size_t(ylen) + 1, sizeof(char *));
    if (order && claimed && expected && resp) {
        int i = 1;
        // strip_marks results are freed at the end. Expected words beyond the leaves, and
        // responses beyond the list, stay null and print as empty.
        for (treenode *l = word_leaf(first_leaf(expectlist)); l && i <= xlen;
             l = word_leaf(l->right), i++)
            expected[i] = strip_marks(l->morphed_word);
        int j = 1;
        for (err_lex *w = responses; w && j <= ylen; w = w->next, j++)
            resp[j] = w->original_text;
        auto text = [](const char *s) { return s ? s : ""; };
        int allcorrect = 1;
        for (i = 1; i <= xlen; i++) {
            int best = 0;
            for (j = 1; j <= ylen; j++)
                if (matches(cell(i, j)) && (best == 0 || abs(i - j) < abs(i - best))) best = j;
            if (best) {
                order[i] = best;
                if (best != i || cell(i, best)->matchclass != C_EXACT) allcorrect = 0;
            } else {
                append(&r, "C%i --  MISSING  %s\n", i, text(expected[i]));
                // -2 marks a missing word, which is never printed as a pair.
                order[i] = -2;
                allcorrect = 0;
            }
        }
        for (j = 1; j <= ylen; j++) {
            int k = 1;
            // Each response claims the first unclaimed expected word it matches; if none is left,
            // the response is extra.
            while (k <= xlen && (claimed[k] || !matches(cell(k, j))))
                k++;
            if (k <= xlen) {
                claimed[k] = 1;
            } else {
                append(&r, "-- S%i  EXTRA    %s\n", j, text(resp[j]));
                allcorrect = 0;
            }
        }
        // CORRECT needs every expected word matched exactly at its own position and no extra
        // response.
        if (allcorrect) {
            append(&r, "CORRECT\n");
        } else {
            // A pair prints when its expected word has a best response and was claimed, possibly
            // by a different response.
            for (i = 1; i <= xlen; i++)
                if (order[i] > 0 && claimed[i])
                    pair_line(&r, i, order[i], cell(i, order[i]), text(expected[i]),
                              text(resp[order[i]]));
        }
        append(&r, "***\n");
        for (i = 1; i <= xlen; i++)
            free(expected[i]);
    }
    free(order);
    free(claimed);
    free(expected);
    free(resp);
    return r.text;
}
