// The rule-file tokenizer: one-byte token codes with one token of look-ahead,
// comments, %define macros and %INCLUDE through a stack of open files.
#pragma once
#include <cstdio>

// Token codes besides the keywords of `tokentable` and the bytes delivered as themselves.
enum : int {
    T_INCLUDE = 1,
    T_IDENT = 3,
    T_EOF = 4,
    T_INHERIT = 5,
    T_CHOOSE = 6,
    T_RULE = 7,
    T_TRANSFORMATION = 8,
    T_PRIORITY = 9,
    T_NEWLINE = 10,
    T_MAKES = 11,
    T_ILT = 12,
    T_PRE = 14,
    T_SELECT = 16,
    T_IS = 17,
    T_DEFINE = 18,
    T_QUOTE = 34,
    T_PERCENT = 37,
};

constexpr int IDENTLEN = 40;        // identbuf: 39 characters and the terminator
constexpr int QUEUELEN = 45;        // token queue slots
constexpr int MAXFILES = 6;         // the main file and 5 nested inclusions
constexpr int MAXMACRO = 20;        // open macro expansions
constexpr int MAXEXPANSIONS = 1000; // macro expansions without reading the file
constexpr int DEFLEN = 1000;        // %define definition buffer
constexpr int MNAMELEN = 50;        // %define name buffer
constexpr int INCNAMELEN = 80;      // %INCLUDE file name buffer
constexpr int FPOSLEN = 40;         // file_position
constexpr int OUTBUFLEN = 60;       // tok2str text
constexpr int EOFCH = 256;          // what the character source gives at the end of a file
constexpr int MAXPLACES = 16;       // files one read can name in its messages
constexpr int PLACENAMELEN = 256;   // a file name as given, for messages
constexpr int SUMMARYLEN = 48;      // read_what

struct tokenelement {
    const char *tokenword;
    int token;
};
struct queuetype {
    unsigned char queue[QUEUELEN];
    int head, tail, length;
};
struct fileinf {
    FILE *fptr;
    char *f_name;
    int f_line;
};
// A place in the files of the current read: the file (an index into the read's file
// names) and the line.
struct place {
    int file, line;
};
struct macrodef {
    char *name;
    char *def;
    macrodef *another;
};

extern const tokenelement tokentable[25];
extern char identbuf[IDENTLEN];
extern int iptr;
extern queuetype tokenq;
extern int istate, ccount, lfret;
extern fileinf filestack[MAXFILES];
extern int fsptr;
extern macrodef *macrodict;
extern const char *macrostack[MAXMACRO + 1];
extern int macroptr;
extern const char *file_operation;
extern char file_position[FPOSLEN];
extern int fp_ptr;
extern int v_stat;
extern int identsplit; // 1: a long identifier comes in pieces of 39 characters, not cut
extern char outbuf[OUTBUFLEN];
extern int rule_reads;             // rule files opened since start-up
extern char read_what[SUMMARYLEN]; // what the last read found ("526 words"), set by readers
extern int read_lines;             // lines of the last read's main file

int isidentch(int c);                  // 1 for the identifier characters, '%' included
int openfile(const char *fn, int lfr); // start reading fn; 0 (and token 4) when it fails
int v_peep();                          // the head token, not consumed
void v_next();                         // consume the head token
void v_enqueue(int t);                 // append one token (dropped when the queue is full)
void init_token_queue();               // empty the queue
const char *tok2str(int t);            // text of a token for messages
int str2tok();                         // keyword code of identbuf, 0 for none
void warn(int c, int st);              // "%s warning: %s %s"
void closefile();                      // close the current file with its message
void closeall();                       // close every open file, drop macros (abandoned read)
void list_tokens(const char *fn);      // every token of file fn into the engine log

// Places for messages. While a rule file is read, every message names where it arose:
// a pinned place, else (inside the tokenizer) the character being read, else the head
// token.
int read_place(const char **file, int *line); // 1 and the place while a rule file is read
place head_place();                           // where the head token began
void pin_place(place p);                      // messages name p until unpin_place
void unpin_place();
const char *place_file(place p); // the file's name as given
const char *main_file();         // the main file of the current or last read
