// The attribute table: types with their values and value hierarchies, the sorted name
// lookup table, and the reader of the attribute file.
#pragma once

constexpr int MAXTYPES = 254;   // rows of attr_table; row 0 unused, so 253 types
constexpr int MAXVALUES = 254;  // value slots per type; slot 0 unused, so 253 values
constexpr int TYPENAMELEN = 32; // a type name: 31 characters and the terminator

struct attr_table_entry {
    char type[TYPENAMELEN]; // the type's name
    int entries;            // one more than the number of values
    char *list[MAXVALUES];  // value names, 1..entries-1
    int valence[MAXVALUES]; // arguments each value takes in a semantic expression
    int partial;            // 1 when the type declares inclusions between its values
    int *trans;             // entries x entries inclusion matrix when partial
    int tsize;              // the matrix's side (entries when it was built)
};

struct attr_qlookup {
    const char *text; // a type or value name
    int type;         // type number
    int number;       // value number, -1 for the type's own name
};

extern attr_table_entry attr_table[MAXTYPES];
extern int total_types;           // one more than the highest type number in use
extern attr_qlookup *q_att_table; // sorted by text; null before the first read
extern int q_att_size;
extern int att_class, att_value; // result of the last successful lookup_attr

void readattr(const char *file); // ATTRIBUTE's reader
