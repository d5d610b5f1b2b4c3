// The GOODBYE, BYE and IDENTIFY commands.
#include "ident.h"

#include <cstdio>

#include "corutils.h"
#include "globals.h"
#include "scrout.h"

// Sets overflg to end the editor after warning about unsaved corefiles, or shows the variant with
// the build date and time.
char versionbuffer[VERSIONLEN];

void goodbye() {
    char msg[64];
    int keep = corenum;
    overflg = 1;
    for (int i = 0; i < NCORE && overflg == 1; i++) {
        corenum = i;
        if (!core[i].edited) continue;
        snprintf(msg, sizeof msg, "WARNING: corefile %d not saved. <del> aborts", i);
        diserr(msg);
        // A rub-out (del 2) clears overflg, which ends the loop and keeps the editor running;
        // corenum is restored either way.
        if (del == 2) overflg = 0;
    }
    corenum = keep;
    if (overflg == 1) mode = 1; // ends command mode, then the main loop
}

void identify() {
    snprintf(versionbuffer, sizeof versionbuffer, "%s date: %s; time: %s",
             kel_version == 1 ? "ALPHA" : "DUKEL", __DATE__, __TIME__);
    diserr(versionbuffer);
}
