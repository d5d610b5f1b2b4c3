// Attribute instances (the delay table), compound attributes, attribute lists, the
// attribute buffer, and the text form of compounds inside rule texts.
#pragma once

constexpr int MAXDELAY = 5000;          // delay records per table
constexpr int ATTRROWS = 20;            // rows of the attribute buffer
constexpr int MAXVARS = 25;             // rule variables 1..25
constexpr int PRINTLEN = 1024;          // printed compound or list, with its terminator
constexpr unsigned char VARMARK = 0xFF; // in rule texts: the next byte is a variable number

struct t_delay {
    int cls;    // type number
    int choice; // value number, -1 while open
    int fixed;  // 1 once the value is settled
};

struct s_comp_attr {
    int index;            // delay record
    s_comp_attr *another; // next component
};
using comp_attr = s_comp_attr *;

struct s_attr_list {
    int attr_count;  // components of this compound
    comp_attr first; // the compound (owned)
    s_attr_list *next;
};
using attr_list = s_attr_list *;

struct attr_row {
    int type;
    int value;   // -1 open
    int decon;   // 1 when marked with '/'
    int ltindex; // delay index in lexical-transformation mode
    int lttmp;   // value taken from a lexicon record while matching, -1 none
};

extern t_delay delayed[MAXDELAY];
extern int delayptr, global_delayptr;
extern t_delay lt_delayed[MAXDELAY];
extern int lt_delayptr;
extern attr_row attr[ATTRROWS];
extern int attr_index;
extern int all_values;
extern comp_attr variable_table[MAXVARS + 1];
extern comp_attr comp_attr_register;

// Compounds.
comp_attr create_comp_attr();
void add_comp_attr(comp_attr *compound, int index);
int attr_seg_count(comp_attr compound);
int comp_attr_element(comp_attr compound, int n); // index of component n (from 1), -1 none
comp_attr duplicate_comp_attr(comp_attr compound);
void purge_comp_attr(comp_attr *compound);

// Lists of compounds.
attr_list create_attr_list();
void add_attr_to_list(attr_list *list, comp_attr compound);
int attr_list_count(attr_list list);
comp_attr attr_list_element(attr_list list, int n);
attr_list duplicate_attr_list(attr_list list);
void purge_attr_list(attr_list *list);
int present_compound(attr_list list, comp_attr compound);
void append_attr(attr_list *list, comp_attr compound);
void combine_attr_list(attr_list *old, attr_list add);
void new_attr_remove(attr_list *list, comp_attr compound);

// Parsing and building.
const unsigned char *text_to_comp_array(const unsigned char *text, int decon_allowed);
const unsigned char *text_to_comp_struct(const unsigned char *text, int decon_allowed);
comp_attr make_comp_attr();
comp_attr make_full_comp_attr();
comp_attr dup_decon_comp_attr(comp_attr compound);
void decompose_comp_attr(comp_attr compound);
void lt_decompose_comp_attr(comp_attr compound);
const unsigned char *skip_compattr(const unsigned char *text, int var, int slash);
void make_choice(int index);
void make_all_choices();
int new_delay(int cls, int choice, int fixed); // a delay record at delayptr, guarded

// Matching and comparison.
comp_attr find_attr(attr_list list);
int testformatch(attr_list list, const unsigned char *text);
int compare_comp_attr(comp_attr a, comp_attr b);
comp_attr find_attr_in_list(attr_list list, comp_attr compound);
comp_attr find_type_in_attr(int index, attr_list list);

// Printing: new texts of at most PRINTLEN bytes, owned by the caller.
char *print_comp_attr(comp_attr compound);
char *print_attr_list(attr_list list);
