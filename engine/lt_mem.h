// Lexical transformation rules in memory: the loaded rules, the attribute instances
// of their variables and values, the search stack of a run and the result buffer.
#pragma once

struct treenode;
struct recnode;

constexpr int MAXLTRULES = 500;         // rule slots; numbers 1..499 are used
constexpr int LTRESLEN = 1024;          // lt_result: 1023 characters and the terminator
constexpr unsigned char LTVARBYTE = 15; // in a right-hand side: a variable's instance + 1 follows
constexpr int LTMAXVARINST = 126;       // the highest instance a right-hand side can name

// A variable of a rule: an attribute instance of lt_delayed, open until a match binds it.
struct lt_var_list {
    char *name; // owned; null in the bindings of a search level
    int index;  // the instance in lt_delayed
    lt_var_list *next;
};

struct LTRULE {
    treenode *lsp1;         // the first pattern; the others follow through `right`
    lt_var_list *rule_vars; // the rule's variables
    char *rhs;              // the right-hand side template (owned)
};

// One level of the depth-first search over the lexicon.
struct t_stacknode {
    t_stacknode *previous;
    treenode *lsp;          // the pattern this level works on
    recnode *DictionaryPtr; // the next candidate of the category's list
    lt_var_list *fixedvars; // the variables its current choice has bound
    int term_ind;           // for a "?" category the category scanned, else -1
};

extern LTRULE *ltruleheader[MAXLTRULES];
extern int lt_rule_num;       // the selected rule, -1 for none
extern t_stacknode *StackPtr; // the top of the search stack
extern int InProgress;        // 1 after an interruption: the next run resumes
extern int numwords;          // results of the run
extern int lt_pending;        // 1 when the last result found no room in the store
extern long lt_epoch;         // the lexicon's epoch when the run began
extern int lt_core;           // the corefile a run writes its results to
extern char lt_result[LTRESLEN];
extern int resptr;      // the result's length
extern int resoverflow; // 1 when a character did not fit

void initialize_lt_rules(); // empty the rule slots and lt_delayed
void purge_lt_rules();      // stop any run, free all rules, empty lt_delayed
void free_lt_rule(LTRULE *rule);
// A pattern: a leaf named by its category with a lookup record of its own (owned by
// the rule) holding the category, word pattern, attributes and pattern text.
treenode *new_lsp(const char *category);
int new_lt_instance(int cls, int choice); // an instance of lt_delayed, -1 when it is full
void lt_release(lt_var_list **vars);      // reopen the bound variables and free the list
int lt_push(treenode *lsp);               // a search level for the pattern; 0 after an error
void lt_pop();                            // drop the top level and its bindings
void lt_release_stack();                  // drop every level; the run is forgotten
// Pattern lspnum (from 1) of the selected rule, or null after a message.
treenode *lt_getlspptr(int lspnum);
