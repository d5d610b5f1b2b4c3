// Reading the lines of a corefile back, for tests.
#pragma once
#include <string>
#include <vector>
#include "corutils.h"
#include "linutils.h"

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

// The texts of the current corefile's lines, in order.
inline std::vector<std::string> curlines() { return textof(corenum); }

// Make line n (from 1) of the current corefile current, with the cursor at col.
inline void go(int n, int col) {
    cc().lnptr = lineat(n);
    cc().curcol = col;
}

// Fill the current corefile (holding one empty line) with lines; the cursor goes to
// line 1, column 1. An empty string stays an empty line.
inline void settext(const std::vector<std::string> &v) {
    for (size_t k = 0; k < v.size(); k++) {
        if (k > 0) allocln(K_EMPTY, 0);
        for (char c : v[k])
            cadd(static_cast<unsigned char>(c));
    }
    go(1, 1);
}
