// State of the main loop shared by the whole editor.
#pragma once

extern int type;          // operation code of the last key
extern char holdch;       // the character that a typing operation stores
extern int mode;          // 0 command mode, 1 overwrite, 2 insert
extern int overflg;       // 1 ends the main loop
extern int del;           // last answer: 1 carriage return, 2 rub-out or refusal
extern int repflag;       // 1 repeat limits off, 0 on
extern int cureditmask;   // editmask of the current corefile's view type
extern int curviewmask;   // viewmask of the current line's kind
extern int curopmask;     // cmpmask of the current operation
extern int fparnum;       // number of command-line words, the program name included
extern const char *fparam1, *fparam2, *fparam3, *fparam4; // words 1 to 4, or null
