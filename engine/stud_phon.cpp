// IPA tables and the phonological test.
#include "stud_phon.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "input_base.h"
#include "misc.h"
#include "morphology.h"
#include "syn_globals.h"
#include "trees.h"
#include "stud_err.h"

// The tables in file order; each one's elements text holds its spellings, each ended by '|'.
TABLE *phontablelist = nullptr;
// Indexed by the symbol's position in the transcription being tested.
const TABLE *alt_spellings[MAXSYMBOLS];
char candidate_breakdown[MAXSYMBOLS][SPELLLEN];
// The spelling chosen for each symbol by the last successful match of the expected word.
char source_breakdown[MAXSYMBOLS][SPELLLEN];

constexpr int MAXSPELLS = 200;   // spellings of one table
constexpr int PHONBUFLEN = 4000; // a table's elements: 3,999 bytes and the terminator

void clear_phon_tables() {
    while (phontablelist) {
        TABLE *next = phontablelist->next;
        free(phontablelist->tablename);
        free(phontablelist->elements);
        free(phontablelist);
        phontablelist = next;
    }
}

// ---- the file

namespace {

// buf gathers the table's spellings as "sp1|sp2|", while spell and slen hold the spelling being
// read.
struct table_text {
    char buf[PHONBUFLEN];
    int len, count;
    char spell[SPELLLEN];
    int slen;
};

void add_bytes(table_text *t, const char *s) {
    // Bytes past SPELLLEN - 1 are dropped without a message.
    for (; *s; s++)
        if (t->slen < SPELLLEN - 1) t->spell[t->slen++] = *s;
}

// End the spelling being read: it joins the elements with its '|'.
void end_spelling(table_text *t) {
    // The check leaves room for the '|' and the terminator: at len 3990 a spelling of 8 bytes
    // fits, ending at buf[3999]. An empty spelling is still stored as a bare '|' and matches zero
    // characters.
    if (t->count < MAXSPELLS && t->len + t->slen + 1 < PHONBUFLEN) {
        memcpy(t->buf + t->len, t->spell, size_t(t->slen));
        t->len += t->slen;
        t->buf[t->len++] = '|';
        t->buf[t->len] = 0;
        t->count++;
    } else {
        v_err("too many spellings", "", "");
    }
    t->slen = 0;
}

void store_table(char name, table_text *t) {
    TABLE *tb = (TABLE *)malloc(sizeof(TABLE));
    char *n = (char *)malloc(2);
    char *e = v_strdup(t->buf);
    if (tb == nullptr || n == nullptr || e == nullptr) {
        free(tb);
        free(n);
        free(e);
        return;
    }
    n[0] = name;
    n[1] = 0;
    *tb = {n, e, t->count, nullptr};
    // Tables are appended at the end to keep file order; on allocation failure the table is
    // dropped silently.
    TABLE **end = &phontablelist;
    while (*end)
        end = &(*end)->next;
    *end = tb;
}

// The quoted text after the opening quote, up to the closing one, into out.
int quoted_text(char *out, int n) {
    int len = 0;
    out[0] = 0;
    // Token texts are joined, an identifier's text or any other token as its single character. The
    // function returns 0 when the file ends before the closing quote.
    for (int t = v_peep(); t != T_EOF; t = v_peep()) {
        v_next();
        if (t == '"') return 1;
        const char *s = t == T_IDENT ? identbuf : nullptr;
        char one[2] = {char(t), 0};
        for (s = s ? s : one; *s; s++)
            if (len < n - 1) out[len++] = *s;
        out[len] = 0;
    }
    return 0;
}

// The spellings of an open table, after its '(', up to ')'.
void read_spellings(char name, int keep) {
    // The buffer is reset on each call. Since ')' ends a spelling too, "()" gives a table of one
    // empty spelling.
    static table_text t;
    t.len = t.count = t.slen = 0;
    t.buf[0] = 0;
    for (int tk = v_peep(); tk != T_EOF; tk = v_peep()) {
        v_next();
        if (tk == '"') {
            char s[SPELLLEN];
            quoted_text(s, SPELLLEN);
            add_bytes(&t, s);
        } else if (tk == ',') {
            end_spelling(&t);
        } else if (tk == ')') {
            end_spelling(&t);
            if (keep) store_table(name, &t);
            return;
        } else if (tk == T_IDENT) {
            add_bytes(&t, identbuf);
        } else if (tk != '(' && tk != T_PERCENT) {
            // '(' and T_PERCENT tokens add nothing to a spelling.
            char one[2] = {char(tk), 0};
            add_bytes(&t, one);
        }
    }
    v_err("table not closed at the end of the file", "", "");
}

} // namespace

void phon_readtables(const char *filename) {
    file_operation = "phon table input";
    file_position[0] = 0;
    v_stat = 0;
    if (openfile(filename, 0)) {
        for (int t = v_peep(); t != T_EOF; t = v_peep()) {
            v_next();
            // Each table is a quoted name followed by a parenthesised list; tokens outside that
            // are passed over.
            if (t != '"') continue;
            char name[SPELLLEN];
            quoted_text(name, SPELLLEN);
            size_t n = strlen(name);
            bcopy_str(file_position, "table ", FPOSLEN);
            if (n == 0) {
                v_err("table without a name", "", "");
                if (v_peep() == '(') {
                    v_next();
                    read_spellings(0, 0); // read and dropped
                }
                continue;
            }
            // Only the name's last character names the table, so "xy" makes table 'y'. That
            // character follows "table " in the error position.
            file_position[6] = name[n - 1];
            file_position[7] = 0;
            // A name not followed by '(' makes no table.
            if (v_peep() != '(') continue;
            v_next();
            read_spellings(name[n - 1], 1);
        }
    }
    closeall();
    int tables = 0;
    for (const TABLE *t = phontablelist; t; t = t->next)
        tables++;
    snprintf(read_what, SUMMARYLEN, "%d sound table%s", tables, tables == 1 ? "" : "s");
    file_operation = "";
    file_position[0] = 0;
}

// ---- the test

namespace {

constexpr int MAXWORD = 256; // response and expected words examined, in bytes

// The matcher's state: the symbols' tables, the word, and the failed
// (symbol, position) pairs, so that empty spellings cannot make it exponential.
struct phono_match {
    int nsym;
    const char *word;
    int wlen;
    char (*record)[SPELLLEN];
    unsigned char failed[MAXSYMBOLS + 1][MAXWORD + 1];
};

// Symbol i's spellings are tried in table order at word position w. The first full match wins, and
// each level writes its spelling into record on the way back. E.g. with tables a "a|ah|", b "b|"
// and word "ahb", "a" leaves "hb", where b fails and failed[1][1] is set. Then "ah" and "b"
// succeed, recording "ah" and "b".
int match_from(phono_match *m, int i, int w) {
    // Success needs the symbols and the word to end together.
    if (i == m->nsym || w == m->wlen) return i == m->nsym && w == m->wlen;
    if (m->failed[i][w]) return 0;
    const char *e = alt_spellings[i]->elements;
    while (e && *e) {
        int n = int(strcspn(e, "|"));
        if (w + n <= m->wlen && strncmp(m->word + w, e, size_t(n)) == 0) {
            if (match_from(m, i + 1, w + n)) {
                bcopy_str(m->record[i], e, n + 1 < SPELLLEN ? n + 1 : SPELLLEN);
                return 1;
            }
        }
        e += n;
        if (*e == '|') e++;
    }
    // A (symbol, position) pair that failed once fails again without a search.
    m->failed[i][w] = 1;
    return 0;
}

// Does the word spell the nsym symbols? Its spellings into record.
int match_word(const char *word, int nsym, char (*record)[SPELLLEN]) {
    static phono_match m;
    size_t len = strlen(word);
    // Words longer than MAXWORD never match. Only the memo rows and columns this word can reach
    // are cleared.
    if (len > MAXWORD) return 0;
    for (int i = 0; i <= nsym && i <= MAXSYMBOLS; i++)
        memset(m.failed[i], 0, len + 1);
    m.nsym = nsym;
    m.word = word;
    m.wlen = int(len);
    m.record = record;
    return match_from(&m, 0, 0);
}

// The transcription of the expected leaf by the phonology passes, into out.
void transcribe(treenode *expected, char *out, int n) {
    // The leaf's word is swapped for an empty one during the passes and restored after, so the
    // leaf ends unchanged.
    char *saved = expected->morphed_word;
    expected->morphed_word = v_strdup("");
    // The passes are those listed from column 1 of PHONOROW up to the first 0.
    for (int k = 1; k < MPCOLS && morph_passes[PHONOROW][k] != 0; k++)
        morph_word(expected, morph_passes[PHONOROW][k]);
    bcopy_str(out, expected->morphed_word ? expected->morphed_word : "", n);
    free(expected->morphed_word);
    expected->morphed_word = saved;
}

const TABLE *symbol_table(char c) {
    // When two tables share a name, the first one wins.
    for (const TABLE *t = phontablelist; t; t = t->next)
        if (t->tablename[0] == c) return t;
    return nullptr;
}

// The leaf a row of comparisons is about, and its transcription once made.
const treenode *row_leaf = nullptr;
int row_known = 0;
char row_ipa[MAXSYMBOLS + 2];

} // namespace

// Clearing row_known makes the next comparison with this leaf transcribe it afresh.
void phono_row(const treenode *leaf) {
    row_leaf = leaf;
    row_known = 0;
}

void err_match_phono(const char *response, treenode *expected, lexdiff *report) {
    if (phontablelist == nullptr || response == nullptr) return;
    char ipa[MAXSYMBOLS + 2];
    if (expected == row_leaf && row_known) {
        memcpy(ipa, row_ipa, sizeof ipa);
    } else {
        transcribe(expected, ipa, sizeof ipa);
        if (expected == row_leaf) {
            memcpy(row_ipa, ipa, sizeof ipa);
            row_known = 1;
        }
    }
    // Each character of the transcription is one symbol. ipa holds up to MAXSYMBOLS + 1 of them,
    // so a longer transcription is seen and rejected.
    int nsym = int(strlen(ipa));
    if (nsym == 0 || nsym > MAXSYMBOLS) return;
    for (int i = 0; i < nsym; i++) {
        alt_spellings[i] = symbol_table(ipa[i]);
        if (alt_spellings[i] == nullptr) {
            v_printf(LOGCORE, "ipa symbol has no entry in phonology tables");
            return;
        }
    }
    // The response is matched first, and the class is set on that match alone. If the expected
    // word then fails to match, it gets the error message instead of breakups.
    if (!match_word(response, nsym, candidate_breakdown)) return;
    report->matchclass = C_PHONO;
    const char *word = expected->morphed_word ? expected->morphed_word : "";
    if (!match_word(word, nsym, source_breakdown)) {
        free(report->error[0]);
        report->error[0] =
            v_strdup("ERROR: correct word does not match ipa string, though student response does");
        return;
    }
    // Each symbol spelled differently adds "expected/response", e.g. "a/ah"; %.99s keeps each side
    // within SPELLLEN - 1.
    for (int i = 0; i < nsym; i++)
        if (strcmp(source_breakdown[i], candidate_breakdown[i]) != 0) {
            char buf[2 * SPELLLEN + 2];
            snprintf(buf, sizeof buf, "%.99s/%.99s", source_breakdown[i], candidate_breakdown[i]);
            set_breakup(report, buf);
        }
}
