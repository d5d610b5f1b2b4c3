// libFuzzer target over the rule-file tokenizer, the attribute reader and the compound
// parser. The first byte chooses the reader; the rest is the file or the rule text.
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

static void compound(const uint8_t *data, size_t size) {
    if (total_types == 1) {
        FILE *f = fopen(rulefile().c_str(), "wb");
        fputs("GENDER (masc, fem) NUMBER (sing < any, plur < any) EMPTY ()", f);
        fclose(f);
        readattr(rulefile().c_str());
    }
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int runs = 0;
    if (runs++ % 2000 == 0 || v_full) {
        resetstore();
        v_full = 0;
    }
    if (size == 0) return 0;
    int mode = data[0] % 3;
    if (mode == 2) {
        compound(data + 1, size - 1);
        return 0;
    }
    FILE *f = fopen(rulefile().c_str(), "wb");
    if (f == nullptr) return 0;
    fwrite(data + 1, 1, size - 1, f);
    fclose(f);
    if (mode == 0) {
        file_operation = "test input";
        tokenize(rulefile().c_str(), data[0] & 4 ? 1 : 0);
        file_operation = "";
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
