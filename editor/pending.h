// Services of modules that are not built yet, declared here until their module exists.
#pragma once
#include <array>
#include "corutils.h"
#include "build.h"
#include "cursors.h"
#include "getparam.h"
#include "tabs.h"

// stars: block marks
void delstar(); // adjust the block marks before lnptr is removed
void clrstars(); // clear the block marks of the current corefile

// templates: records and views
extern int numfields;  // fields of a new empty record
void disrec();         // draw records through a template and view pages

// math and pictures
void disgraph();
void dismath();

// procedures and the driver program
void proccontrol(int code); // procedure control codes 107 to 117
void resumeprog();          // resume the suspended driver program
void suspendprog();         // voluntary suspension of the driver program
void killprog();            // end the driver program
void ackprog();             // acknowledge to the driver program
extern int childpid;        // the running child program, 0 when none

// engine
void initnembo();

// templates: the cursor on the record field under curcol
void recordcursor();
// procedures: the result of each nesting level
extern int vl_result[20]; // level `loopdepth` is the current one
extern int loopdepth;

// calculator
extern double numstack[25]; // value stack; `ni` is its top
extern int ni;
extern int fperror; // 0 none, 1 syntax, 2 overflow, 3 field beyond the line

// record checks
extern int64_t boolcheck; // one bit per check, the last check in bit 0
extern int64_t boolerror; // 1 where a check could not be evaluated
extern int numchecks;     // checks evaluated

// driver program: 0 when the running suspension came from the suspend key
extern int voluntary;

// templates: parse the record template; draw it when wron is 1; 1 on a template error
int writetemplate(int wron);
// Services used by the command table and the settings commands.
void setresult(int value); // procedure result of the current level
extern int fetchstyle;      // file: 1 line-kind markers recognised, 2 not
extern int octflag;         // file: 0 tabs expanded when reading, 1 kept
extern int lfonly;          // file: 1 lines end in a line feed only
extern int hyphlevel;       // reformat: degree of hyphenation 0 to 3
extern int jmode;           // reformat: 1 right justification

// Checkers and operations of commands whose modules are not built yet.
void fpr();
void fpw();
void faw();
void fpx();
void findchk();
void sortchk();
void changechk();
void swautowrap();
void decimaltab();
void fetchfile();
void ovrwritefile();
void join();
void deletefile();
void sort();
void savefile();
void appendfile();
void insrtfile();
void setspecs();
void loadfile();
void evaluate();
void view();
void runprog();
void calsys();
void changedir();
void ask();
void emit();
void skey();
void swinput();
void vreadattr();
void vreadsyn();
void vreadmorph();
void vreadlex();
void vreadtables();
void vreadterm();
void vreaduser();
void vreadipa();
void vreadmerror();
void vreadsem();
void vreadtag();
void vreadtrans();
void rm_vfiles();
void lextrans();
void addlex();
void setmorphpasses();
void vdisplay();
void vfreq();
void vroot();
void rnset();
void rnprint();
void testinput();
void verrorinput();
void vstoretree();
void vrestoretree();
void vtalk();
void seterrorscores();
void perrorscore();
void change();
void directory();
void list();
void newname();
void update();

// procedures: the wild-card matcher of the pattern find and its captures
constexpr int NCAPTURES = 22;  // captures 1 to 21; entry 0 stays empty
constexpr int CAPTURELEN = 200;
extern char unified[NCAPTURES][CAPTURELEN];
int unify(const char *pattern, long sindex, int pterm, int slen); // 1 when the text matches
void copywild(); // fill the captures after a successful pattern find
// getparam: the engine file-name string (qualifier "A")
extern char picstring[NAMELEN + 1];

// engine readers' remove and initialise actions, owned by the Parts that read each kind
void dump_syntax();
void clear_mrules();
void init_mrules();
void clear_tables();
void clear_terminals();
void clearlexicon();
void clear_phon_tables();
void clear_mrdata();
void clear_tag_tables();
void purge_lt_rules();
void initialize_lt_rules();
void clear_GP();
void add_built_in(); // register the built-in transformations

// morphology: evaluation mode (1 while a lexical transformation rule applies)
extern int MState;

// generation: tree nodes and their lookups (declared by the word choice of the lexicon)
struct treenode;
// Apply the attachments after a node name in a rule text; returns the position after them.
const unsigned char *add_attachments(treenode *node, const unsigned char *text, int rule_kind);
void fill_word(treenode *leaf);                   // fill a leaf's lookup record from the leaf
treenode *ilt_create_lsps(const char *iltptr);    // lexical sequence of an _ilt_ entry
void scan_ilts();                                 // run the in-lexicon transformations
void flatten(treenode *node); // the built-in transformation FLATTEN
