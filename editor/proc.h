// Procedures: the control codes played from keystroke strings, the result
// levels and the loop stack, the wild-card matcher with its captures, ASK, the
// silent switch and the reader of keystroke files (procedures and templates).
#pragma once
#include <cstdint>

constexpr int NLEVELS = 20;          // result levels 0 to 19
constexpr int NLOOPS = 20;           // loop stack entries; entry 0 is never used
constexpr int NCAPTURES = 22;        // captures 1 to 21; entry 0 stays empty
constexpr int CAPTURELEN = 200;      // a capture holds at most 199 bytes and its NUL
constexpr int PATTLEN = 200;         // patterns of tests and finds: at most 199 bytes
constexpr int ASKLINES = 1000;       // lines of corefile 15 that ASK 14 sends
constexpr int FETCHMAX = 1000000000; // fetchint() saturates here

// Control bytes of procedure texts, as the skipping recognises them.
enum : int {
    PB_PATTERN = 217, // pattern test
    PB_EQUAL = 211,   // equality test
    PB_IFNEST = 214,  // opens a nested conditional for the skipping
    PB_POSITIVE = 241,
    PB_ELSE = 245,
    PB_END = 246,
    PB_POP = 247,
    PB_LOOP = 251,
    PB_LOOPEND = 252,
    PB_LOOPTEST = 253,
    PB_PUSH = 254,
};

// A remembered loop start: the string it belongs to and the position after the byte.
struct loopentry {
    unsigned long serial;
    unsigned long pos;
};

extern int vl_result[NLEVELS];              // the result of each level
extern int loopdepth;                       // the current level, 0 to 19
extern loopentry loopstack[NLOOPS];         // open loops, from entry 1
extern int loopptr;                         // number of open loops
extern char unified[NCAPTURES][CAPTURELEN]; // captures of the last pattern find
extern char patt[PATTLEN];                  // the pattern read by a pattern test
extern int64_t matcharray[PATTLEN];         // arena offset matched by each pattern position
extern void (*askout)(const char *text);    // where ASK answers go (the driver's pipe)

// Keystroke files: 1 record template, 2 procedure, 3 merge template.
extern int loadtype;
extern char *tempbufptr; // the record template, ended by 4
extern char *loadbufptr; // the last procedure loaded, ended by NUL
extern char *mrgbufptr;  // the merge template, ended by NUL

void proccontrol(int code); // carry out control code 107 to 117 on the top string
void setresult(int value);  // the result of the current level
int curresult();            // the result of the current level
int fetchint();             // the decimal number that follows in the top string
void fetchpatt();           // the rest of the top string's line into patt
void skiptoelse();
void skipendif();
void skiptoend();
int unify(const char *pattern, long sindex, int pterm, int slen); // 1 when the text matches
void copywild();    // fill the captures after a successful pattern find
void wildtxt();     // type capture n (number from the keys) into the text
void wildrec();     // type capture n into the record
void silent();      // the silent switch
void ask();         // the ASK command
int readfile();     // read curfile into the buffer of loadtype; 0 when it could not be read
void loadfile();    // PROCEDURE: read the file and play it
void settemplate(); // read curfile as merge template (param[1] 2) or record template
