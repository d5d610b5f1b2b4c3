// Records and templates: the template language, the drawing of a record as a form,
// the typing rules of the fields and the record rub-out and recovery keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <algorithm>
#include <string>
#include <vector>

#include "build.h"
#include "core_lines.h"
#include "corutils.h"
#include "display.h"
#include "editor.h"
#include "getparam.h"
#include "keyfeed.h"
#include "globals.h"
#include "kelutils.h"
#include "ops.h"
#include "proc.h"
#include "scrout.h"
#include "templates.h"
#include "terminal.h"
#include "unit_env.h"

namespace {

// Each test runs with a 78-column, 20-row window on rows 2 to 21 and corefile 1 in view 2. Every
// display call is captured as a tagged string in sent instead of reaching a terminal. TearDown
// puts back the display table, terminal primitives, template and view, so later tests see the
// defaults.
class Templates : public ::testing::Test {
  protected:
    // This is static because the display hooks below are plain functions stored in displayout and
    // cannot reach an instance. Entries read "$p<row>,<col>" for a cursor move, "$c<letter>" for
    // an echoed byte, "$TL<row>,<text>" for a text line and "$m<field><string>". Any other entry
    // is a raw command string, such as "$TR3,2,5,ab".
    inline static std::vector<std::string> sent; // display commands, in order
    // Counts the bell bytes written through termio.put. It is static so the captureless lambda in
    // SetUp can add to it.
    inline static int bells = 0;
    // Holds the real display table, which TearDown puts back.
    dispout saved{};

    void SetUp() override {
        resetstore();
        corenum = 1;
        swidth = 78, depth = 20, windowtop = 2, windowend = 21;
        mode = 1, visible = 1, redisplay = 0;
        settempl(nullptr);
        core[1].viewtype = 2;
        // The edit mask follows the view type: editmask[2] here, and editmask[0] again in
        // TearDown.
        cureditmask = editmask[2];
        // The table is saved before the hooks replace it.
        saved = displayout;
        displayout = {command, text, cursor, echo, string};
        termio = nullprims();
        // Only bell bytes are kept; all other terminal output is dropped.
        termio.put = [](const char *s, int n) { bells += int(std::count(s, s + n, '\a')); };
        sent.clear();
        bells = 0;
        // An empty delete buffer (all spaces, pointer 0) keeps rub-out recovery in one test from
        // picking up bytes left by another.
        delptr = 0;
        delbuf.fill(' ');
    }
    void TearDown() override {
        displayout = saved;
        termio = nullprims();
        settempl(nullptr);
        core[1].viewtype = 0;
        cureditmask = editmask[0];
        mode = 1;
    }

    // The record template (null: none), laid out without drawing.
    static int settempl(const char *t) {
        // tempbufptr owns a strdup copy, and the old copy is freed first, so repeated calls do not
        // pile up copies.
        free(tempbufptr);
        tempbufptr = nullptr;
        if (t) {
            // TEMPLEND is appended as the end marker the layout reads up to, so callers can pass
            // plain text.
            std::string s = std::string(t) + char(TEMPLEND);
            tempbufptr = strdup(s.c_str());
        }
        // Returns the layout's error code: 0 when the whole text was read, 1 when it stopped at a
        // bad character (see the first test).
        return writetemplate(0);
    }
    // The current corefile holds the one record `text`, cursor at col.
    static void record(const std::string &text, int col = 1) {
        fresh({text});
        // Marking the line K_RECORD makes the record routines read it as fields separated by '|'.
        // curcol counts from 1, so col 1 is the first byte.
        cc().lnptr->object = K_RECORD;
        cc().curcol = col;
    }
    // The current corefile, in view 2, holds just these lines.
    static void fresh(const std::vector<std::string> &lines) {
        // resetstore clears all corefiles, so the current corefile and its view type must be set
        // again before the text is stored.
        resetstore();
        corenum = 1;
        core[1].viewtype = 2;
        settext(lines);
    }
    static std::string rec() { return linetext(cc().lnptr); }

    static void command(const char *cmd) { sent.push_back(cmd); }
    static void text(long index, int count, int row) {
        sent.push_back("$TL" + std::to_string(row) + "," +
                       std::string(reinterpret_cast<char *>(textbase) + index, size_t(count)));
    }
    static void cursor(int column, int row) {
        sent.push_back("$p" + std::to_string(row) + "," + std::to_string(column));
    }
    static void echo(int letter) { sent.push_back(std::string("$c") + char(letter)); }
    static void string(const char *s, int field) {
        sent.push_back(std::string("$m") + char(field) + s);
    }
    // rfind(prefix, 0) == 0 is a starts-with test; for example, "$TR" counts each drawn field.
    static int count(const std::string &prefix) {
        int n = 0;
        for (const std::string &s : sent)
            n += s.rfind(prefix, 0) == 0;
        return n;
    }
};

// Holds the expected layout of field n: screen row and column, maximum length and type letter.
struct Field {
    int n, row, col, len;
    char type;
};

TEST_F(Templates, TheTemplateLanguagePlacesFieldsAndStopsAtErrors) {
    struct Case {
        const char *what;
        const char *templ;
        int err, fields;
        std::vector<Field> want;
    };
    const Case cases[] = {
        {"the example form",
         "{r1,c1}Name: {#1/20}\rAge: {#2/3/j}",
         0,
         2,
         {{1, 3, 8, 20, 'c'}, {2, 4, 7, 3, 'j'}}},
        {"length without type, type without length",
         "#5/7{c9}#6//b",
         0,
         6,
         {{5, 3, 2, 7, 'c'}, {6, 3, 10, 5, 'b'}}},
        {"field 0 is ignored", "#0", 0, 0, {{1, 3, 2, 5, 'c'}}},
        {"field 101 is ignored", "#101/9", 0, 0, {{100, 19, 26, 5, 'c'}}},
        {"an overflowing number is ignored", "#99999999999/9", 0, 0, {}},
        {"an overflowing length saturates",
         "#1/99999999999/c",
         0,
         1,
         {{1, 3, 2, MAXFIELDLEN, 'c'}}},
        {"} outside a group stops; earlier fields stay", "{#1}ab}{#2}", 1, 1, {{1, 3, 2, 5, 'c'}}},
        {"a stray letter in a group stops", "#2{x}#3", 1, 2, {{2, 3, 2, 5, 'c'}}},
        {"row and column stay on the screen", "{r999,c999}#1", 0, 1, {{1, 21, 79, 5, 'c'}}},
        {"row 0 and column 0 are the first", "{r0,c0}#1", 0, 1, {{1, 3, 2, 5, 'c'}}},
        {"an unclosed group ends with the text", "{#3", 0, 3, {{3, 3, 2, 5, 'c'}}},
        {"line ends stop at the last row",
         "\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r#1",
         0,
         1,
         {{1, 21, 2, 5, 'c'}}},
        {"text stops at the last column",
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx#1",
         0,
         1,
         {{1, 3, 79, 5, 'c'}}},
    };
    // Each case lays out a fresh template, which overwrites the previous case's tables. In the
    // first case "{r1,c1}" puts text at row 3, column 2; "Name: " takes six columns, so field 1
    // starts at column 8. An omitted length is 5 and an omitted type is 'c'. numfields is the
    // highest field number, for example 6 for "#5 ... #6".
    for (const Case &c : cases) {
        EXPECT_EQ(settempl(c.templ), c.err) << c.what;
        EXPECT_EQ(numfields, c.fields) << c.what;
        for (const Field &f : c.want) {
            EXPECT_EQ(frow[f.n], f.row) << c.what;
            EXPECT_EQ(fcol[f.n], f.col) << c.what;
            EXPECT_EQ(maxfieldlen[f.n], f.len) << c.what;
            EXPECT_EQ(ftype[f.n], f.type) << c.what;
        }
    }
}

TEST_F(Templates, WithoutATemplateTenFieldsAreLaidOutSixToARow) {
    EXPECT_EQ(settempl(nullptr), 0);
    EXPECT_EQ(numfields, 10);
    // With no template, fields step 8 columns apart from column 2, so field 6 sits at 2 + 5*8 = 42
    // and field 7 opens the second row at row 4, column 2. makerec then builds an empty record of
    // ten bars.
    EXPECT_EQ(frow[7], 4);
    EXPECT_EQ(fcol[7], 2);
    EXPECT_EQ(fcol[6], 42);
    fresh({""});
    makerec();
    EXPECT_EQ(rec(), "||||||||||");
    EXPECT_EQ(cc().lnptr->object, K_RECORD);
}

TEST_F(Templates, DrawingPlacesTheTextCursorAndWritesTheFixedText) {
    settempl("A{r2,c3}Hi{#1/2}\rZ");
    sent.clear();
    // writetemplate(1) draws the layout: fixed bytes are echoed with cursor moves between them,
    // "\r" goes to column 2 of the next row, and field places are skipped. So "Hi" at columns 4
    // and 5 leaves field 1 at column 6.
    writetemplate(1);
    EXPECT_EQ(sent, (std::vector<std::string>{"$p3,2", "$cA", "$p4,3", "$p4,4", "$cH", "$ci",
                                              "$p5,2", "$cZ"}));
    EXPECT_EQ(fcol[1], 6);
}

TEST_F(Templates, ARecordIsDrawnFieldByFieldUpToTheHundredth) {
    struct Case {
        int fields, drawn;
    } cases[] = {{0, 10}, {3, 10}, {100, 100}, {101, 100}, {500, 100}};
    // A record is drawn as one "$TR" per field. Fewer than ten fields still draw the ten laid-out
    // fields, and above 100 only the first 100 are drawn.
    for (const Case &c : cases) {
        std::string r;
        for (int i = 0; i < c.fields; i++)
            r += std::to_string(i % 10) + "|";
        record(r);
        sent.clear();
        // disrec runs with a full redraw pending and must clear it to RD_NONE.
        redisplay = RD_ALL;
        disrec();
        EXPECT_EQ(count("$TR"), c.drawn) << c.fields;
        EXPECT_EQ(redisplay, RD_NONE);
    }
    record("ab|cdefgh|");
    sent.clear();
    redisplay = RD_ALL;
    disrec();
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[0], "$TL2");
    EXPECT_EQ(sent[1], "$Tf  ");
    // A "$TR" entry carries row, column, maximum length and text. So field 2, "cdefgh", shows as
    // its first five bytes at column 10, and the empty third field shows at column 18.
    EXPECT_EQ(sent[2], "$TR3,2,5,ab");
    EXPECT_EQ(sent[3], "$TR3,10,5,cdefg") << "a field shows its maximum length";
    EXPECT_EQ(sent[4], "$TR3,18,5,");
    // A line of another kind shows as text on row 2, with the template's fields empty.
    fresh({"plain"});
    sent.clear();
    redisplay = RD_ALL;
    disrec();
    EXPECT_EQ(sent[1], "$TL2,plain");
    EXPECT_EQ(count("$TR"), 10);
    EXPECT_EQ(count("$TR3,2,5,"), 1);
}

TEST_F(Templates, TheCursorSitsInItsFieldOnTheForm) {
    record("ab|cde|", 6);
    sent.clear();
    // Field 2 starts at column 10, and curcol 6 is its third byte (a, b, |, c, d, e), so the
    // cursor goes to column 12 of row 3.
    recordcursor();
    EXPECT_EQ(sent, (std::vector<std::string>{"$p3,12"}));
    std::string many;
    for (int i = 0; i < 150; i++)
        many += "x|";
    record(many, 250); // field 125: off the table
    sent.clear();
    // Beyond the field table, the cursor is parked at row 2, column 1.
    recordcursor();
    EXPECT_EQ(sent, (std::vector<std::string>{"$p2,1"}));
}

TEST_F(Templates, TypingFollowsTheFieldTypeLengthAndMode) {
    struct Case {
        const char *what;
        char type;
        int len;
        std::string before;
        int col, typemode;
        char ch;
        std::string after;
        int col_after, bells;
    };
    // Take the full-field insert case: "abc|" with length 3, mode 2 and 'z' at column 1 gives
    // "zab|". The field keeps three bytes, 'c' is pushed out and one bell is sent.
    const Case cases[] = {
        {"x is refused in j", 'j', 3, "|", 1, 1, 'x', "|", 1, 0},
        {"5 goes into j", 'j', 3, "|", 1, 1, '5', "5|", 2, 0},
        {"over a full field's end: refused", 'c', 3, "abc|", 4, 1, 'z', "abc|", 4, 0},
        {"insert into a full field: last byte lost, bell", 'c', 3, "abc|", 1, 2, 'z', "zab|", 2, 1},
        {"overwrite inside", 'c', 3, "abc|", 2, 1, 'z', "azc|", 3, 0},
        {"insert inside a field with room", 'c', 5, "ab|", 2, 2, 'z', "azb|", 3, 0},
        {"at the end of a field with room", 'c', 5, "ab|", 3, 1, 'z', "abz|", 4, 0},
        {"a bar is never typed", 'c', 5, "ab|", 3, 1, '|', "ab|", 3, 0},
        {"b takes y", 'b', 1, "|", 1, 1, 'y', "y|", 2, 0},
        {"b refuses N", 'b', 1, "|", 1, 1, 'N', "|", 1, 0},
        {"f takes a point", 'f', 5, "|", 1, 1, '.', ".|", 2, 0},
        {"f refuses a dash", 'f', 5, "|", 1, 1, '-', "|", 1, 0},
        {"i takes a dash", 'i', 5, "|", 1, 1, '-', "-|", 2, 0},
        {"i refuses a letter", 'i', 5, "|", 1, 1, 'a', "|", 1, 0},
        {"g takes nothing", 'g', 5, "|", 1, 1, '1', "|", 1, 0},
        {"a record without its last bar", 'c', 5, "ab", 3, 1, 'z', "abz", 4, 0},
    };
    // ftype[1] and maxfieldlen[1] are written straight into the default table, and
    // settempl(nullptr) first undoes the previous case's changes. The overwrite and insert cases
    // show that mode 1 overwrites and mode 2 inserts. holdch carries the key that bldrec types.
    for (const Case &c : cases) {
        settempl(nullptr);
        ftype[1] = c.type;
        maxfieldlen[1] = c.len;
        record(c.before, c.col);
        mode = c.typemode;
        bells = 0;
        holdch = c.ch;
        bldrec();
        EXPECT_EQ(rec(), c.after) << c.what;
        EXPECT_EQ(cc().curcol, c.col_after) << c.what;
        EXPECT_EQ(bells, c.bells) << c.what;
    }
}

TEST_F(Templates, FieldsAboveTheTableTypeAsFiveCharacterTextFields) {
    std::string many;
    for (int i = 0; i < 150; i++)
        many += "|";
    record(many, 131); // the bar that ends field 131
    // Fields past the table take five bytes, so only "abcde" of the seven keys go in, pushing the
    // later bars right.
    for (char ch : std::string("abcdefg")) {
        holdch = ch;
        bldrec();
    }
    EXPECT_EQ(rec(), std::string(130, '|') + "abcde" + std::string(20, '|'));
    for (int i = 0; i < 7; i++)
        rubrec();
    EXPECT_EQ(rec(), std::string(130, '|') + "ab" + std::string(20, '|'))
        << "rub-out alternates a move off the bar and a deletion";
}

TEST_F(Templates, RubOutDeleteCopyAndRecoverWorkOnFields) {
    record("abc|de|", 2);
    rubrec();
    // Rub-out at column 2 removes the byte there, 'b', and asks for only its field to be redrawn.
    EXPECT_EQ(rec(), "ac|de|");
    EXPECT_EQ(redisplay, RD_FIELD);
    cc().curcol = 3; // on the bar: only move left
    rubrec();
    EXPECT_EQ(rec(), "ac|de|");
    EXPECT_EQ(cc().curcol, 2);
    cc().curcol = 5;
    // At column 5, inside field 2, rubfield empties that field and leaves the cursor at column 4,
    // where the field began.
    rubfield();
    EXPECT_EQ(rec(), "ac||");
    EXPECT_EQ(cc().curcol, 4);
    // recfield puts the rubbed-out field back in place.
    recfield();
    EXPECT_EQ(rec(), "ac|de|");
    cc().curcol = 1;
    // copyfield at column 1 keeps field 1's "ac". recfield at column 6, the end of field 2, then
    // inserts it there.
    copyfield();
    cc().curcol = 6;
    recfield();
    EXPECT_EQ(rec(), "ac|deac|") << "a copied field is given back whole";
    cc().curcol = 1;
    // recrec puts back, at the cursor, the single byte 'b' removed first.
    recrec();
    EXPECT_EQ(rec(), "bac|deac|") << "the deleted b comes back";
    // A field of type "g" keeps its bytes.
    ftype[1] = 'g';
    cc().curcol = 1;
    rubrec();
    rubfield();
    EXPECT_EQ(rec(), "bac|deac|");
}

TEST_F(Templates, TheTemplateCommandLaysOutAndDrawsInViewTwo) {
    char path[] = "/tmp/ktpl-XXXXXX";
    // mkstemp makes a unique file, which is unlinked once setspecs has read it.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char body[] = "Name: {#1/4}\nAge: {#2/2/j}\n";
    ASSERT_EQ(write(fd, body, sizeof body - 1), ssize_t(sizeof body - 1));
    close(fd);
    snprintf(curfile, sizeof curfile, "%s", path);
    param[1] = 0;
    sent.clear();
    setspecs();
    unlink(path);
    EXPECT_EQ(numfields, 2);
    EXPECT_EQ(frow[2], 4);
    EXPECT_EQ(ftype[2], 'j');
    EXPECT_EQ(redisplay, RD_ALL);
    // The echoes are the bytes of "Name: " (6) and "Age: " (5). The newline puts field 2 on row 4.
    EXPECT_EQ(count("$c"), 11) << "the fixed text is drawn in view 2";
}

} // namespace

#include "pending.h"
#include "scan.h"
#include "scrin.h"
#include "view.h"

namespace {

using Views = Templates;

// The current line of corefile 19.
std::string pagerecord() { return linetext(core[VIEWCORE].lnptr); }

TEST_F(Views, PageZeroShowsTheBuffersInBraceNotationAndReadsThemBack) {
    core[1].viewtype = 0;
    cureditmask = editmask[0];
    strcpy(fn[0], "\003up\r");
    strcpy(expression, "#1+{x}");
    scanunit = 2;
    param[1] = 0;
    // view() on page 0 moves to corefile VIEWCORE in view type 7 with a 19-field record. The
    // record shows fn[0] in brace notation ("\003" as {C}, "\r" as {M}), then the search
    // expression, with scanunit among the trailing numbers.
    view();
    EXPECT_EQ(corenum, VIEWCORE);
    EXPECT_EQ(cc().viewtype, 7);
    EXPECT_EQ(numfields, 19);
    std::string r = pagerecord();
    EXPECT_EQ(r.substr(0, 10), "{C}up{M}||");
    EXPECT_NE(r.find("|#1+{x}|"), std::string::npos) << r;
    EXPECT_EQ(r.substr(r.size() - 8), "2|0|0|0|");
    // A function key edited past 48 characters is cut to 48 bytes;
    // the search type is limited to 6.
    cc().curcol = 1;
    for (int i = 0; i < 8; i++) // "{C}up{M}" as typed: 8 bytes
        rubrec();
    mode = 2;
    for (int i = 0; i < 60; i++) { // the field takes 56
        holdch = 'a';
        bldrec();
    }
    // Field 16 holds the search type; a '9' is written straight into the record text there.
    int at = locatefield(cc().lnptr, 16);
    textbase[cc().lnptr->index + at] = '9';
    fnreset();
    // viewterm reads the fields back into fn[0], expression and scanunit. It also returns to
    // corefile 1, leaves the view corefile with one line and drops pagetempl.
    viewterm();
    EXPECT_EQ(corenum, 1);
    EXPECT_EQ(std::string(fn[0]), std::string(48, 'a'));
    EXPECT_EQ(std::string(expression), "#1+{x}");
    EXPECT_EQ(scanunit, 6);
    EXPECT_EQ(core[VIEWCORE].lncount, 1);
    EXPECT_EQ(pagetempl, nullptr);
    EXPECT_EQ(fnptr, 1) << "the command key is pushed";
    // These globals are reset here because the fixture does not restore them.
    fnreset();
    scanunit = 0;
    fn[0][0] = 0;
    expression[0] = 0;
}

} // namespace

namespace {

TEST_F(Templates, ACaptureIsTypedIntoTheFieldByItsRules) {
    ftype[1] = 'j';
    maxfieldlen[1] = 3;
    record("|");
    // unified[1] holds the capture that is typed into field 1 (type 'j', length 3). The key feed
    // gets "1 " before wildrec and is emptied after.
    strcpy(unified[1], "4x567");
    resetkeys("1 ");
    wildrec();
    EXPECT_EQ(rec(), "456|") << "the letter is refused, the fourth digit finds the field full";
    EXPECT_EQ(redisplay, RD_FIELD);
    EXPECT_EQ(cc().edited, 1);
    unified[1][0] = 0;
    resetkeys();
}

} // namespace
