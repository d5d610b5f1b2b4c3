// The engine inside the editor: its commands.
#pragma once
#include "misc.h"

extern int synstat, userstat; // status of the last SY and US syntax reads

// Commands (read their parameters from `param`, `curfile`, `picstring`).
void vreadattr(); // ATTRIBUTE
void rm_vfiles(); // RM_VFILES
void vdisplay();  // VDISPLAY
void vreadterm(); // TMNLS
void vreadlex();  // LEXICON
void addlex();    // VADDLEX
void vreadsyn();  // SYNTAX
void vreaduser(); // USER
void vfreq();     // VFREQ
void rnset();     // RANDOM SEED
void rnprint();   // PSEED
void vreadmorph();     // MORPHOLOGY
void vreadtables();    // TBLS
void setmorphpasses(); // MPASSES
void testinput(); // TSTINPUT
void verrorinput(); // VERROR
void vreadipa();       // IPA
void vreadmerror();    // MRPHERROR
void vreadtag();       // TGINFO
void vroot();          // VROOTSET
void vreadsem();       // SMTRANSF
void seterrorscores(); // ESCORE
void perrorscore();    // PERRORSCORES
void vreadtrans();     // LXTRANSF
void lextrans();       // RXTRANSF
void vstoretree();     // STORE
void vrestoretree();   // RECOVER
void vtalk();          // VTALK

void loadsummary(); // "<file>: <what was read>, <k> errors" on the help line
void takeresponse(); // the text from the cursor to the end of the corefile into `response`
