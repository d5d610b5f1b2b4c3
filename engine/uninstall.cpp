// The engine file kinds and their removal dependencies.
#include "uninstall.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "attr_fns.h"
#include "misc.h"
#include "morphology.h"
#include "syn_globals.h"
#include "editor_seam.h"
#include "pending.h"
#include "lex_read.h"
#include "lt_mem.h"
#include "syn_misc.h"
#include "terminals.h"
#include "syn_builtIn.h"
#include "stud_mor.h"
#include "stud_phon.h"
#include "stud_ind.h"
#include "semantic.h"

// One row per file kind; row i (1..13) stands for installed bit 1 << (i - 1).
const vfile_entry vfile_table[NVFILES] = {
    {"dummy", 0x0, nullptr, nullptr, ' '},
    {"AT", 0x1141, clearattributes, clearattributes, 'a'},
    {"US", 0x2, dump_syntax, dump_syntax, 'u'},
    {"SY", 0x6, dump_syntax, dump_syntax, 's'},
    {"MO", 0x8, clear_mrules, init_mrules, 'm'},
    {"TB", 0x10, clear_tables, nullptr, 'T'},
    {"TM", 0x160, clear_terminals, clear_terminals, 't'},
    {"LE", 0x1040, clearlexicon, nullptr, 'L'},
    {"IP", 0x80, clear_phon_tables, clear_phon_tables, 'p'},
    {"MR", 0x100, clear_mrdata, clear_mrdata, 'e'},
    {"TG", 0x200, clear_tag_tables, clear_tag_tables, 'g'},
    {"SM", 0x400, clear_sem_trans, nullptr, '@'},
    {"LX", 0x800, purge_lt_rules, initialize_lt_rules, 'x'},
    {"GP", 0x1000, clear_GP, clear_GP, '@'},
    {"ALL", 0x1fff, nullptr, nullptr, ' '},
};

int installed = 0;
char *nembofilename[NFILENAMES];

// Sends the name under the letter window, then records a copy in slot window - '@': '@' is slot 0
// and 'z' is slot 58, the last of NFILENAMES. The sent command is cut to fit cmd, while the
// recorded copy keeps the whole name. Letters outside the slots are sent but not recorded.
void putnembofile(const char *string, int window) {
    char cmd[VNAMELEN + 8];
    snprintf(cmd, sizeof cmd, "$mV%c%s", window, string ? string : "");
    dutransmit(cmd);
    int slot = window - '@';
    if (slot < 0 || slot >= NFILENAMES) return;
    free(nembofilename[slot]);
    nembofilename[slot] = v_strdup(string ? string : "");
}

void uninstall(int files) {
    // Masking with installed makes only installed kinds run their remover. A row's filebits carry
    // its dependents: AT's 0x1141 sets bits 0, 6, 8 and 12, so AT, LE, MR and GP are removed in
    // row order and their recorded names cleared.
    files &= installed;
    for (int row = 1; row <= 13; row++) {
        if (!(files & (1 << (row - 1)))) continue;
        if (vfile_table[row].uninstaller) vfile_table[row].uninstaller();
        putnembofile("", vfile_table[row].putvlett);
    }
    // The bits are cleared only after every remover has run.
    installed &= ~files;
    v_printf(LOGCORE, "uninstalled: %s", bits_to_text(files));
}

void uninstall_n(int seq_num) {
    // Row 14 removes every installed kind; row 0 has no bits and does nothing.
    if (seq_num >= 0 && seq_num < NVFILES) uninstall(vfile_table[seq_num].filebits);
}

const char *bits_to_text(int bits) {
    // Static buffer that the next call overwrites. A name that would not fit ends the text with
    // the names before it, and 0x41 gives "AT, LE".
    static char text[BITSTEXTLEN];
    int n = 0;
    text[0] = 0;
    for (int row = 1; row <= 13; row++) {
        if (!(bits & (1 << (row - 1)))) continue;
        int w = snprintf(text + n, size_t(BITSTEXTLEN - n), "%s%s", n ? ", " : "",
                         vfile_table[row].cmdletts);
        if (w < 0 || w >= BITSTEXTLEN - n) break;
        n += w;
    }
    if (n == 0) snprintf(text, BITSTEXTLEN, "none");
    return text;
}

// The filebits of the row named `name` (rows 1..14), or 0 after logging it.
static int kindbits(const char *name) {
    // Rows 1..14 are searched, so "ALL" gives 0x1fff while "dummy" matches nothing.
    for (int row = 1; row < NVFILES; row++)
        if (strcmp(vfile_table[row].cmdletts, name) == 0) return vfile_table[row].filebits;
    v_printf(LOGCORE, "%s not a file kind", name);
    return 0;
}

static bool asciiletter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Kind names separated by ',' (letters in either case, spaces ignored) to the union
// of their filebits; any other character refuses the whole text.
int text_to_bits(const char *text) {
    if (text == nullptr) return 0;
    // The whole text is checked first, so a bad character refuses it before any name is looked up.
    for (const unsigned char *s = (const unsigned char *)text; *s; s++)
        if (*s != ',' && *s != ' ' && !asciiletter(*s)) {
            diserr("improper character in parameter");
            return 0;
        }
    char name[VNAMELEN + 1];
    int n = 0, bits = 0;
    for (const unsigned char *s = (const unsigned char *)text;; s++) {
        if (*s == ',' || *s == 0) {
            name[n] = 0;
            if (n > 0) bits |= kindbits(name);
            n = 0;
            if (*s == 0) return bits;
        } else if (*s != ' ' && n < VNAMELEN) {
            // Only letters reach here, so a character at or above 'a' is lower case and is raised
            // by 32, and names longer than VNAMELEN are cut. "le, tm" gives 0x1040 | 0x160 =
            // 0x1160. An unknown name adds 0 while the others still count.
            name[n++] = char(*s >= 'a' ? *s - 32 : *s);
        }
    }
}

void initnembo() {
    reseed(0);
    init_morph_passes();
    // Initializers run in row order before add_built_in, and then every recorded file name is
    // reset to an empty text.
    for (int row = 1; row <= 13; row++)
        if (vfile_table[row].initializer) vfile_table[row].initializer();
    add_built_in();
    for (int i = 0; i < NFILENAMES; i++) {
        free(nembofilename[i]);
        nembofilename[i] = v_strdup("");
    }
}
