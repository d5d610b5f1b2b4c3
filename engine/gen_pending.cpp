// Temporary weak stand-ins for the services declared in gen_pending.h.
#include "gen_pending.h"
#include "attr_list.h"
#include "syn_misc.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"
// Each definition marked with this is a weak symbol, so a non-weak definition of the same name
// elsewhere in the link takes its place.
#define PENDING __attribute__((weak))

PENDING pre_rule *preselect_list = nullptr;
PENDING treenode *current_node = nullptr;
// The first three rows start 0, 5, 6, and every other entry is zero.
PENDING int morph_passes[22][6] = {{0, 5, 6}, {0, 5, 6}, {0, 5, 6}};
PENDING pre_rule *pre_match = nullptr;
PENDING int pre_status = 0;
PENDING char *bad_pst = nullptr;
PENDING int attr_form = 0;
// extern gives this const array external linkage, which a namespace-scope const would otherwise
// lack. Entries are indexed by pre_status.
extern PENDING const char *const pre_error[7] = {"",
                                                 "No preselection rule",
                                                 "Attribute error in PST",
                                                 "No matching PST: ",
                                                 "Matching PST has no right-hand side: ",
                                                 "PST has no lexical entry: ",
                                                 "All is well!"};
PENDING const unsigned char *end_guard = nullptr;

// A leading byte 14 is skipped. pre_status becomes 3 when any preselection exists and 1 otherwise,
// matching the pre_error entries. The compound text, variables and '/' included, is skipped.
PENDING const unsigned char *find_pst(const unsigned char *text, int decon_allowed) {
    if (*text == 14) text++;
    pre_status = preselect_list ? 3 : 1;
    pre_match = nullptr;
    return skip_compattr(text, 1, decon_allowed);
}
// attr_form records the form. It is 2 when the text, after an optional byte 17, starts with byte
// 14; 1 when a compound is followed by 14; and 3 when only a compound is present.
PENDING const unsigned char *analyze_pre(const unsigned char *text) {
    if (*text == 17) text++;
    if (*text == 14) {
        attr_form = 2;
        return find_pst(text, 1);
    }
    const unsigned char *p = skip_compattr(text, 1, 1);
    if (*p == 14) {
        attr_form = 1;
        p = find_pst(p, 1);
    } else {
        attr_form = 3;
    }
    // The compound is parsed twice: into comp_attr_register with new delay records, and into the
    // attribute buffer. The register's previous compound is not freed here.
    text_to_comp_struct(text, 1);
    text_to_comp_array(text, 1);
    return p;
}
PENDING comp_attr attr_from_pre() { return nullptr; }
PENDING void process_indirections(treenode *tree) {}
PENDING void process_indirect_ops(treenode *node) {}
// Sets end_guard to the first ':' or the terminator, and returns 1 for every text.
PENDING int m_guard(const unsigned char *p) {
    while (*p && *p != ':')
        p++;
    end_guard = p;
    return 1;
}
PENDING void morph_tree(treenode *node, int pass) {}
