// A corefile built by hand for the window and cursor tests, and a recorder of
// what the text window draws.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corutils.h"
#include "build.h"
#include "cursors.h"
#include "display.h"
#include "globals.h"
#include "linutils.h"
#include "scrout.h"
#include "utilptr.h"
#include "getparam.h"

struct Row {
    int kind;
    std::string text;
};

class WindowTest : public ::testing::Test {
  protected:
    inline static std::vector<std::string> sent; // drawing, one entry per command
    dispout saved{};
    bool store = false; // the text store's primitives are present

    void SetUp() override {
        core[1] = COREFILE{};
        initcore();
        store = core[1].header != nullptr && core[1].lncount == 1;
        corenum = 1;
        swidth = 78, depth = 20, windowtop = 2, windowend = 21;
        pshift = 0, rightcol = 78, overlap = 19, shiftc = 59;
        redisplay = 0, hardscrl = 0, visible = 1;
        mode = 1, crinsert = 1, lmargin = 1, cureditmask = 1;
        std::memset(param, 0, sizeof param);
        saved = displayout;
        displayout = {command, text, cursor, echo, string};
        sent.clear();
    }

    void TearDown() override {
        displayout = saved;
        for (const std::string &s : sent) // rows outside the window are never drawn
            if (s.rfind("$TF", 0) == 0 || s.rfind("$TL", 0) == 0) {
                int row = std::atoi(s.c_str() + 3);
                EXPECT_GE(row, windowtop) << s;
                EXPECT_LE(row, windowend) << s;
            }
    }

    // Makes corefile 1 hold exactly these lines, text placed at the top of the
    // arena and on the physical chain; cursor and window on line 1.
    void lines(const std::vector<Row> &rows) {
        avail = 0;
        firstphys.nextphys = nullptr;
        lastphys = &firstphys;
        COREFILE &c = core[1];
        c = COREFILE{};
        c.header = newline(K_EMPTY, "");
        c.header->up = c.header->down = c.header;
        for (const Row &r : rows) {
            LINE *l = newline(r.kind, r.text);
            l->up = c.header->up;
            l->down = c.header;
            c.header->up->down = l;
            c.header->up = l;
            c.lncount++;
            c.charcount += l->length;
        }
        c.lnptr = c.disln = c.header->down;
        c.curcol = c.curline = c.curflag = 1;
        int keep = corenum;
        corenum = 1;
        markreset(); // the lines are new: no line number is known yet
        corenum = keep;
    }

    // n text lines "line 1", "line 2", ...
    void numbered(int n) {
        std::vector<Row> rows;
        for (int i = 1; i <= n; i++)
            rows.push_back({K_TEXT, "line " + std::to_string(i)});
        lines(rows);
    }

    static LINE *newline(int kind, const std::string &text) {
        LINE *l = new LINE{};
        l->object = kind;
        l->length = int(text.size());
        l->index = avail;
        if (kind == K_EMPTY) return l;
        std::memcpy(textbase + avail, text.data(), text.size());
        avail += int64_t(text.size());
        lastphys->nextphys = l;
        lastphys = l;
        return l;
    }

    // Line n of corefile 1, from 1.
    static LINE *line(int n) {
        LINE *l = core[1].header;
        while (n-- > 0)
            l = l->down;
        return l;
    }

    // Number of the line l in corefile 1 (0 for the header).
    static int number(LINE *l) {
        int n = 0;
        for (LINE *x = core[1].header; x != l; x = x->down)
            n++;
        return n;
    }

    static void command(const char *cmd) { sent.push_back(cmd); }
    static void text(long index, int count, int row) {
        sent.push_back("$TL" + std::to_string(row) + "," +
                       std::string(reinterpret_cast<char *>(textbase) + index, count));
    }
    static void cursor(int column, int row) {
        sent.push_back("$p" + std::to_string(row) + "," + std::to_string(column));
    }
    static void echo(int letter) { sent.push_back(std::string("$c") + char(letter)); }
    static void string(const char *s, int field) {
        sent.push_back(std::string("$m") + char(field) + s);
    }
};

// Skips a test whose path runs through the text store's line primitives.
#define NEED_STORE()                                                                               \
    if (!store) GTEST_SKIP() << "needs the text store's line primitives"
