// Semantic expressions: a predicate-argument term on a line of text, whose words are
// attribute values taking as many arguments as their valence, is matched against the
// shapes of the semantic transformation file; the matching transformation's prototypes
// become PRESELECT clauses in the semantic corefile.
#pragma once

constexpr int SEMBUFLEN = 2000;  // sem_buf, prot_buf, a clause: 1999 characters and the NUL
constexpr int SEMEXPRLEN = 2000; // semexpr: 1999 characters and the NUL
constexpr int SEMCORE = 14;      // the corefile that takes the clauses
constexpr int MAXSEMDEPTH = 20;  // nested reanalyses of one operation

// A prototype of preselection clauses.
struct sem_prot {
    int reanalyse;   // 1: a sub-expression to analyse again ('&'), 0: a clause template
    char *prototype; // owned text
    sem_prot *next;
};
using Semantic_Prot = sem_prot;

// A semantic transformation: a shape and its prototypes.
struct sem_trans {
    int form;   // 1: matched word by word, 2: matched on the top predicate only ('$')
    char *name; // the shape text
    sem_prot *first, *last;
    sem_trans *next;
};
using Semantic_Trans = sem_trans;

// An expression being analysed.
struct sem_expr {
    char *original;       // the expression text, then its flattened form
    char *top_level_orig; // the top-level form: predicate|argument|...|
    int analysed;         // 1 once processed
};
using Semantic_Expr = sem_expr;

extern sem_trans *sem_trans_list; // newest first
extern char sem_buf[SEMBUFLEN];   // the shape being read
extern char prot_buf[SEMBUFLEN];  // the prototype being read
extern int depthStack;            // depth of reanalyses that do not end the clause list
extern char semexpr[SEMEXPRLEN];  // the expression taken from the current line

void read_sem_trans(const char *file);   // SMTRANSF's reader; replaces the list
void clear_sem_trans();                  // drop the list
void analyse_sem_expr(const char *text); // "PRESELECT = " and the clauses into corefile 14
void reanalyse_expr(const char *text);   // the same for a sub-expression, without the header

// The steps, for tests.
int top_level(sem_expr *expr);        // flatten and build the top-level form; 0 on failure
sem_trans *sem_match(sem_expr *expr); // the first transformation whose shape matches
// The clauses of trans for expr, analysed at nesting sub (0: the expression on the line).
void generate_preselections(sem_expr *expr, sem_trans *trans, int sub);
void write_preselections(const char *tmpl, const char *fields, int isLast);
char *make_new_substring(const char *prot, const char *top); // owned by the caller
