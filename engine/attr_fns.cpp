// Name lookup, names of numbers and the value hierarchy of the attribute table.
#include "attr_fns.h"
#include <cstdlib>
#include <cstring>

// Binary search of the sorted name table by exact text.
int lookup_attr(const char *text) {
    if (q_att_table == nullptr || text == nullptr) return 0;
    int lo = 0, hi = q_att_size - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = strcmp(text, q_att_table[mid].text);
        if (c == 0) {
            att_class = q_att_table[mid].type;
            att_value = q_att_table[mid].number;
            return 1;
        }
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return 0;
}

const char *att_get_name(int type, int value) {
    if (type < 1 || type >= total_types) return "IllegalClass";
    if (value == -1) return attr_table[type].type;
    if (value < 1 || value >= attr_table[type].entries) return "IllegalValue";
    return attr_table[type].list[value];
}

// With '<': does the dictionary's value include the queried one; with '>': the
// reverse. Types without a hierarchy, other signs and values outside the matrix
// compare by equality.
int valid(int sign, int type, int dict_choice, int match_choice) {
    if (type < 1 || type >= total_types) return dict_choice == match_choice;
    const attr_table_entry &e = attr_table[type];
    int n = e.tsize;
    if (!e.partial || e.trans == nullptr || (sign != '<' && sign != '>'))
        return dict_choice == match_choice;
    if (dict_choice < 1 || dict_choice >= n || match_choice < 1 || match_choice >= n)
        return dict_choice == match_choice;
    if (sign == '<') return e.trans[match_choice * n + dict_choice];
    return e.trans[dict_choice * n + match_choice];
}

static void resetrow(attr_table_entry &e) {
    e.type[0] = 0;
    e.entries = 1;
    e.partial = 0;
    e.trans = nullptr;
    e.tsize = 0;
}

void clearattributes() {
    for (int t = 1; t < total_types && t < MAXTYPES; t++) {
        attr_table_entry &e = attr_table[t];
        for (int v = 1; v < e.entries; v++) {
            free(e.list[v]);
            e.list[v] = nullptr;
        }
        free(e.trans);
        resetrow(e);
    }
    total_types = 1;
    free(q_att_table);
    q_att_table = nullptr;
    q_att_size = 0;
}

void initattributes() {
    for (attr_table_entry &e : attr_table)
        resetrow(e);
    total_types = 1;
}
