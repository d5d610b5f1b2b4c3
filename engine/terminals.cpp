// The terminals file and the category table.
#include "terminals.h"
#include <cstdlib>
#include <cstring>
#include "input_base.h"
#include "lex_read.h"
#include "misc.h"

char *terminal_table[MAXTERMINALS];
int terminal_count = 0;

// The lexicon's lists are indexed by category, so they go with the categories.
void clear_terminals() {
    clearlexicon();
    for (int i = 0; i < terminal_count; i++) {
        free(terminal_table[i]);
        terminal_table[i] = nullptr;
    }
    terminal_count = 0;
}

// Is name (ending at len) the category n?
static int samename(int n, const char *name, size_t len) {
    const char *t = terminal_table[n];
    return strncmp(t, name, len) == 0 && t[len] == 0;
}

int lookup_terminal(const char *symbol) {
    if (symbol == nullptr) return -1;
    size_t len = strcspn(symbol, "|");
    for (int n = terminal_count - 1; n >= 0; n--)
        if (samename(n, symbol, len)) return n;
    return -1;
}

// One identifier of the file: a new category, or a repeated one.
static void addterminal(const char *name) {
    if (lookup_terminal(name) >= 0) {
        v_err("Repeated terminal", name, "");
        return;
    }
    if (terminal_count >= MAXTERMINALS) {
        v_err("Table full", name, "");
        return;
    }
    char *copy = v_strdup(name);
    if (copy == nullptr) return;
    terminal_table[terminal_count++] = copy;
}

void read_terminals(const char *file) {
    file_operation = "terminals input";
    v_stat = 0;
    if (!openfile(file, 0)) {
        closeall();
        file_operation = "";
        return;
    }
    for (int t = v_peep(); t != T_EOF; t = v_peep()) {
        if (t == T_IDENT)
            addterminal(identbuf);
        else
            v_err("Unexpected symbol", tok2str(t), "");
        v_next();
    }
    snprintf(read_what, SUMMARYLEN, "%d word categor%s", terminal_count,
             terminal_count == 1 ? "y" : "ies");
    file_operation = "";
}
