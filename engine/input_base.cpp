// The rule-file tokenizer shared by every engine reader.
#include "input_base.h"
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include "editor_seam.h"
#include "misc.h"

// Keywords in search order; the last row ends the table.
const tokenelement tokentable[25] = {
    {"INHERIT", T_INHERIT},
    {"inherit", T_INHERIT},
    {"CHOOSE", T_CHOOSE},
    {"choose", T_CHOOSE},
    {"SELECT", T_SELECT},
    {"select", T_SELECT},
    {"RULE", T_RULE},
    {"rule", T_RULE},
    {"TRANSFORMATION", T_TRANSFORMATION},
    {"transformation", T_TRANSFORMATION},
    {"%INCLUDE", T_INCLUDE},
    {"%include", T_INCLUDE},
    {"%", T_PERCENT},
    {"PRIORITY", T_PRIORITY},
    {"priority", T_PRIORITY},
    {"_and_", T_PRIORITY},
    {"_makes_", T_MAKES},
    {"_ilt_", T_ILT},
    {"_lsp_", T_PRIORITY},
    {"_rhs_", T_MAKES},
    {"_pre_", T_PRE},
    {"_in_", T_PRE},
    {"_is_", T_IS},
    {"%define", T_DEFINE},
    {"", 255},
};

char identbuf[IDENTLEN];
int iptr = 0;
queuetype tokenq = {{}, 0, -1, 0};
int istate = 0, ccount = 0, lfret = 0;
fileinf filestack[MAXFILES];
int fsptr = -1;
macrodef *macrodict = nullptr;
const char *macrostack[MAXMACRO + 1];
int macroptr = 0;
const char *file_operation = "";
char file_position[FPOSLEN];
int fp_ptr = 0;
int v_stat = 0;
int identsplit = 0;
char outbuf[OUTBUFLEN];
int rule_reads = 0;
char read_what[SUMMARYLEN];
int read_lines = 0;

static int ungot = -1; // a line end or file end handed back by a directive

// The names of the files of the current read, the main file first; the file of each
// open level; the place of each queued token and of the identifier being collected.
static char placenames[MAXPLACES][PLACENAMELEN];
static int nplaces = 0;
static int levelplace[MAXFILES];
static place qplace[QUEUELEN];
static place identplace;
static place eofplace; // the main file's last line, once it has ended
static place pinned;   // a reader's chosen place, while haspin
static int haspin = 0;
static int inrefill = 0; // 1 while the tokenizer reads: its messages name the character
static int lastread = 0; // the last character read from a file

// The accented letters that count as identifier characters: Latin-1's French ones, and
// the letters of the 8-bit set's bytes 0x80-0x9F (Š Œ Ž š œ ž Ÿ).
static constexpr unsigned char accented[] = {0xC0, 0xC2, 0xC7, 0xC8, 0xC9, 0xCA, 0xCE, 0xD4, 0xD9,
                                             0xDB, 0xE0, 0xE2, 0xE7, 0xE8, 0xE9, 0xEA, 0xEE, 0xF4,
                                             0xF9, 0xFB, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F};

static constexpr bool identch(int c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c == '_' || c == 0x04 || c == '%') return true;
    for (unsigned char a : accented)
        if (c == a) return true;
    return false;
}

static constexpr struct IdentTable {
    bool ok[256];
    constexpr IdentTable() : ok() {
        for (int c = 0; c < 256; c++)
            ok[c] = identch(c);
    }
} identtable;

int isidentch(int c) { return c >= 0 && c < 256 && identtable.ok[c]; }

// Macro expansions since the last character read from the file. A macro whose text
// ends by naming itself (or another that names it back) replaces its own expansion
// instead of nesting, so the depth limit never stops it: only this count can.
static int expansions = 0;

// Next character: from the innermost open macro, else from the current file.
static int getone() {
    if (ungot >= 0) {
        int c = ungot;
        ungot = -1;
        return c;
    }
    while (macroptr > 0) {
        unsigned char c = (unsigned char)*macrostack[macroptr];
        if (c) {
            macrostack[macroptr]++;
            return c;
        }
        macroptr--;
        if (istate == 0) return ' '; // the end of a macro ends the identifier in it
    }
    if (fsptr < 0 || filestack[fsptr].fptr == nullptr) return EOFCH;
    expansions = 0;
    int c = fgetc(filestack[fsptr].fptr);
    if (c != EOF) lastread = c;
    return c == EOF ? EOFCH : c;
}

// A new file of the read: its name kept for messages (the last slot is shared when
// there are more files than slots).
static int addplace(const char *name) {
    int i = nplaces < MAXPLACES ? nplaces++ : MAXPLACES - 1;
    bcopy_str(placenames[i], name, PLACENAMELEN);
    return i;
}

// Where the character just read lies.
static place curplace() {
    if (fsptr < 0) return eofplace;
    return {levelplace[fsptr], filestack[fsptr].f_line};
}

place head_place() { return tokenq.length > 0 ? qplace[tokenq.head] : curplace(); }

void pin_place(place p) {
    pinned = p;
    haspin = 1;
}

void unpin_place() { haspin = 0; }

const char *place_file(place p) {
    return p.file >= 0 && p.file < nplaces ? placenames[p.file] : "";
}

const char *main_file() { return nplaces > 0 ? placenames[0] : ""; }

int read_place(const char **file, int *line) {
    if (file_operation == nullptr || file_operation[0] == 0 || nplaces == 0) return 0;
    place p = haspin ? pinned : inrefill ? curplace() : head_place();
    *file = place_file(p);
    *line = p.line;
    return 1;
}

static void countline() {
    if (fsptr >= 0 && filestack[fsptr].f_line < INT_MAX) filestack[fsptr].f_line++;
}

static void freemacros() {
    while (macrodict) {
        macrodef *m = macrodict;
        macrodict = m->another;
        free(m->name);
        free(m->def);
        free(m);
    }
    macroptr = 0;
}

void init_token_queue() {
    tokenq.length = 0;
    tokenq.head = 0;
    tokenq.tail = -1;
}

void v_enqueue(int t) {
    if (tokenq.tail + 1 >= QUEUELEN) return;
    qplace[tokenq.tail + 1] = t == T_IDENT ? identplace : curplace();
    tokenq.queue[++tokenq.tail] = (unsigned char)t;
    tokenq.length++;
}

int v_peep() { return tokenq.length > 0 ? int(tokenq.queue[tokenq.head]) : int(T_EOF); }

int str2tok() {
    for (int i = 0; tokentable[i].tokenword[0]; i++) // the first letter spares most compares
        if (tokentable[i].tokenword[0] == identbuf[0] &&
            strcmp(tokentable[i].tokenword, identbuf) == 0)
            return tokentable[i].token;
    return 0;
}

const char *tok2str(int t) {
    for (int i = 0; tokentable[i].tokenword[0]; i++)
        if (tokentable[i].token == t) {
            snprintf(outbuf, OUTBUFLEN, "token: %s", tokentable[i].tokenword);
            return outbuf;
        }
    switch (t) {
    case T_IDENT:
        snprintf(outbuf, OUTBUFLEN, "identifier: %s", identbuf);
        break;
    case T_EOF:
        snprintf(outbuf, OUTBUFLEN, "EOF");
        break;
    case T_NEWLINE:
        snprintf(outbuf, OUTBUFLEN, "linefeed");
        break;
    case T_QUOTE:
        snprintf(outbuf, OUTBUFLEN, "quote");
        break;
    default:
        snprintf(outbuf, OUTBUFLEN, "char '%c'", t);
        break;
    }
    return outbuf;
}

void warn(int c, int st) {
    static const char *const states[3] = {"outside quotes/comments", "within quotes",
                                          "within comments"};
    char buf[12] = {char(c), 0};
    if (c > 0 && c < ' ') snprintf(buf, sizeof buf, "byte %d", c);
    const char *name = buf;
    switch (c) {
    case '\t':
        name = "tab";
        break;
    case '\n':
        name = "new line";
        break;
    case '\r':
        name = "CR";
        break;
    case EOFCH:
        name = "EOF";
        break;
    case 0xFF:
        name = "byte 255";
        break;
    case 0:
        name = "NUL";
        break;
    }
    char text[OUTBUFLEN + 64];
    snprintf(text, sizeof text, "%s warning: %s %s", file_operation, name,
             states[st < 0 || st > 2 ? 0 : st]);
    v_printf(LOGCORE, "%s", text);
    v_place(text, 0);
}

void closefile() {
    if (fsptr < 0) return;
    fileinf &f = filestack[fsptr];
    if (f.fptr) fclose(f.fptr);
    f.fptr = nullptr;
    v_printf(LOGCORE, "Finished reading %s from file '%s' [%d lines.]", file_operation,
             f.f_name ? f.f_name : "", f.f_line - 1);
    if (fsptr == 0) {
        read_lines = f.f_line - 1;
        int last = f.f_line - (lastread == '\n' && f.f_line > 1 ? 1 : 0);
        eofplace = {levelplace[0], last};
    }
    free(f.f_name);
    f.f_name = nullptr;
}

// The current file has ended: close it; a quote or comment does not run on into the
// including file.
static void endfile() {
    closefile();
    fsptr--;
    istate = 0;
}

void closeall() {
    for (; fsptr >= 0; fsptr--) {
        if (filestack[fsptr].fptr) fclose(filestack[fsptr].fptr);
        filestack[fsptr].fptr = nullptr;
        free(filestack[fsptr].f_name);
        filestack[fsptr].f_name = nullptr;
    }
    freemacros();
    ungot = -1;
    init_token_queue();
}

// The rule file f as the reader takes it: a UTF-8 file of the editor's set is read
// from its decoded text in memory; any other stays as it is.
static FILE *decoded(FILE *f) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size <= 0) return f;
    size_t len = size_t(st.st_size);
    unsigned char *text = (unsigned char *)malloc(len);
    if (!text) return f;
    len = fread(text, 1, len, f);
    size_t n = text_fromutf8(text, len);
    if (n == len) {
        free(text);
        rewind(f);
        return f;
    }
    FILE *m = text_stream(text, n);
    if (!m) return f; // without memory the file is read as it is
    fclose(f);
    return m;
}

// Open a rule file for reading: regular files only, so that a device or a pipe named
// in a rule file cannot feed the reader for ever.
static FILE *openrule(const char *name) {
    FILE *f = fopen(name, "rb");
    struct stat st;
    if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
        fclose(f);
        f = nullptr;
    }
    return f ? decoded(f) : nullptr;
}

static macrodef *findmacro(const char *name) {
    for (macrodef *m = macrodict; m; m = m->another)
        if (strcmp(m->name, name) == 0) return m;
    return nullptr;
}

// Put a macro in front of the others, so that it hides an earlier one of its name.
static void addmacro(const char *name, const char *def) {
    macrodef *m = (macrodef *)malloc(sizeof(macrodef));
    if (!m) return;
    *m = {v_strdup(name), v_strdup(def), macrodict};
    if (!m->name || !m->def) {
        free(m->name);
        free(m->def);
        free(m);
        return;
    }
    macrodict = m;
}

// %define NAME definition: the rest of the line becomes the definition of NAME.
// endc is the character that ended the keyword.
static void define(int endc) {
    if (endc == '\n' || endc == EOFCH) {
        v_err("%define without a name", "", "");
        return;
    }
    int c;
    do
        c = getone();
    while (c == ' ' || c == '\t');
    char name[MNAMELEN];
    int n = 0;
    for (; c != '%' && isidentch(c); c = getone())
        if (n < MNAMELEN - 1) name[n++] = char(c);
    name[n] = 0;
    char def[DEFLEN];
    int d = 0;
    if (c != '\n' && c != EOFCH) { // the character that ends the name is dropped
        do
            c = getone();
        while (c == ' ' || c == '\t');
        for (; c != '\n' && c != EOFCH; c = getone())
            if (c != '\r' && c != 0 && c != 0xFF && d < DEFLEN - 1) def[d++] = char(c);
    }
    def[d] = 0;
    if (c == '\n')
        countline();
    else
        ungot = c;
    if (n == 0)
        v_err("%define without a name", "", "");
    else
        addmacro(name, def);
}

static void includefail(const char *msg, const char *name) {
    v_err(msg, name, "");
    v_stat = 1;
}

// %INCLUDE "name": push the named file. Returns 1 when endc (a quote) was taken as the
// opening quote. The name ends at its closing quote; a line end or file end first is an
// error, handed back to the caller's reading.
static int include(int endc) {
    int c = endc, took = endc == '"';
    if (endc == '\n' || endc == EOFCH) {
        includefail("unable to open file: ", "");
        return 0;
    }
    while (c != '"' && c != '\n' && c != EOFCH)
        c = getone();
    char name[INCNAMELEN];
    int n = 0;
    if (c == '"')
        for (c = getone(); c != '"' && c != '\n' && c != EOFCH; c = getone())
            if (c != 0 && c != 0xFF && n < INCNAMELEN - 1) name[n++] = char(c);
    name[n] = 0;
    if (c != '"') {
        ungot = c;
        includefail("unable to open file: ", name);
        return took;
    }
    if (fsptr >= MAXFILES - 1) {
        includefail("inclusion depth too great ", name);
        return took;
    }
    FILE *f = openrule(name);
    if (!f) {
        includefail("unable to open file: ", name);
        return took;
    }
    fsptr++;
    filestack[fsptr] = {f, v_strdup(name), 1};
    levelplace[fsptr] = addplace(name);
    return took;
}

// End the identifier being collected: expand a macro, run a directive or queue a token.
// Returns 1 when a directive took the character endc that ended the identifier.
static int tokenize(int endc) {
    if (iptr == 0) return 0;
    identbuf[iptr] = 0;
    int t = str2tok();
    if (t == 0) {
        macrodef *m = identbuf[0] == '%' ? findmacro(identbuf + 1) : nullptr;
        if (m == nullptr) {
            v_enqueue(T_IDENT);
            return 0;
        }
        if (++expansions > MAXEXPANSIONS)
            v_err("Macro expands into itself: ", identbuf, "");
        else if (macroptr < MAXMACRO)
            macrostack[++macroptr] = m->def;
        iptr = 0;
        identbuf[0] = 0;
        return 0;
    }
    iptr = 0;
    identbuf[0] = 0;
    if (t == T_DEFINE) {
        if (macroptr == 0)
            define(endc);
        else
            v_err("%define inside a macro ignored", "", "");
        return 0;
    }
    if (t == T_INCLUDE) return include(endc);
    v_enqueue(t);
    return 0;
}

static void outside(int c) {
    if (c != EOFCH && isidentch(c)) {
        if (iptr >= IDENTLEN - 1 && identsplit) { // this piece is full: c starts the next
            tokenize(c);
            ungot = c;
        } else if (iptr >= IDENTLEN - 1) {
            identbuf[IDENTLEN - 1] = 0;
            v_err("identifier truncated: ", identbuf, "");
        } else {
            if (iptr == 0) identplace = curplace();
            identbuf[iptr++] = char(c);
        }
        return;
    }
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
        tokenize(c);
        break;
    case '\n':
        tokenize(c);
        if (lfret) v_enqueue(T_NEWLINE);
        countline();
        break;
    case '"':
        if (tokenize(c)) break;
        v_enqueue(T_QUOTE);
        istate = 1;
        ccount = 0;
        break;
    case '{':
        tokenize(c);
        istate = 2;
        ccount = 0;
        break;
    case '}':
        warn(c, 0);
        tokenize(c);
        v_enqueue('}');
        break;
    case EOFCH:
        tokenize(c);
        endfile();
        break;
    default:
        tokenize(c);
        v_enqueue(c);
        break;
    }
}

static void inquotes(int c) {
    switch (c) {
    case '"':
        istate = 0;
        if (ccount > 80) v_err("warning: very long quoted string", "", "");
        v_enqueue(T_QUOTE);
        break;
    case '{':
    case '|':
    case '}':
        warn(c, 1);
        v_enqueue(c);
        break;
    case '\t':
    case '\r':
        warn(c, 1);
        break;
    case '\n':
        if (lfret) {
            warn(c, 1);
            v_enqueue(T_NEWLINE);
            istate = 0;
        }
        countline();
        break;
    case EOFCH:
        warn(c, 1);
        endfile();
        break;
    default:
        v_enqueue(c);
        break;
    }
}

static void incomment(int c) {
    switch (c) {
    case '}':
        istate = 0;
        if (ccount > 300) v_err("warning: very long comment", "", "");
        break;
    case '{':
    case '|':
        warn(c, 2);
        break;
    case '\n':
        if (lfret) warn(c, 2);
        countline();
        break;
    case EOFCH:
        warn(c, 2);
        endfile();
        break;
    default:
        break;
    }
}

// Bytes a rule file may not hold in state st: NUL, byte 255 and the control bytes other
// than tab, newline and CR; 0x04 only within quotes (elsewhere an identifier byte).
// Delivered as themselves they would pose as token codes (%INCLUDE, an identifier,
// end of input, %define, ...).
static bool strayc(int c, int st) {
    if (c == 0xFF || (c == 0x04 && st == 1)) return true;
    return c >= 0 && c < ' ' && c != '\t' && c != '\n' && c != '\r' && c != 0x04;
}

// One refill step: read one character and queue what it yields (at most two tokens).
// Stray bytes are reported and dropped: they never reach a reader.
static void refill() {
    init_token_queue();
    if (fsptr < 0) {
        freemacros();
        v_enqueue(T_EOF);
        return;
    }
    int c = getone();
    if (strayc(c, istate)) {
        warn(c, istate);
        return;
    }
    if (istate != 0 && ccount < INT_MAX) ccount++;
    if (istate == 1)
        inquotes(c);
    else if (istate == 2)
        incomment(c);
    else
        outside(c);
}

// The refill step, its messages naming the character being read.
static void replenish() {
    inrefill = 1;
    refill();
    inrefill = 0;
}

int openfile(const char *fn, int lfr) {
    closeall();
    istate = 0;
    ccount = 0;
    iptr = 0;
    identbuf[0] = 0;
    lfret = lfr;
    nplaces = 0;
    haspin = 0;
    lastread = 0;
    read_what[0] = 0;
    read_lines = 0;
    v_errors = v_warnings = 0;
    if (rule_reads < INT_MAX) rule_reads++;
    levelplace[0] = addplace(fn ? fn : "");
    eofplace = {levelplace[0], 0};
    FILE *f = fn ? openrule(fn) : nullptr;
    if (f == nullptr) {
        v_err("unable to open file: ", fn ? fn : "", "");
        v_stat = 1;
        v_enqueue(T_EOF);
        return 0;
    }
    fsptr = 0;
    filestack[0] = {f, v_strdup(fn), 1};
    while (tokenq.length == 0)
        replenish();
    return 1;
}

void v_next() {
    if (tokenq.length > 0) {
        int t = tokenq.queue[tokenq.head];
        tokenq.head++;
        tokenq.length--;
        if (t == T_IDENT) {
            iptr = 0;
            identbuf[0] = 0;
        }
    }
    while (tokenq.length == 0)
        replenish();
}

// List every token of file fn in the engine log.
void list_tokens(const char *fn) {
    file_operation = "test input";
    v_stat = 0;
    openfile(fn, 1);
    for (int t = v_peep(); t != T_EOF; t = v_peep()) {
        if (!v_printf(LOGCORE, "%s", tok2str(t))) {
            closeall();
            break;
        }
        v_next();
    }
    v_printf(LOGCORE, "end of input");
    file_operation = "";
}
