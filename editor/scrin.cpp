// Key translation and the keystroke stack.
#include "scrin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "cursors.h"
#include "globals.h"
#include "sys_linux.h"
#include "terminal.h"
#include "dxio.h"
#include "proc.h"
#include "syshandler.h"

namespace {

// A default binding: key index, operation code and, for the accented typing
// keys, the Latin-1 byte they type.
struct binding {
    int index;
    int code;
    unsigned char ch = 0;
};

// clang-format off
// The bindings that are not plain typing keys, in the order of the key table.
constexpr binding bindings[] = {
    // Indexes 0 to 127 (no prefix)
    {0, 13},   {2, 35},   {3, 21},   {4, 27},
    {5, 25},   {6, 10},   {7, 11},   {8, 5},
    {9, 34},   {10, 1},   {11, 18},  {12, 92},
    {13, 1},   {14, 32},  {16, 28},  {17, 30},
    {18, 23},  {20, 26},  {21, 65},  {22, 33},
    {23, 22},  {24, 19},  {26, 20},  {27, 6},
    {28, 38},  {127, 5},
    // Indexes 128 to 255 (first prefix)
    {130, 78},      {132, 79},      {138, 60},      {139, 37},
    {142, 24},      {143, 9},       {148, 40},      {150, 15},
    {151, 13},      {152, 16},      {153, 14},      {154, 61},
    {155, 7},       {163, 42},      {164, 51},      {165, 50},
    {166, 49},      {170, 45},      {171, 43},      {173, 44},
    {175, 46},      {176, 118},     {177, 119},     {178, 120},
    {179, 121},     {180, 122},     {181, 123},     {182, 124},
    {183, 125},     {184, 126},     {185, 127},     {189, 52},
    {192, 47},      {193, 2, 226},  {194, 18},      {195, 68},
    {196, 66},      {197, 2, 234},  {198, 67},      {200, 106},
    {201, 2, 238},  {203, 103},     {204, 104},     {205, 48},
    {206, 105},     {207, 2, 244},  {208, 63},      {210, 64},
    {211, 108},     {213, 2, 251},  {214, 117},     {216, 41},
    {217, 107},     {219, 7},       {225, 2, 225},  {226, 53},
    {227, 2, 231},  {228, 53},      {229, 2, 233},  {230, 53},
    {231, 97},      {233, 2, 237},  {234, 101},     {235, 99},
    {236, 98},      {237, 102},     {238, 31},      {239, 2, 243},
    {240, 55},      {241, 115},     {242, 54},      {244, 57},
    {245, 116},     {246, 117},     {247, 114},     {248, 59},
    {249, 58},      {250, 56},      {251, 110},     {252, 111},
    {253, 112},     {254, 113},     {255, 15},
    // Indexes 256 to 383 (second prefix)
    {258, 86},      {259, 89},      {260, 84},      {261, 83},
    {262, 87},      {264, 69},      {269, 90},      {271, 88},
    {275, 91},      {276, 85},      {283, 7},       {304, 8},
    {305, 8},       {306, 8},       {307, 8},       {308, 8},
    {309, 8},       {310, 8},       {311, 8},       {312, 8},
    {313, 8},       {321, 20},      {322, 18},      {323, 19},
    {324, 17},      {325, 7},       {326, 29},      {332, 70},
    {334, 2, 241},  {336, 39},      {337, 120},     {338, 71},
    {339, 122},     {343, 80},      {347, 6},       {353, 2, 224},
    {354, 66},      {355, 74},      {356, 69},      {357, 2, 232},
    {358, 68},      {359, 94},      {360, 93},      {361, 2, 236},
    {362, 76},      {363, 96},      {364, 72},      {365, 95},
    {366, 81},      {367, 2, 242},  {368, 82},      {370, 73},
    {371, 75},      {372, 77},      {373, 2, 249},  {383, 69},
    // Indexes 384 to 623 (decimal codes: 384 + the code)
    {386, 22},      {387, 5},       {389, 28},      {390, 30},
    {397, 21},      {399, 123},     {401, 124},     {402, 125},
    {403, 126},     {404, 127},     {407, 19},      {417, 25},
    {427, 20},      {578, 70},      {579, 71},      {592, 72},
    {593, 74},      {594, 73},      {600, 28},      {602, 7},
    {606, 30},      {608, 119},     {609, 120},     {610, 121},
    {611, 122},     {612, 123},     {613, 124},     {614, 125},
    {615, 126},     {616, 127},
};
// clang-format on

// Typing class of a printable byte with no prefix: 2 punctuation, 3 digit, 4 letter.
constexpr int typingcode(int b) {
    if (b >= '0' && b <= '9') return 3;
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return 4;
    if (b == '-' || b == '.' || b == '/' || b == '_' || b == '~') return 4;
    return 2; // space, punctuation
}

struct keytable {
    int t[NINTRAN];
};

// The default key table: printable bytes type themselves, then the bindings.
constexpr keytable makeintran() {
    keytable k{};
    for (int b = 32; b <= 126; b++)
        k.t[b] = typingcode(b);
    for (const binding &x : bindings)
        k.t[x.index] = x.code;
    return k;
}

struct charmap {
    unsigned char c[NCHARMAP];
};

// The typed characters: bytes 32 to 126 (and 9, 12, 23) themselves, decimal
// codes 0 to 39 the bytes 128 to 167, and the accented prefix keys.
constexpr charmap makecharmap() {
    charmap m{};
    for (int i = 32; i <= 126; i++)
        m.c[i] = static_cast<unsigned char>(i);
    m.c[9] = 9;
    m.c[12] = 12;
    m.c[23] = 23;
    for (int i = 384; i <= 423; i++)
        m.c[i] = static_cast<unsigned char>(128 + i - 384);
    for (const binding &x : bindings)
        if (x.ch) m.c[x.index] = x.ch;
    return m;
}

constexpr keytable defkeytable = makeintran();
constexpr charmap defcharmap = makecharmap();

constexpr long EOFREADS = 100000; // reads after the end of input that mean a caller spins

int decnum = 0;        // the decimal code being entered
long eofreads = 0;     // reads answered since the keyboard stream ended
long abandonreads = 0; // reads answered since the interrupt began to unwind

} // namespace

const int (&defintran)[NINTRAN] = defkeytable.t;
const unsigned char (&char_map)[NCHARMAP] = defcharmap.c;
int intran[NINTRAN];
static const bool intranset = (defkeys(), true);
int escflg = ESC_NONE;
int transb = 0;
fnentry fnstack[FNSTACK + 1];
int fnptr = 0;
char fn[NFKEYS][FKEYLEN + 1];
int kbdeof = 0;
int abandon = 0;
int (*keysource)() = kelgetc;
void (*keytaken)(bool fromstring) = nullptr;
static unsigned long fnserial = 0; // serial of the last string pushed
constexpr size_t FNKEEP = 4096;    // a popped entry keeps storage up to this size for reuse

void defkeys() { memcpy(intran, defintran, sizeof intran); }

void pushfn(const char *text) {
    if (fnptr >= FNSTACK) return; // full: ignored, so a self-playing key stops nesting
    fnentry &e = fnstack[++fnptr];
    e.keyboard = (text == nullptr);
    e.text.assign(text ? text : ""); // the stack's own copy; reuses the entry's storage
    e.pos = 0;
    e.serial = ++fnserial;
}

void fndrop() {
    if (fnptr == 0) return;
    std::string &t = fnstack[fnptr--].text;
    if (t.capacity() > FNKEEP)
        std::string().swap(t); // a procedure's copy is released with its entry
    else
        t.clear();
}

void fnreset() {
    while (fnptr > 0)
        fndrop();
    escflg = ESC_NONE;
    decnum = 0;
}

int fnbyte() {
    if (fnptr == 0 || fnstack[fnptr].keyboard) return -1;
    fnentry &e = fnstack[fnptr];
    if (e.pos >= e.text.size()) return -1;
    return static_cast<unsigned char>(e.text[e.pos++]);
}

namespace {

// The keyboard stream has ended: the editor is ending, so every wait answers
// rub-out and the main loop stops. A caller that keeps reading regardless would
// spin; after many such reads the terminal is restored and the process ends.
void kbdend() {
    kbdeof = 1;
    overflg = 1;
    mode = 1;
    del = 2;
    escflg = ESC_NONE;
    decnum = 0;
    type = 5;
    holdch = 0;
    if (++eofreads > EOFREADS) {
        reseterm();
        exit(0);
    }
}

// The interrupt is unwinding: every wait answers rub-out until the main loop takes
// it. A reader that ignores rub-outs would wait for ever: after many answers the
// keyboard is simply read again.
void abandonread() {
    if (++abandonreads > ABANDONREADS) abandon = 0;
    del = 2;
    escflg = ESC_NONE;
    decnum = 0;
    type = 5;
    holdch = 0;
}

// One byte for the translation: from the top string (1 in *fromstring) or the
// keyboard. -1 when the top string is used up (it has been popped) or the
// keyboard has ended (kbdeof is then set).
int takebyte(bool *fromstring) {
    *fromstring = false;
    if (fnptr > 0 && !fnstack[fnptr].keyboard) {
        flushdue(); // a long procedure still shows its screen now and then
        int b = fnbyte();
        if (b < 0)
            fndrop();
        else
            *fromstring = true;
        if (b >= 0 && keytaken) keytaken(true);
        return b;
    }
    int c = keysource();
    if (c == KEY_NONE) { // a signal, or a quiet driver whose process is worth a look
        if (inptr == kelinput) progwatch();
        return -1;
    }
    if (c >= 0) {
        if (keytaken) keytaken(false);
        return c >= KEY_TYPED ? c : c & 0xFF;
    }
    if (inptr != STDIN_FILENO) { // a driver's pipe ended: input returns to the terminal
        killprog();
        inptr = STDIN_FILENO;
        return -1;
    }
    kbdend();
    return -1;
}

} // namespace

// Code 13: resume the driver, or let a paused procedure continue.
void resumekey() {
    if (fnptr > 0 && fnstack[fnptr].keyboard)
        fndrop();
    else
        resumeprog();
}

// Procedures on the stack or a driver holding input are abandoned: the stack
// is emptied, the keyboard returns to the terminal, and every wait answers
// rub-out until the main loop opens the command line. Otherwise the interrupt
// opens the command line as the command key does.
void interruptkey() {
    bool driver = kelinput >= 0 && inptr == kelinput;
    if (fnptr == 0 && !driver) {
        pushfn("\x03"); // the command key
        return;
    }
    fnreset();
    loopptr = 0; // the open loops and pushed levels were the abandoned procedures'
    loopdepth = 0;
    if (driver) keyboardback();
    abandon = 1;
    abandonreads = 0;
}

int keysgone() { return kbdeof || abandon; }

int takeabandon() {
    if (!abandon) return 0;
    abandon = 0;
    return 1;
}

// Code 14: suspend the driver, or pause the running procedure for the keyboard.
void suspendkey() {
    if (fnptr == 0 || fnstack[fnptr].keyboard) {
        voluntary = 1; // asked for from the input: acknowledged when it resumes
        suspendprog();
    } else
        pushfn(nullptr);
}

namespace {

// The character a typing code at this index types; -1 when the index has none.
int typedchar(int index) {
    if (index >= NCHARMAP) return -1; // a typing code bound above the map: unbound
    int ch = char_map[index];
    if (type == 4 && transb == 1 && ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    return ch;
}

// Continue a decimal code with byte b. Returns the final index, or -1 while
// digits are still coming. The number saturates above the largest code.
int decimalbyte(int b) {
    if (b >= '0' && b <= '9') {
        if (decnum <= DECMAX) decnum = decnum * 10 + (b - '0');
        return -1;
    }
    int code = decnum > DECMAX ? DECMAX : decnum;
    decnum = 0;
    return ESC_DECIMAL + code;
}

// Act on the code of a key that steers the input. Returns 1 when the code is
// for the caller.
int steer(int index, bool fromstring) {
    switch (type) {
    case 6:
        escflg = ESC_FIRST;
        return 0;
    case 7:
        escflg = ESC_SECOND;
        return 0;
    case 8: // the digit that followed the second prefix starts the number
        escflg = ESC_DECIMAL;
        decnum = (index - 304 >= 0 && index - 304 <= 9) ? index - 304 : 0;
        return 0;
    case 13:
        resumekey();
        return 0;
    case 14:
        suspendkey();
        return 0;
    case 15:
        killprog();
        return 0;
    case 16:
        ackprog();
        return 0;
    case 2:
    case 3:
    case 4: {
        int ch = typedchar(index);
        if (ch < 0) return 0;
        holdch = static_cast<char>(ch);
        return 1;
    }
    default:
        break;
    }
    if (type >= 107 && type <= 117) {
        if (fromstring) proccontrol(type);
        return 0;
    }
    if (type >= 118 && type < 118 + NFKEYS) {
        pushfn(fn[type - 118]);
        return 0;
    }
    return type >= 1 && type < 107 && type != 9; // 0, 9 and unknown codes: read on
}

// Character ch of the set typed on a UTF-8 keyboard: as the key that types it in the
// default table (é as ESC e), through the key table as it is now; a character no key
// types goes in as a letter or a sign. Returns 1 when the code is for the caller.
int typedkey(unsigned char ch, bool fromstring) {
    escflg = ESC_NONE;
    decnum = 0;
    holdch = static_cast<char>(ch);
    for (int index = 0; index < NCHARMAP; index++) {
        if (char_map[index] != ch || defintran[index] < 2 || defintran[index] > 4) continue;
        type = intran[index];
        return steer(index, fromstring);
    }
    type = (charkind[ch] & 1) ? 4 : 2;
    return 1;
}

} // namespace

void fetchchar() {
    for (;;) {
        if (kbdeof) {
            kbdend();
            return;
        }
        if (signalled()) handlesignals(); // wherever keys are taken, even from a procedure
        if (abandon) {
            abandonread();
            return;
        }
        bool fromstring; // the screen is sent when the keyboard is waited on (kelgetc)
        int b = takebyte(&fromstring);
        if (b < 0) continue; // the loop's top acts on an ended keyboard
        if (b >= KEY_TYPED) {
            if (typedkey(static_cast<unsigned char>(b - KEY_TYPED), fromstring)) return;
            continue;
        }
        int index = b + escflg;
        if (escflg == ESC_DECIMAL) {
            index = decimalbyte(b);
            if (index < 0) continue;
        }
        escflg = ESC_NONE;
        holdch = static_cast<char>(index & 0xFF);
        type = intran[index];
        if (steer(index, fromstring)) return;
    }
}

void gcr() {
    for (;;) {
        fetchchar();
        if (keysgone() || type == 5) {
            del = 2;
            return;
        }
        if (type == 1) {
            del = 1;
            return;
        }
    }
}

int gnum() {
    int n = 0;
    for (;;) {
        fetchchar();
        if (kbdeof || type != 3 || holdch < '0' || holdch > '9') return n;
        n = n * 10 + (holdch - '0');
        if (n > GNUMMAX) n = GNUMMAX;
    }
}

void glett() {
    for (;;) {
        fetchchar();
        if (keysgone()) {
            holdch = 0;
            return;
        }
        if (type >= 2 && type <= 4) return;
    }
}

void uclcsw() { transb ^= 1; }
