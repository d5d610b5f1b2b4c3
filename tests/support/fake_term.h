// A fake terminal for the renderer: a grid of cells drawn through `termio`, with
// a log of every primitive call. Installing it also resets the geometry to 80x24.
#pragma once
#include <string>
#include <vector>

#include "display.h"
#include "scrout.h"
#include "terminal.h"
#include "termutils.h"
#include "unit_env.h"

struct FakeTerm {
    static constexpr int ROWS = 320, COLS = 420; // room for the largest geometry
    static inline std::vector<std::string> grid;
    static inline int row, col;
    static inline int bells, flushes, clreols, clears, offscreen;
    static inline std::string log; // one entry per primitive call

    static void move(int r, int c) {
        if (r < 0 || r >= lines() || c < 0 || c >= swidth + 2) offscreen++;
        row = r;
        col = c;
        log += "M" + std::to_string(r) + "," + std::to_string(c) + ";";
    }
    static void clreol() {
        clreols++;
        if (row >= 0 && row < ROWS)
            for (int c = col; c < COLS; c++)
                grid[row][c] = ' ';
        log += "E;";
    }
    static void clear() {
        clears++;
        grid.assign(ROWS, std::string(COLS, ' '));
        row = col = 0;
        log += "X;";
    }
    static void put(const char *s, int n) {
        log += "W" + std::string(s, n) + ";";
        for (int i = 0; i < n; i++) {
            if (s[i] == '\a') {
                bells++;
                continue;
            }
            if (row < 0 || row >= lines() || col < 0 || col >= swidth + 2)
                offscreen++;
            else
                grid[row][col] = s[i];
            col++;
        }
    }
    static void flush() { flushes++; }
    static int lines() { return cmdline + 1; }

    // Installs the fake with an empty screen, an 80x24 geometry and a fresh renderer.
    static void install(int nlines = 24, int ncols = 80) {
        termio = termprims{move, clreol, clear, put, flush, nullptr, nullptr, nullptr, nullptr};
        overlap = 19;
        setgeometry(nlines, ncols);
        grid.assign(ROWS, std::string(COLS, ' '));
        row = col = 0;
        bells = flushes = clreols = clears = offscreen = 0;
        log.clear();
        visible = 1;
        cmdlen = 0;
        textline = textcol = 0;
        termlost();
    }
    static void restore() { termio = nullprims(); }
    // The cells of a row from col, n wide.
    static std::string at(int r, int c, int n) { return grid[r].substr(c, n); }
    static void fillrow(int r, char ch) { grid[r].assign(COLS, ch); }
};
