// Reading the lines of a corefile back, for tests.
#pragma once
#include <string>
#include <vector>
#include "corutils.h"

// The bytes of one line.
inline std::string linetext(const LINE *l) {
    return std::string(reinterpret_cast<const char *>(textbase + l->index), size_t(l->length));
}

// The texts of corefile n's lines, in order.
inline std::vector<std::string> textof(int n) {
    std::vector<std::string> v;
    for (LINE *l = core[n].header->down; l != core[n].header; l = l->down)
        v.push_back(linetext(l));
    return v;
}

// Line n of the current corefile (0: the list head).
inline LINE *lineat(int n) {
    LINE *l = cc().header;
    for (int k = 0; k < n; k++)
        l = l->down;
    return l;
}
