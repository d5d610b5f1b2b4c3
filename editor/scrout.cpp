// The display-command emitters.
#include "scrout.h"

char dumsg[DUMSGLEN];
char shadow_cmdline[SHADOWLEN];
int shadow_ptr = 0;
int bhelp = 0;
int oldcore = -1, oldline = -1, oldcol = -1, oldlncnt = -1, oldcoreview = -1;
int visible = 1;
const int kel_version = 1;
int outtran[256];
const char views[8][9] = {"TEXT    ", "RECORD  ", "RECORD  ", "GRAPHICS",
                          "GRAPHICS", "MATH    ", "MATH    ", "VIEWTAB "};
const char fullmsg[9] = "FULL    ";
