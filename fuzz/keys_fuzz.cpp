// libFuzzer target over the main loop: a procedure and a keyboard stream, both from the
// input, played with no terminal. After every key the text store must be sound, and no
// procedure may run more than a bounded number of keys without taking signals: once a
// procedure has played RUNAWAY keys without a key from the keyboard, the interrupt is
// raised, and the procedure must be gone within SLACK keys. Commands that reach the file
// system or start programs are refused, so that a run touches nothing outside the process.
//
// The first byte splits the rest: the procedure is the part before the split, the
// keyboard the part after it.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "build.h"
#include "commands.h"
#include "corutils.h"
#include "display.h"
#include "editor.h"
#include "getparam.h"
#include "globals.h"
#include "kelutils.h"
#include "prcmnd.h"
#include "proc.h"
#include "scrin.h"
#include "scrout.h"
#include "store_check.h"
#include "syshandler.h"
#include "tabs.h"
#include "terminal.h"
#include "termutils.h"
#include "uninstall.h"

namespace {

constexpr long RUNAWAY = 5000; // keys a procedure plays before the fuzzer interrupts it
constexpr long SLACK = 8;      // keys it may still play once interrupted

// The commands a run may use: none reads or writes files or starts a program.
constexpr const char *allowed[] = {
    "GOODBYE", "FIND",   "SCANSET",  "HYPHENS", "JUSTIFY",          "CLEAR",   "POSITION",
    "ADVANCE", "BEGIN",  "FUNCTION", "NAME",    "GENERATE DISPLAY", "MARGINS", "OBJECT",
    "CORE",    "ASK",    "KEY",      "FONT",    "EDITOR OPTION",    "TAB",     "EXPRESSION",
    "MERGE",   "WINDOW", "EMIT",     "SWITCH",  "RANDOM SEED",      "BYE",     "CHANGE",
    "DTAB",    "END",    "WSHIFT",   "AUTOWRAP", "IDENTIFY",
};
constexpr int PAUSE = 101; // the engine's three-second pause: no fuzzer waits for it

std::string keyboard;
size_t keypos;
long fromprocedure; // keys played from strings since the last keyboard key
long interrupted;   // fromprocedure when the interrupt was raised, -1 before

int keysource_fuzz() {
    if (keypos >= keyboard.size()) return -1;
    return static_cast<unsigned char>(keyboard[keypos++]);
}

[[noreturn]] void fail(const char *what, const std::string &detail) {
    fprintf(stderr, "keys_fuzz: %s%s\n", what, detail.c_str());
    abort();
}

// Every key: the store is sound; a runaway procedure is interrupted and must stop.
void watch(bool fromstring) {
    std::string bad = checkstore();
    if (!bad.empty()) fail("unsound store: ", bad);
    if (!fromstring) {
        fromprocedure = 0;
        interrupted = -1;
        return;
    }
    fromprocedure++;
    if (interrupted < 0 && fromprocedure >= RUNAWAY) {
        interrupted = fromprocedure;
        raise(SIGINT);
    } else if (interrupted >= 0 && fromprocedure > interrupted + SLACK) {
        fail("a procedure ran on after the interrupt", "");
    }
}

int guard(int row) {
    const char *name = commands[row].name;
    for (const char *a : allowed)
        if (strcmp(a, name) == 0) {
            if (strcmp(name, "ASK") == 0) return param[1] < 9 || param[1] > 11; // no file checks
            if (strcmp(name, "KEY") == 0) return param[2] != PAUSE;
            return 1;
        }
    return 0;
}

termprims quiet() {
    return termprims{[](int, int) {}, [] {},   [] {},  [](const char *, int) {},
                     [] {},           nullptr, nullptr};
}

// Once: the engine, and the signals the fuzzer uses (only the interrupt is recorded).
void setup() {
    termio = quiet();
    initcore();
    initnembo();
    setsig();
    for (int s : {SIGWINCH, SIGCONT, SIGTSTP, SIGPIPE, SIGTERM, SIGHUP})
        signal(s, SIG_DFL);
    cmdguard = guard;
    keysource = keysource_fuzz;
    keytaken = watch;
}

// Every input starts from the start-up state of the store, the keys and the settings.
void reset() {
    resetstore();
    fnreset();
    defkeys();
    for (int &code : intran)
        if (code == PAUSE) code = 0;
    for (auto &f : fn)
        f[0] = '\0';
    resetouttran();
    tabs = {};
    for (int col = 1; col < NTABS; col += 8)
        tabs[size_t(col)] = 1;
    lmargin = 1;
    rmargin = 72;
    overlap = 19;
    setgeometry(24, 80);
    termlost();
    visible = 1;
    transb = kbdeof = abandon = overflg = 0;
    mode = 1;
    del = 0;
    loopdepth = loopptr = 0;
    memset(vl_result, 0, sizeof vl_result);
    corenum = 1;
    cureditmask = editmask[0];
    fromprocedure = 0;
    interrupted = -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = (setup(), true);
    (void)ready;
    if (size < 1) return 0;
    reset();
    size_t split = 1 + (size - 1) * data[0] / 256;
    std::string procedure(reinterpret_cast<const char *>(data) + 1, split - 1);
    keyboard.assign(reinterpret_cast<const char *>(data) + split, size - split);
    keypos = 0;
    pushfn(procedure.c_str()); // read after the command key: a procedure starts in command mode
    pushfn("\x03");
    editor();
    takeinterrupt(); // an interrupt raised as the keyboard ended is not the next input's
    return 0;
}
