// Terminal primitives that draw nothing, for benchmarks that run the editor's code
// without a screen.
#pragma once
#include "terminal.h"

inline termprims quietprims() {
    termprims t{};
    t.move = [](int, int) {};
    t.clreol = [] {};
    t.clear = [] {};
    t.put = [](const char *, int) {};
    t.flush = [] {};
    return t; // no short moves, scrolls or saved cursor: the renderer moves absolutely
}
