// Stand-ins for the services of modules not built yet (see pending.h) and for the
// operations of ops.h that no module defines yet. Each is weak: the module that
// defines one takes its place. The commands among them say they are not available yet.
#include "commands.h"
#include "ops.h"
#include "pending.h"
#include "corutils.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"
#define PENDING __attribute__((weak))

PENDING void bldrec() {}
PENDING void rubrec() {}
PENDING void recrec() {}
PENDING void recfield() {}
PENDING void rubfield() {}
PENDING void copyfield() {}
PENDING void viewterm() {}
PENDING void mrgexp() {}
PENDING void mrgtext() {}
PENDING void mrgassign() {}
PENDING void mrgrec() {}
PENDING void generate() {}
PENDING void vcompsingle() {}
PENDING void vglobpre() {}
PENDING void resumelx() {}
PENDING void vcompare() {}
PENDING void disp_sent() {}
PENDING void vnewcompare() {}
PENDING void venummorph() {}
PENDING void vmakepre() {}
PENDING void bldmath() {}
PENDING void recmath() {}
PENDING void preview() {}
PENDING void instabrow() {}
PENDING void instabcol() {}
PENDING void grops() {}
PENDING void rubgraph() {}
PENDING void pickpoint() {}
PENDING void picleft() {}
PENDING void picright() {}
PENDING void picup() {}
PENDING void picdown() {}
PENDING void remember() {}
PENDING void droppoint() {}
PENDING void nextitem() {}
PENDING void addpic() {}
PENDING void previtem() {}
PENDING void show() {}
PENDING int numfields = 1;
PENDING void disrec() {}
PENDING void disgraph() {}
PENDING void dismath() {}
PENDING void recordcursor() {}
PENDING int writetemplate(int wron) { return 0; }
PENDING void setspecs() { cmdunavail(); }
PENDING void view() { cmdunavail(); }
PENDING void vreadmorph() { cmdunavail(); }
PENDING void vreadtables() { cmdunavail(); }
PENDING void vreadipa() { cmdunavail(); }
PENDING void vreadmerror() { cmdunavail(); }
PENDING void vreadsem() { cmdunavail(); }
PENDING void vreadtag() { cmdunavail(); }
PENDING void vreadtrans() { cmdunavail(); }
PENDING void lextrans() { cmdunavail(); }
PENDING void setmorphpasses() { cmdunavail(); }
PENDING void vroot() { cmdunavail(); }
PENDING void verrorinput() { cmdunavail(); }
PENDING void vstoretree() { cmdunavail(); }
PENDING void vrestoretree() { cmdunavail(); }
PENDING void vtalk() { cmdunavail(); }
PENDING void seterrorscores() { cmdunavail(); }
PENDING void perrorscore() { cmdunavail(); }
PENDING void clear_mrules() {}
PENDING void init_mrules() {}
PENDING void clear_tables() {}
PENDING void clear_phon_tables() {}
PENDING void clear_mrdata() {}
PENDING void clear_tag_tables() {}
PENDING void purge_lt_rules() {}
PENDING void initialize_lt_rules() {}
PENDING void clear_GP() {}
PENDING int MState = 0;
PENDING int recchk(int first) { return 1; }
PENDING const char *mrgptr = nullptr;
PENDING int mrglen = 0;
PENDING int64_t mrgavail = 0;
PENDING void merge() { mrgavail = avail; }
PENDING const unsigned char *add_attachments(treenode *node, const unsigned char *text,
                                             int rule_kind) {
    return text;
}
PENDING void fill_word(treenode *leaf) {}
PENDING treenode *ilt_create_lsps(const char *iltptr) { return nullptr; }
PENDING void scan_ilts() {}
PENDING void flatten(treenode *node) {}
