// The engine inside the editor: its line output into corefiles and its commands.
#pragma once
#include <cstdarg>

constexpr int VLINEMAX = 2000; // longest engine line; longer lines are cut
constexpr int LOGCORE = 7;     // the engine log

extern int synstat, userstat; // status of the last SY and US syntax reads
extern int v_full;            // 1 after a line was dropped because the store is full
// Optional observer of every engine line (text, length, corefile); null in normal use.
extern void (*v_tap)(int corefile, const char *text, int len);

int v_line(int corefile, int linetype); // adopt the text at the arena's free end as a line
int v_printf(int corefile, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int v_vprintf(int corefile, const char *fmt, va_list ap);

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
void verrorinput(); // VERROR

void takeresponse(); // the text from the cursor to the end of the corefile into `response`
