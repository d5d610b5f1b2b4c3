// A keyboard for tests: bytes queued here are what the key translation reads
// from the keyboard stream; after the last one the stream has ended.
#pragma once
#include <string>

#include "globals.h"
#include "scrin.h"

inline std::string keyfeed; // bytes still to come
inline size_t keyfeedpos = 0;

inline int keyfeedsource() {
    if (keyfeedpos >= keyfeed.size()) return -1;
    return static_cast<unsigned char>(keyfeed[keyfeedpos++]);
}

// Start from the default keys, an empty stack and a keyboard holding `bytes`.
inline void resetkeys(const std::string &bytes = "") {
    fnreset();
    defkeys();
    transb = 0;
    kbdeof = 0;
    overflg = 0;
    mode = 1;
    del = 0;
    type = 0;
    holdch = 0;
    for (auto &f : fn)
        f[0] = '\0';
    keyfeed = bytes;
    keyfeedpos = 0;
    keysource = keyfeedsource;
}
