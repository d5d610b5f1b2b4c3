// Key translation and the keystroke stack.
//
// Every key the editor acts on passes through fetchchar(): bytes come from the
// keyboard stream or from the top of a stack of keystroke strings (function
// keys, procedures, start-up strings), prefix keys fold into one index of the
// key table `intran`, and the operation code lands in `type`.
#pragma once
#include <cstddef>
#include <string>

constexpr int NINTRAN = 624; // indexes of the key table
constexpr int NCHARMAP = 424;
constexpr int FNSTACK = 10;      // keystroke strings that can be stacked
constexpr int NFKEYS = 10;       // function keys
constexpr int FKEYLEN = 48;      // longest function-key text
constexpr int DECMAX = 239;      // largest decimal code
constexpr int GNUMMAX = 1000000; // gnum() saturates here

// Pending prefix values of `escflg`.
enum : int { ESC_NONE = 0, ESC_FIRST = 128, ESC_SECOND = 256, ESC_DECIMAL = 384 };

// One entry of the keystroke stack. The text is the stack's own copy, so the
// buffer it came from may change or go away while it is stacked.
struct fnentry {
    std::string text;     // the keystroke string (unused for the keyboard marker)
    size_t pos;           // next byte to read
    bool keyboard;        // the keyboard marker: read the keyboard while on top
    unsigned long serial; // distinct for every push: tells one stacked string from another
};

extern int intran[NINTRAN];                       // key index to operation code
extern const int (&defintran)[NINTRAN];           // the default bindings
extern const unsigned char (&char_map)[NCHARMAP]; // key index to typed character (fixed)
extern int escflg;                                // pending prefix (ESC_ values)
extern int transb;                                // 1 turns letters typed with code 4 into capitals
extern fnentry fnstack[FNSTACK + 1];              // entry 0 is never used
extern int fnptr;                                 // top of the keystroke stack, 0 when empty
extern char fn[NFKEYS][FKEYLEN + 1];              // function-key texts
extern int kbdeof;         // 1 once the keyboard stream has ended: every read answers rub-out
extern int abandon;        // 1 while the interrupt unwinds the running procedures
extern int (*keysource)(); // the keyboard stream (kelgetc; a test may substitute one)
extern void (*keytaken)(bool fromstring); // told of every byte taken (a test may watch)

constexpr int KEY_NONE = -2;         // what keysource gives when a signal woke the wait
constexpr int KEY_TYPED = 0x100;     // keysource: KEY_TYPED + b, character b of the set typed
constexpr long ABANDONREADS = 10000; // rub-outs answered while abandoning before giving up

void fetchchar();              // next operation into type and holdch
void pushfn(const char *text); // stack a copy of a keystroke string (null: the keyboard)
void gcr();                    // wait for return (del 1) or rub-out (del 2)
int gnum();                    // read a decimal number from digit keys
void glett();                  // wait for a typing key
void resumekey();              // code 13: resume the driver, or let a paused procedure continue
void suspendkey();   // code 14: suspend the driver, or pause the procedure for the keyboard
void uclcsw();       // flip the upper-case switch
void interruptkey(); // the interrupt: abandon procedures and driver input, else command mode
int keysgone();      // 1 while every read answers rub-out (keyboard ended or abandoning)
int takeabandon();   // 1 (and forget it) once the interrupt has unwound to the main loop

int fnbyte();   // next byte of the top string, -1 at its end or on the keyboard
void fndrop();  // pop the top entry of the keystroke stack
void fnreset(); // empty the keystroke stack and clear any pending prefix
void defkeys(); // put back the default key table
