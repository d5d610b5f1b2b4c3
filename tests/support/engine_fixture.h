// Test fixture for the engine: captures every engine line and gives each test a
// temporary folder for its rule files.
#pragma once
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "corutils.h"
#include "input_base.h"
#include "kelutils.h"
#include "store_check.h"
#include "nembo.h"
#include "misc.h"
#include "attr_fns.h"
#include "syn_builtIn.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "terminals.h"

class EngineTest : public ::testing::Test {
  public:
    struct Line {
        int corefile;
        std::string text;
    };
    static inline std::vector<Line> lines;
    static void tap(int corefile, const char *text, int len) {
        lines.push_back({corefile, std::string(text, size_t(len))});
    }

  protected:
    std::filesystem::path dir;

    void SetUp() override {
        resetstore();
        lines.clear();
        v_tap = tap;
        v_full = 0;
        seed = 1; // the same draws in every test, whatever the clock gave at start-up
        file_operation = "";
        file_position[0] = 0;
        char tmpl[] = "/tmp/kelengXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        EXPECT_EQ(checkstore(), "");
        closeall();
        v_tap = nullptr;
        std::filesystem::remove_all(dir);
    }
    // No grammar loaded: no preselection, attributes, categories or syntax beyond the
    // built-in rules.
    static void cleargrammar() {
        clear_GP();
        clearattributes();
        clear_terminals();
        while (syntax_stack)
            dump_syntax();
        remove_built_in();
        add_built_in();
    }
    // Write a fixture file (bytes as given) and return its path.
    std::string write(const std::string &name, const std::string &bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The lines written to corefile cr (the engine log by default), without the place
    // lines ("  at <file> line <n>") that follow each message of a read unless asked.
    static std::vector<std::string> log(int cr = LOGCORE, bool places = false) {
        std::vector<std::string> out;
        for (const Line &l : lines)
            if (l.corefile == cr && (places || l.text.rfind("  at ", 0) != 0))
                out.push_back(l.text);
        return out;
    }
    // The texts of corefile cr's lines as the store holds them.
    static std::vector<std::string> corelines(int cr) {
        std::vector<std::string> out;
        for (LINE *l = core[cr].header->down; l != core[cr].header; l = l->down)
            out.push_back(std::string((const char *)textbase + l->index, size_t(l->length)));
        return out;
    }
    static int count(const std::string &text) {
        int n = 0;
        for (const Line &l : lines)
            n += l.text == text;
        return n;
    }
};
