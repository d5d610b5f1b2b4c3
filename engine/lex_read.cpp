// The lexicon reader: one line per entry, checked and stored as a record string.
#include "lex_read.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "attr_fns.h"
#include "input_base.h"
#include "misc.h"
#include "editor_seam.h"
#include "terminals.h"
#include "lex_scan.h"

recnode **dictionary = nullptr;
int dict_size = 0;
recnode *restoredlexarray[MAXRESTORED];
int lastrestored = 0;
long lex_entries = 0, lex_errors = 0;
long lexicon_epoch = 0;

constexpr int NFIELDS = 6; // bars every stored record has at least

// The entry being read.
static struct {
    unsigned char buf[LEXLINE + 16]; // the line, then the closing fields
    int len, over;                   // bytes used; 1 when the line did not fit
    int field;                       // current field, from 1
    char cat[LEXNAMELEN];            // the category name
    int catlen;
    unsigned char comp[COMPLEN]; // the compound being read
    int complen;
    unsigned char comps[MAXCOMPOUNDS][COMPLEN]; // finished compounds
    int lens[MAXCOMPOUNDS], ncomps;
    int toolong, unknown, freqdone;
} e;

const char *fourdigits(long n) {
    static char text[5];
    snprintf(text, sizeof text, "%04ld", n < 0 ? 0 : n > 9999 ? 9999 : n);
    return text;
}

// Count an entry error; only the first ones of a read are written.
static void lexerr(const char *msg, const char *name) {
    if (++lex_errors <= MAXLEXERRS) v_err(msg, name, "");
}

// Append one byte of line text; NUL never enters a record (255 only as a value byte).
static void add(int c) {
    if (c <= 0 || c > 255) return;
    if (e.len < LEXLINE - 1)
        e.buf[e.len++] = (unsigned char)c;
    else
        e.over = 1;
}

static void addtext(const char *s) {
    for (; *s; s++)
        add((unsigned char)*s);
}

static void compadd(int c) {
    if (e.complen < COMPLEN - 1)
        e.comp[e.complen++] = (unsigned char)c;
    else
        e.toolong = 1;
}

static void finishcomp() {
    if (e.complen == 0) return;
    if (e.ncomps >= MAXCOMPOUNDS) {
        e.toolong = 1;
    } else {
        memcpy(e.comps[e.ncomps], e.comp, size_t(e.complen));
        e.lens[e.ncomps++] = e.complen;
    }
    e.complen = 0;
}

// Type number of a coded compound's first component (0 when it has none).
static int firsttype(int i) {
    const unsigned char *c = e.comps[i];
    int k = (c[0] == '<' || c[0] == '>') ? 1 : 0;
    return k + 1 < e.lens[i] && c[k] == CODEMARK ? c[k + 1] : 0;
}

// The attribute field is complete: its compounds in ascending first type, each
// followed by a space.
static void writecomps() {
    int order[MAXCOMPOUNDS];
    for (int i = 0; i < e.ncomps; i++)
        order[i] = i;
    std::stable_sort(order, order + e.ncomps,
                     [](int a, int b) { return firsttype(a) < firsttype(b); });
    for (int i = 0; i < e.ncomps; i++) {
        for (int k = 0; k < e.lens[order[i]]; k++)
            add(e.comps[order[i]][k]);
        add(' ');
    }
}

// One token of the attribute field; returns 0 when the rest of the line is skipped.
static int attrtoken(int t) {
    if (t == T_IDENT) {
        if (!lookup_attr(identbuf)) {
            lexerr("Unknown attribute", identbuf);
            e.unknown = 1;
            return 0;
        }
        compadd(CODEMARK);
        compadd(att_class);
        compadd(att_value < 0 ? ANYVALUE : att_value);
    } else if (t == '.' || t == '<' || t == '>') {
        compadd(t);
    } else if (t == ',') {
        finishcomp();
    } else if (t == '|') {
        finishcomp();
        writecomps();
        add('|');
        e.field++;
    } else {
        lexerr("Unexpected character in attribute field", "");
    }
    return 1;
}

// One token of any other field.
static void fieldtoken(int t) {
    if (e.field == 4) {
        if (t == T_IDENT && !e.freqdone) {
            addtext(fourdigits(satatoi(identbuf)));
            e.freqdone = 1;
        } else if (t == '|') {
            if (!e.freqdone) addtext("0001");
        }
        if (t != '|') return;
    } else if (t == T_IDENT) {
        addtext(identbuf);
        for (const char *s = identbuf; e.field == 2 && *s && e.catlen < LEXNAMELEN - 1; s++)
            e.cat[e.catlen++] = *s;
        for (const char *s = identbuf; e.field == 1 && *s && fp_ptr < FPOSLEN - 1; s++)
            file_position[fp_ptr++] = *s;
    } else if (t != '|') {
        add(t);
        if (e.field == 1 && fp_ptr < FPOSLEN - 1 && t > 0) file_position[fp_ptr++] = char(t);
    }
    if (t == '|') {
        add('|');
        e.field++;
    }
    file_position[fp_ptr] = 0;
    e.cat[e.catlen] = 0;
}

// Read the tokens of one line into the entry; the newline is consumed.
static void readline() {
    memset(&e, 0, sizeof e);
    pin_place(head_place()); // the entry's messages name its line
    e.field = 1;
    fp_ptr = 0;
    file_position[0] = 0;
    int skip = 0, t;
    while ((t = v_peep()) != T_NEWLINE && t != T_EOF) {
        if (!skip && e.field == 3)
            skip = !attrtoken(t);
        else if (!skip)
            fieldtoken(t);
        v_next();
    }
    if (t == T_NEWLINE) v_next();
}

// Keep a record: on its category's list, or among the records read back.
static int store(int linktolexicon, int cat) {
    if (!linktolexicon && lastrestored >= MAXRESTORED) {
        lexerr("Table full", "");
        return 0;
    }
    recnode *rn = (recnode *)malloc(sizeof(recnode));
    const char *text = (const char *)e.buf;
    if (e.len >= 2 && e.buf[0] == '\\' && e.buf[1] == 'r') text += 2;
    char *copy = rn ? v_strdup(text) : nullptr;
    if (copy == nullptr) {
        free(rn);
        v_err("Inadequate working space", "", "");
        return 0;
    }
    rn->recordptr = copy;
    if (linktolexicon) {
        rn->previous = dictionary[cat];
        dictionary[cat] = rn;
    } else {
        rn->previous = lastrestored > 0 ? restoredlexarray[lastrestored - 1] : nullptr;
        restoredlexarray[lastrestored++] = rn;
    }
    return 1;
}

// Close the fields the line left open: the attribute field, then the frequency
// ("0001" when none was given), then bars until six fields are closed.
static void closefields() {
    if (e.field == 4) {
        if (!e.freqdone) {
            memcpy(e.buf + e.len, "0001", 4);
            e.len += 4;
        }
        e.buf[e.len++] = '|';
        e.field++;
    }
    for (int bars = e.field - 1; bars < NFIELDS; bars++)
        e.buf[e.len++] = '|';
    if (e.buf[e.len - 1] != '|') e.buf[e.len++] = '|';
    e.buf[e.len] = 0;
}

int readentry(int linktolexicon) {
    readline();
    if (e.len == 0 && !e.unknown) return 0;
    if (e.field == 3 && !e.unknown) {
        finishcomp();
        writecomps();
        add('|');
        e.field++;
    }
    if (e.over || e.toolong) {
        lexerr("Entry is too long", "");
        return 0;
    }
    if (e.field < 3) {
        lexerr("Entry has fewer than two complete fields", "");
        return 0;
    }
    int cat = lookup_terminal(e.cat);
    if (linktolexicon && (cat < 0 || cat >= dict_size)) {
        lexerr("Terminal not found:", e.cat);
        return 0;
    }
    if (e.unknown) return 0;
    closefields();
    return store(linktolexicon, cat);
}

void initdict() {
    clearlexicon();
    if (terminal_count == 0) return;
    dictionary = (recnode **)calloc(size_t(terminal_count), sizeof(recnode *));
    dict_size = dictionary ? terminal_count : 0;
}

static void freelist(recnode *rn) {
    while (rn) {
        recnode *older = rn->previous;
        free(rn->recordptr);
        free(rn);
        rn = older;
    }
}

void clearlexicon() {
    for (int c = 0; c < dict_size; c++)
        freelist(dictionary[c]);
    free(dictionary);
    dictionary = nullptr;
    dict_size = 0;
    lexicon_epoch++;
    for (t_dict_lookup &l : dict_table) // chosen records are gone with their lexicon
        l.dictionary = nullptr;
}

void clear_restored() {
    for (int i = 0; i < lastrestored; i++) {
        free(restoredlexarray[i]->recordptr);
        free(restoredlexarray[i]);
        restoredlexarray[i] = nullptr;
    }
    lastrestored = 0;
}

void printlex() {
    for (int c = 0; c < dict_size; c++)
        for (recnode *rn = dictionary[c]; rn; rn = rn->previous)
            v_printf(LOGCORE, "%s", rn->recordptr);
}

void readdict(const char *file) {
    file_operation = "lexicon input";
    v_stat = 0;
    lex_entries = lex_errors = 0;
    if (dictionary == nullptr) initdict();
    if (!openfile(file, 1)) {
        closeall();
        file_operation = "";
        return;
    }
    while (v_peep() != T_EOF)
        if (readentry(1) && ++lex_entries % 100 == 0) {
            char note[64];
            snprintf(note, sizeof note, "Lexical Entries Processed: %ld", lex_entries);
            progress(note);
        }
    v_printf(LOGCORE, "Total Words: %ld. Number of Errors: %ld", lex_entries, lex_errors);
    snprintf(read_what, SUMMARYLEN, "%ld word%s", lex_entries, lex_entries == 1 ? "" : "s");
    if (lex_errors > MAXLEXERRS) v_errors += int(std::min(lex_errors - MAXLEXERRS, 1000000L));
    file_position[0] = 0;
    fp_ptr = 0;
    unpin_place();
    file_operation = "";
}
