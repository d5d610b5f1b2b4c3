// Key translation and the keystroke stack.
#pragma once

constexpr int NINTRAN = 624; // indexes of the key table
constexpr int NCHARMAP = 424;
constexpr int FNSTACK = 10;  // keystroke strings that can be stacked
constexpr int NFKEYS = 10;   // function keys
constexpr int FKEYLEN = 48;  // longest function-key text

extern int intran[NINTRAN];                     // key index to operation code
extern const unsigned char char_map[NCHARMAP];  // key index to typed character
extern int escflg;     // pending prefix: 0, 128, 256, or 384 for a decimal code
extern int transb;     // 1 turns letters typed with code 4 into capitals
extern int fnptr;      // top of the keystroke stack, 0 when empty
extern char fn[NFKEYS][FKEYLEN + 1]; // function-key texts

void fetchchar();               // next operation into type and holdch
void pushfn(const char *text);  // stack a keystroke string (null: the keyboard)
void gcr();                     // wait for return (del 1) or rub-out (del 2)
int gnum();                     // read a decimal number from digit keys
void glett();                   // wait for a typing key
