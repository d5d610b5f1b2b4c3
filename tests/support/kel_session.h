// The editor in a pseudo-terminal, as the end-to-end tests start it: in a temporary
// folder, with typed keys, and with a procedure file played by `kel -p`.
//
//     TempDir dir;
//     dir.write("in.txt", "text\n");
//     KelProc k(dir, "fein.txt\nsaout.txt\ngo\n");  // written as "proc" and played
//     EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
//     EXPECT_EQ(dir.read("out.txt"), "text\n");
//
// In a procedure file a line feed is the return key and "~" switches the brace
// notation on and off: "~{C}~" is the command key, "~{[}~" the first prefix.
#pragma once

#include "pty_screen.h"

#include <string>
#include <utility>
#include <vector>

// kel started in dir with the given arguments.
struct Kel {
    PtyScreen pty;
    Kel(const TempDir &dir, std::vector<std::string> args, uid_t uid = 0)
        : pty({.args = std::move(args), .cwd = dir.path(), .rows = 24, .cols = 80, .uid = uid}) {}
    // The first screen is drawn and the program waits for a key.
    bool ready() { return pty.waitFor("Expecting") && pty.settle(); }
    // Keys typed, then wait for the program to go quiet.
    bool keys(const std::string &k) {
        pty.type(k);
        return pty.settle();
    }
    // Leave with GOODBYE, answering return to each of `unsaved` warnings.
    ExitStatus leave(int unsaved = 0) {
        keys(ctrl('c') + "go\r");
        for (int i = 0; i < unsaved; i++)
            pty.type("\r");
        return pty.finish();
    }
    // The arguments playing `proc`, written into dir as the procedure file "proc".
    static std::vector<std::string> procargs(const TempDir &dir, const std::string &proc) {
        dir.write("proc", proc);
        return {"-p", "proc"};
    }
};

// kel playing a procedure from its start; ready() or finish() waits for it.
struct KelProc : Kel {
    KelProc(const TempDir &dir, const std::string &proc) : Kel(dir, procargs(dir, proc)) {}
};
