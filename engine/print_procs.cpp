// Tree storage: STORE's writer of trees, leaf lists and lookups, RECOVER's reader
// that rebuilds them, and VTALK.
#include "print_procs.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "attr_fns.h"
#include "attr_list.h"
#include "editor_seam.h"
#include "indir_list.h"
#include "input_base.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "misc.h"
#include "syn_builtIn.h"
#include "trees.h"
#include "uninstall.h"

std::string signature;
int xmit = 0;
char *recoveredstrings[NSLOTS][SLOTLINES];
int nodetorecover = -1;
int nodecounter = 0;

using uchar = unsigned char;

constexpr int B_GP = 1 << 12; // the installed bit of the global preselection

int there_has_been_no_generation() {
    if (root) return 0;
    for (int i = 1; i < NROOTS; i++)
        if (rootPtrs[i]) return 0;
    return 1;
}

// ---- writing

int transmit() {
    int64_t room;
    unsigned char *text = store_freeend(&room);
    if (text == nullptr) {
        v_full = 1;
        return 0;
    }
    if (xmit == 1 && driver_running()) {
        size_t len = strnlen((const char *)text, size_t(room < VLINEMAX ? room : VLINEMAX));
        std::string line((const char *)text, len);
        line += '\n';
        return driver_send(line.data(), int(line.size()));
    }
    return v_line(store_current(), 0);
}

// Prepare one line at the free end of the arena (cut to the engine's line length) and
// transmit it.
static int put(const std::string &line) {
    store_tidy();
    int64_t room;
    unsigned char *text = store_freeend(&room);
    if (text == nullptr || room < 2) {
        v_full = 1;
        return 0;
    }
    size_t n = line.size();
    if (int64_t(n) > room - 1) n = size_t(room - 1);
    if (n > size_t(VLINEMAX)) n = VLINEMAX;
    memcpy(text, line.data(), n);
    text[n] = 0;
    return transmit();
}

// A lexicon record in readable form: every coded attribute of field 3 by its name (a
// bare type name for any value), every space as ", ", the separator after the last
// attribute dropped.
static std::string readable(const char *rec) {
    const char *f3 = getfieldptr(rec, 3);
    std::string out(rec, size_t(f3 - rec)), field;
    const uchar *p = (const uchar *)f3;
    int replaced = 0;
    while (*p && *p != '|') {
        if (*p == CODEMARK && p[1] && p[2]) {
            field += att_get_name(p[1], p[2] == ANYVALUE ? -1 : p[2]);
            replaced = 1;
            p += 3;
        } else {
            field += *p == ' ' ? std::string(", ") : std::string(1, char(*p));
            p++;
        }
    }
    if (replaced && field.size() > 2) field.resize(field.size() - 2);
    return out + field + (const char *)p;
}

// One node line of a tree or leaf list.
static int nodeline(const treenode *n, int style) {
    std::string line;
    if (style == 1) line = (signature.empty() ? std::string("N") : signature) + "|G|";
    if (style == 2)
        for (char c : signature)
            if (c == 'S') line += "  ";
    char *attrs = print_attr_list(n->attributes);
    line += std::string(n->name ? n->name : "") + "|" + (attrs ? attrs : "") + "|" +
            std::to_string(indirect_count(n->indirections)) + "|\"" +
            (n->morphed_word ? n->morphed_word : "") + "\"|";
    free(attrs);
    if (n->dictionary) line += "LEX_" + std::to_string(n->index);
    return put(line + "|");
}

// Pre-order from n along its siblings: each node, then its son's subtree.
static int walk(const treenode *n, int style) {
    size_t mark = signature.size();
    signature += 'S';
    int ok = 1;
    for (; n && ok; n = n->sibling) {
        ok = nodeline(n, style) && walk(n->son, style);
        signature += 'R';
    }
    signature.resize(mark);
    return ok;
}

// One tree under its number: the header line, then its nodes or its leaves.
static int storetree(const treenode *top, int number, int style) {
    if (top == nullptr) return 1;
    if (!put((style == 0 ? "$l " : "$t ") + std::to_string(number))) return 0;
    if (style == 0) {
        for (const treenode *leaf = top->right; leaf; leaf = leaf->right)
            if (!nodeline(leaf, style)) return 0;
        return 1;
    }
    signature.clear();
    if (!nodeline(top, style)) return 0;
    return walk(top->son, style);
}

// The line of lookup record k.
static std::string lookupline(int k) {
    const t_dict_lookup &l = dict_table[k];
    std::string head = "{LEX_" + std::to_string(k) + "} ";
    const char *cls = l.cls ? l.cls : "";
    if (l.dictionary) return head + readable(l.dictionary);
    if (l.error == 1) return head + "*terminal not found " + cls;
    if (l.error == 3) return head + "*no lexical entry found for " + cls;
    return head + "*unused";
}

void store(int style, int destination) {
    if (style < 0 || style > 2) return;
    xmit = destination == 1 ? 1 : 0;
    if (!put("$u")) return;
    int extra = 0;
    for (int i = 1; i < NROOTS; i++)
        extra |= rootPtrs[i] != nullptr;
    if (!extra && !(storetree(oldroot, OLDNUMBER, style) && storetree(root, 0, style))) return;
    for (int i = 1; extra && i < NROOTS; i++)
        if (!storetree(rootPtrs[i], i, style)) return;
    if (!put("$L")) return;
    for (int k = 0; k < d_table_count && k < MAXLOOKUPS; k++)
        if (!put(lookupline(k))) return;
    if (!put("%")) return;
    if (style == 1 && xmit == 1 && driver_running()) put("=");
}

void talk(int rootnumber) {
    if (!driver_running() || rootnumber < 0 || rootnumber >= NROOTS) return;
    const char *s = genSentences[rootnumber] ? genSentences[rootnumber] : "";
    std::string msg = std::string("START") + s + "END\n";
    driver_send(msg.data(), int(msg.size()));
}

// ---- reading

// The text of a token outside quotes: an identifier's, a keyword's word, else its byte.
static void addtoken(std::string &s, int t, int inquote) {
    if (!inquote && t == T_IDENT) {
        s += identbuf;
        return;
    }
    if (!inquote && t < ' ') // keyword codes lie below the printable bytes
        for (int i = 0; tokentable[i].tokenword[0]; i++)
            if (tokentable[i].token == t) {
                s += tokentable[i].tokenword;
                return;
            }
    s += char(t);
}

// Consume the rest of the line, its line end included.
static void skipline() {
    int t;
    while ((t = v_peep()) != T_NEWLINE && t != T_EOF)
        v_next();
    if (t == T_NEWLINE) v_next();
}

// The tokens of the rest of the line appended to s without white space (kept inside
// quotes); 0 when they would not fit a collected line (the line is consumed anyway).
static int linetokens(std::string &s) {
    int inquote = 0, fits = 1, t;
    while ((t = v_peep()) != T_NEWLINE && t != T_EOF) {
        if (fits) addtoken(s, t, inquote);
        if (t == T_QUOTE) inquote = !inquote;
        if (s.size() > size_t(TREELINELEN - 1)) fits = 0;
        v_next();
    }
    if (t == T_NEWLINE) v_next();
    return fits;
}

// Free the lines of a slot (they are kept from its first line on, without gaps).
static void freeslot(char **slot) {
    for (int i = 0; i < SLOTLINES && slot[i]; i++) {
        free(slot[i]);
        slot[i] = nullptr;
    }
}

static void freelines() {
    for (auto &slot : recoveredstrings)
        freeslot(slot);
}

// The rest of a "$t" or "$l" line: the slot of the tree number it ends with; -1 (and
// an error) when the number is missing, negative or not a tree's.
static int readslot() {
    std::string text, last;
    int minus = 0, negative = 0, t;
    while ((t = v_peep()) != T_NEWLINE && t != T_EOF) {
        if (t == T_IDENT) {
            last = identbuf;
            negative = minus;
        }
        minus = t == '-';
        if (text.size() < 40) addtoken(text, t, 0);
        v_next();
    }
    if (t == T_NEWLINE) v_next();
    int n = -1;
    if (!last.empty() && !negative && last.find_first_not_of("0123456789") == std::string::npos)
        n = satatoi(last.c_str());
    if (n >= 0 && n < NROOTS) return n;
    if (n == OLDNUMBER) return OLDSLOT;
    v_err("Tree number out of range:", text.c_str(), "");
    return -1;
}

// Start collecting the lines of a tree; a slot named again loses its earlier lines.
static void startslot() {
    nodetorecover = readslot();
    nodecounter = 0;
    if (nodetorecover >= 0) freeslot(recoveredstrings[nodetorecover]);
}

// One line of a tree ("TREE") or leaf list ("LIST") into the slot being read.
static void collect(int kind) {
    std::string line = kind == 't' ? "TREE|" : "LIST|";
    if (!linetokens(line)) {
        v_err("Tree line too long", "", "");
        return;
    }
    if (nodetorecover < 0) return;
    if (nodecounter >= SLOTLINES) {
        if (nodecounter++ == SLOTLINES) v_err("Too many lines for one tree", "", "");
        return;
    }
    recoveredstrings[nodetorecover][nodecounter++] = v_strdup(line.c_str());
}

// The attribute list of a lexicon record's field 3: each compound by its names.
static attr_list recordattrs(const char *rec) {
    attr_list list = nullptr;
    const uchar *p = (const uchar *)getfieldptr(rec, 3);
    while (*p && *p != '|') {
        std::string text;
        for (; *p && *p != '|' && *p != ' '; p++)
            if (*p == CODEMARK && p[1] && p[2]) {
                text += att_get_name(p[1], p[2] == ANYVALUE ? -1 : p[2]);
                p += 2;
            } else if (*p == '.') {
                text += '.';
            }
        if (*p == ' ') p++;
        if (text.empty()) continue;
        text_to_comp_struct((const uchar *)text.c_str(), 0);
        comp_attr c = comp_attr_register;
        comp_attr_register = nullptr;
        if (c) add_attr_to_list(&list, c);
    }
    return list;
}

// Lookup record k gets the entry just read back.
static void fileentry(int k) {
    t_dict_lookup &l = dict_table[k];
    const char *rec = restoredlexarray[lastrestored - 1]->recordptr;
    l.dictionary = const_cast<char *>(rec);
    const char *f2 = getfieldptr(rec, 2);
    l.cls = strndup(f2, strcspn(f2, "|"));
    l.attributes = recordattrs(rec);
    l.pointed_at = 1;
    l.error = 0;
}

// A lookup written without an entry: "*terminal not found", "*no lexical entry
// found for" (both with the category), or "*unused".
static void noentry(int k) {
    std::vector<std::string> words;
    int t;
    while ((t = v_peep()) != T_NEWLINE && t != T_EOF) {
        if (t == T_IDENT && words.size() < 8) words.push_back(identbuf);
        v_next();
    }
    if (t == T_NEWLINE) v_next();
    if (words.size() < 2) return;
    int error = words[0] == "terminal" ? 1 : words[0] == "no" ? 3 : 0;
    if (error == 0) return;
    dict_table[k].error = error;
    dict_table[k].cls = v_strdup(words.back().c_str());
}

// One line of the lookup section: the record of the next LEX number.
static void lexline(int k) {
    if (k >= MAXLOOKUPS) {
        if (k == MAXLOOKUPS) v_err("Too many lookup records", "", "");
        skipline();
        return;
    }
    if (v_peep() == '*')
        noentry(k);
    else if (readentry(0))
        fileentry(k);
    if (d_table_count < k + 1) d_table_count = k + 1;
}

// Read the sections of the open file into the slots and lookup records; 0 after a
// malformed section start.
static int readsections() {
    int kind = 0, lexcount = 0;
    nodetorecover = -1;
    nodecounter = 0;
    for (int t = v_peep(); t != T_EOF && t != T_PERCENT; t = v_peep()) {
        if (t == T_NEWLINE) {
            v_next();
        } else if (t == '$') {
            v_next();
            if (v_peep() != T_IDENT) {
                v_err(RECOVERCAUSE, "Invalid identifier encountered.", "");
                return 0;
            }
            std::string id = identbuf;
            v_next();
            if (id == "t" || id == "l" || id == "L" || id == "u") kind = id == "u" ? 0 : id[0];
            if (kind == 't' || kind == 'l')
                startslot();
            else
                skipline();
        } else if (kind == 'L') {
            lexline(lexcount);
            if (lexcount <= MAXLOOKUPS) lexcount++;
        } else if (kind == 't' || kind == 'l') {
            collect(kind);
        } else {
            skipline();
        }
    }
    return 1;
}

// ---- rebuilding

// The fields of a collected line, split at the bars outside double quotes.
static std::vector<std::string> fields(const char *line) {
    std::vector<std::string> f(1);
    int inquote = 0;
    for (const char *p = line; *p; p++) {
        if (*p == '"') inquote = !inquote;
        if (*p == '|' && !inquote)
            f.emplace_back();
        else
            f.back() += *p;
    }
    return f;
}

// An attribute list from its text: compounds separated by ','.
static attr_list parseattrs(const std::string &text) {
    attr_list list = nullptr;
    const uchar *p = (const uchar *)text.c_str();
    while (*p) {
        const uchar *q = text_to_comp_struct(p, 0);
        comp_attr c = comp_attr_register;
        comp_attr_register = nullptr;
        if (c) add_attr_to_list(&list, c);
        p = q > p ? q : p;
        while (*p && *p != ',')
            p++;
        if (*p == ',') p++;
    }
    return list;
}

// The lookup number of a last field: -1 for none, -2 when it names no record read back.
static int lexnumber(const std::string &f) {
    if (f.empty()) return -1;
    std::string digits = f.size() > 4 && f.compare(0, 4, "LEX_") == 0 ? f.substr(4) : "";
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -2;
    int n = satatoi(digits.c_str());
    return n < d_table_count ? n : -2;
}

// The node a path leads to from top, following all its letters but the last; null
// when it leaves the tree (the first step must go to the top's son).
static treenode *follow(treenode *top, const std::string &path) {
    if (path.empty() || path[0] != 'S' || path.find_first_not_of("SR") != std::string::npos)
        return nullptr;
    treenode *n = top;
    for (size_t i = 0; n && i + 1 < path.size(); i++)
        n = path[i] == 'S' ? n->son : n->sibling;
    return n;
}

struct slotstate {
    treenode *top;  // the slot's root
    treenode *last; // the last node of its leaf list
};

// The top of a slot, made with its first line.
static treenode *slottop(int slot) {
    if (slot == 0) return makenode("ROOT");
    if (slot == OLDSLOT) return makenode("OLDROOT");
    return makenode(tree_roots[slot].name);
}

// Place a new node named name by a tree line's path; null (after an error) when the
// path leads to no free place.
static treenode *placetree(slotstate &s, const std::string &path, const std::string &name) {
    if (path == "N") { // the top keeps the name it was stored with
        char *copy = v_strdup(name.c_str());
        if (copy) {
            free(s.top->name);
            s.top->name = copy;
        }
        return s.top;
    }
    treenode *at = follow(s.top, path);
    treenode **place = at == nullptr ? nullptr : path.back() == 'S' ? &at->son : &at->sibling;
    if (place == nullptr || *place != nullptr) {
        v_err("Path leads to a missing node:", path.c_str(), "");
        return nullptr;
    }
    return *place = makenode(name.c_str());
}

// Place a new node of a leaf list after the last one (the top's last child at first).
static treenode *placeleaf(slotstate &s, const std::string &name) {
    treenode **place = &s.top->son;
    if (s.last) place = &s.last->sibling;
    while (*place)
        place = &(*place)->sibling;
    return s.last = *place = makenode(name.c_str());
}

// Rebuild one collected line into its slot's tree.
static void rebuildline(slotstate &s, const char *line) {
    std::vector<std::string> f = fields(line);
    int tree = f[0] == "TREE", at = tree ? 3 : 1; // the name's field
    if (int(f.size()) < at + 5 || f[at].empty()) {
        v_err("Missing fields in tree line", line, "");
        return;
    }
    int lex = lexnumber(f[at + 4]);
    if (lex == -2) {
        v_err("Lookup number out of range:", f[at + 4].c_str(), "");
        return;
    }
    treenode *n = tree ? placetree(s, f[1], f[at]) : placeleaf(s, f[at]);
    if (n == nullptr) return;
    purge_attr_list(&n->attributes);
    n->attributes = parseattrs(f[at + 1]);
    std::string word = f[at + 3];
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        word = word.substr(1, word.size() - 2);
    free(n->morphed_word);
    n->morphed_word = v_strdup(word.c_str());
    n->dictionary = lex >= 0 ? &dict_table[lex] : nullptr;
    n->index = lex >= 0 ? lex : 0;
}

// The trees of every slot that received lines, threaded, with their sentences.
static void rebuild() {
    for (int slot = 0; slot < NSLOTS; slot++) {
        if (recoveredstrings[slot][0] == nullptr) continue;
        slotstate s = {slottop(slot), nullptr};
        if (s.top == nullptr) continue;
        bcopy_str(file_position, slot == OLDSLOT ? "999999" : std::to_string(slot).c_str(),
                  FPOSLEN);
        for (int i = 0; i < SLOTLINES && recoveredstrings[slot][i]; i++)
            rebuildline(s, recoveredstrings[slot][i]);
        thread(s.top);
        if (slot == OLDSLOT) {
            oldroot = s.top;
            continue;
        }
        (slot == 0 ? root : rootPtrs[slot]) = s.top;
        assemble(s.top, slot == 0 ? "Transformed Sentence" : tree_roots[slot].message);
        postmorph();
        genSentences[slot] = v_strdup(sentbuf2);
    }
    file_position[0] = 0;
}

// A stored-tree file that can be read: a regular file open for reading.
static int readable_file(const char *name) {
    struct stat st;
    return stat(name, &st) == 0 && S_ISREG(st.st_mode) && access(name, R_OK) == 0;
}

void restorenode(const char *filename) {
    if (filename == nullptr || filename[0] == 0) {
        v_printf(LOGCORE, "%s filename not specified.", RECOVERCAUSE);
        return;
    }
    if (!readable_file(filename)) {
        v_printf(LOGCORE, "%s filename [%s] does not exist or insufficient access", RECOVERCAUSE,
                 filename);
        return;
    }
    if (installed & B_GP) uninstall(B_GP); // its lookup records go with all the others
    clear_SE_PRE(1);
    freelines();
    file_operation = "stored tree input";
    file_position[0] = 0;
    v_stat = 0;
    identsplit = 1; // paths and names longer than an identifier are read whole
    int ok = openfile(filename, 1) && readsections();
    closeall();
    identsplit = 0;
    if (ok) rebuild();
    file_operation = "";
    file_position[0] = 0;
}
