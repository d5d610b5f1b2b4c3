// Stand-ins for the services of modules not built yet (see pending.h) and for the
// operations of ops.h that no module defines yet. Each is weak: the module that
// defines one takes its place. The commands among them say they are not available yet.
#include "commands.h"
#include "ops.h"
#include "pending.h"
#include "corutils.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"
#define PENDING __attribute__((weak))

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
PENDING void disgraph() {}
PENDING void dismath() {}
