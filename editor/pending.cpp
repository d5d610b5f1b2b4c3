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
PENDING void compute0() {}
PENDING void reginc() {}
PENDING void regclear() {}
PENDING void regdis() {}
PENDING void regshow() {}
PENDING void resumelx() {}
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
PENDING double numstack[25];
PENDING int ni = 1;
PENDING int fperror = 0;
PENDING int writetemplate(int wron) { return 0; }
PENDING void sortchk() { cmdunavail(); }
PENDING void sort() { cmdunavail(); }
PENDING void setspecs() { cmdunavail(); }
PENDING void evaluate() { cmdunavail(); }
PENDING void view() { cmdunavail(); }
PENDING void skey() { cmdunavail(); }
PENDING void vreadsem() { cmdunavail(); }
PENDING void vreadtrans() { cmdunavail(); }
PENDING void lextrans() { cmdunavail(); }
PENDING void vstoretree() { cmdunavail(); }
PENDING void vrestoretree() { cmdunavail(); }
PENDING void vtalk() { cmdunavail(); }
PENDING void purge_lt_rules() {}
PENDING void initialize_lt_rules() {}
PENDING int recchk(int first) { return 1; }
PENDING const char *mrgptr = nullptr;
PENDING int mrglen = 0;
PENDING int64_t mrgavail = 0;
PENDING void merge() { mrgavail = avail; }
PENDING int dijkstra(const char *eptr, int elen) { return 0; }
PENDING treenode *ilt_create_lsps(const char *iltptr) { return nullptr; }
PENDING void scan_ilts() {}
PENDING void store(int style, int destination) {}
