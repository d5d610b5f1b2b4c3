// libFuzzer target over the rule-file tokenizer, the attribute reader, the compound
// parser, and the terminals, lexicon and syntax readers with the word choice. The first
// byte chooses the reader; the rest is the file or the rule text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include "attr_fns.h"
#include "attr_list.h"
#include "corutils.h"
#include "input_base.h"
#include "kelutils.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "misc.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "terminal.h"
#include "terminals.h"
#include "nembo.h"

static std::string rulefile() {
    static std::string path = "/tmp/kelfuzz." + std::to_string(getpid());
    return path;
}

static void tokenize(const char *path, int lfr) {
    openfile(path, lfr);
    while (v_peep() != T_EOF)
        v_next();
}

static void writefile(const char *text) {
    FILE *f = fopen(rulefile().c_str(), "wb");
    fputs(text, f);
    fclose(f);
}

// The attributes and categories the lexicon and syntax inputs name.
static void grammar() {
    if (total_types == 1) {
        writefile("GENDER (masc, fem) NUMBER (sing < any, plur < any) EMPTY ()");
        readattr(rulefile().c_str());
    }
    if (terminal_count == 0) {
        writefile("N V DET");
        read_terminals(rulefile().c_str());
    }
}

static void compound(const uint8_t *data, size_t size) {
    grammar();
    std::string text((const char *)data, size);
    delayptr = 0;
    const unsigned char *t = (const unsigned char *)text.c_str();
    text_to_comp_array(t, 1);
    comp_attr c = make_full_comp_attr();
    attr_list list = nullptr;
    add_attr_to_list(&list, c);
    text_to_comp_struct(t, 1);
    append_attr(&list, comp_attr_register);
    comp_attr_register = nullptr;
    testformatch(list, t);
    free(print_attr_list(list));
    purge_attr_list(&list);
}

// Walk a stored rule text unit by unit, choosing the last alternative of each group.
static void walk(const unsigned char *p) {
    while (p && *p) {
        if (*p == '(') {
            syn_skip_group(p);
            p = syn_alternative(p, 300);
        } else {
            p = syn_next_unit(p);
        }
    }
}

// Read the input as a lexicon, then choose words of every category from it.
static void lexicon() {
    initdict();
    readdict(rulefile().c_str());
    t_dict_lookup l = {};
    l.vf = -2;
    l.preferredchoice = (char *)"*a*";
    l.fields = (char *)"?|?|?|?|a*,b|";
    for (int c = 0; c < terminal_count; c++) {
        l.cls = terminal_table[c];
        getdictent(&l);
        for (recnode *rn = dictionary[c]; rn; rn = rn->previous) {
            exactword(rn->recordptr, dictionary[c]);
            match_lsp(rn->recordptr, rn->recordptr);
        }
    }
    clearlexicon();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int runs = 0;
    if (runs == 0) // progress notes are drawn nowhere
        termio = termprims{[](int, int) {}, [] {}, [] {}, [](const char *, int) {}, [] {}};
    if (runs++ % 2000 == 0 || v_full || avail > hiaddr / 2) { // keep the log from filling the arena
        resetstore();
        v_full = 0;
    }
    if (size == 0) return 0;
    int mode = data[0] % 6;
    if (mode == 2) {
        compound(data + 1, size - 1);
        return 0;
    }
    if (mode >= 3) grammar();
    FILE *f = fopen(rulefile().c_str(), "wb");
    if (f == nullptr) return 0;
    fwrite(data + 1, 1, size - 1, f);
    fclose(f);
    if (mode == 0) {
        file_operation = "test input";
        tokenize(rulefile().c_str(), data[0] & 4 ? 1 : 0);
        file_operation = "";
    } else if (mode == 3) {
        clear_terminals();
        read_terminals(rulefile().c_str());
        clear_terminals();
    } else if (mode == 4) {
        lexicon();
    } else if (mode == 5) {
        read_syntax(rulefile().c_str());
        for (syn_rule *r = syntax_stack; r; r = r->next)
            walk((const unsigned char *)getrule(r->name));
        dump_syntax();
    } else {
        clearattributes();
        readattr(rulefile().c_str());
        for (int t = 1; t < total_types; t++)
            for (int v = -1; v <= attr_table[t].entries; v++) {
                valid('<', t, v, 1);
                att_get_name(t, v);
            }
    }
    return 0;
}
