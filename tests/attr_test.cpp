// The attribute file, the attribute table, the value hierarchy and the file kinds.
#include "engine_fixture.h"
#include <climits>
#include <cstring>
#include "attr_fns.h"
#include "misc.h"
#include "uninstall.h"
#include "getparam.h"

// Fixture that empties the attribute table before and after each test, so types read in one test
// never show through in another; load writes the text to a file, reads it and drops the captured
// log lines, so later counts see only what comes after the reading.
class Attributes : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        clearattributes();
    }
    void TearDown() override {
        clearattributes();
        EngineTest::TearDown();
    }
    void load(const std::string &text) {
        readattr(write("attr.txt", text).c_str());
        lines.clear();
    }
    // lookup_attr reports its answer in the globals att_class and att_value, so these read them
    // only after a successful lookup and give 0 otherwise, since the globals would still hold an
    // earlier lookup's answer.
    int type(const char *name) { return lookup_attr(name) ? att_class : 0; }
    int value(const char *name) { return lookup_attr(name) ? att_value : 0; }
};

using V = std::vector<std::string>;

// Types are numbered from 1 in file order and values from 1 within their type; a type's own name
// looks up with value -1, and att_get_name(1, -1) gives "GENDER" back. Brace text is skipped, and
// total_types is one past the types read: two types give 3, an emptied table gives 1.
TEST_F(Attributes, TypesAndValuesAreNumberedInFileOrder) {
    std::string path = write("a", "GENDER (masc, fem) {comment} NUMBER (sing, plur)\n");
    readattr(path.c_str());
    EXPECT_EQ(log(), V{"Finished reading attribute input from file '" + path + "' [1 lines.]"});
    EXPECT_EQ(total_types, 3);
    struct {
        const char *name;
        int type, value;
    } rows[] = {{"GENDER", 1, -1}, {"masc", 1, 1}, {"fem", 1, 2},
                {"NUMBER", 2, -1}, {"sing", 2, 1}, {"plur", 2, 2}};
    for (auto &r : rows) {
        ASSERT_EQ(lookup_attr(r.name), 1) << r.name;
        EXPECT_EQ(att_class, r.type) << r.name;
        EXPECT_EQ(att_value, r.value) << r.name;
        EXPECT_STREQ(att_get_name(r.type, r.value), r.name);
    }
    // Lookup is case-sensitive: "Gender" does not find GENDER.
    EXPECT_EQ(lookup_attr("Gender"), 0);
    EXPECT_STREQ(file_operation, "");
}

// With one type of two values, values 0, 3, -2 and 255 all fall outside 1..2 and name
// IllegalValue, while types 0 and 2 fall outside the one type read. The type is judged first, so
// (-1, -1) gives IllegalClass rather than the type-name value -1.
TEST_F(Attributes, NamesOfBadNumbers) {
    load("GENDER (masc, fem)");
    struct {
        int type, value;
        const char *name;
    } cases[] = {{1, 0, "IllegalValue"},   {1, 3, "IllegalValue"}, {1, -2, "IllegalValue"},
                 {1, 255, "IllegalValue"}, {0, 1, "IllegalClass"}, {2, 1, "IllegalClass"},
                 {-1, -1, "IllegalClass"}};
    for (auto &c : cases)
        EXPECT_STREQ(att_get_name(c.type, c.value), c.name);
}

// '<' answers 1 when the dictionary value is the match or sits above it through the "<" pairs:
// "present < anytime" puts present under anytime, so ('<', anytime, present) is 1 and its reverse
// 0, while '>' swaps the roles. Pairs chain, so c covers a through b; d has no pair and covers
// only itself. A blank sign gives 0 for the pair '<' accepts.
TEST_F(Attributes, ValueHierarchyAnswers) {
    load("TENSE (past < anytime, present < anytime, future) CHAIN (a < b, b < c, d)");
    int tense = type("TENSE"), chain = type("CHAIN");
    int anytime = value("anytime"), present = value("present"), past = value("past");
    int a = value("a"), c = value("c"), d = value("d");
    struct {
        int sign, type, dict, match, answer;
    } cases[] = {
        {'<', tense, anytime, present, 1},
        {'<', tense, present, anytime, 0},
        {'>', tense, present, anytime, 1},
        {' ', tense, anytime, present, 0},
        {'<', tense, present, present, 1},
        {'<', tense, past, present, 0},
        {'<', chain, c, a, 1},
        {'>', chain, a, c, 1},
        {'<', chain, d, a, 0},
        // Numbers outside the type's values compare by equality.
        {'<', tense, 255, present, 0},
        {'<', tense, -1, -1, 1},
        {'<', tense, 0, anytime, 0},
        {'>', tense, 99, 99, 1},
        {'<', 0, 1, 1, 1},
        {'<', 200, 1, 2, 0},
    };
    for (auto &k : cases)
        EXPECT_EQ(valid(k.sign, k.type, k.dict, k.match), k.answer)
            << char(k.sign) << " " << k.dict << " " << k.match;
    // Loading a file with no "<" replaces the hierarchy, so values 1 and 2 compare by equality.
    load("G (x, y)");
    EXPECT_EQ(valid('<', 1, 1, 2), 0); // no hierarchy: equality
}

// a < b together with b < a makes each cover the other; working out the cover settles rather than
// looping.
TEST_F(Attributes, InclusionCyclesClose) {
    load("C (a < b, b < a)");
    EXPECT_EQ(valid('<', 1, 1, 2), 1);
    EXPECT_EQ(valid('<', 1, 2, 1), 1);
}

// A number before a value name sets its valence. A repeated name keeps its first entry, and a
// number written before the repeat is not lost: it goes to the next value stored, so in "x, 3 x,
// y" y gets 3. A number too large for an int is held at INT_MAX.
TEST_F(Attributes, Valences) {
    struct {
        const char *file;
        const char *name;
        int valence;
    } cases[] = {
        {"MOOD (2 imp, 1 ind)", "imp", 2},
        {"MOOD (2 imp, 1 ind)", "ind", 1},
        {"MOOD (3 x, x, y)", "x", 3},
        {"MOOD (3 x, x, y)", "y", 0},
        {"MOOD (x, 3 x, y)", "x", 0},
        {"MOOD (x, 3 x, y)", "y", 3},
        {"MOOD (123456789012345678901234567890 big)", "big", INT_MAX},
    };
    for (auto &c : cases) {
        // The fixture empties the table once per test, but every case here defines MOOD afresh as
        // type 1.
        clearattributes();
        load(c.file);
        ASSERT_EQ(lookup_attr(c.name), 1) << c.file;
        EXPECT_EQ(attr_table[att_class].valence[att_value], c.valence) << c.file << c.name;
    }
}

// A value name already used by another type is warned of once. A surplus ")" or "(" is reported
// and reading goes on, so B is still type 2; "%" is reported as a token and ends the reading.
TEST_F(Attributes, DuplicatesAndStrayTokensAreReported) {
    readattr(write("a", "A (x, y) B (x)").c_str());
    EXPECT_EQ(count("ERROR attribute input  Warning: attribute value  x  duplicated"), 1);
    lines.clear();
    clearattributes();
    readattr(write("b", "A (x)) B (y) ( % C (z)").c_str());
    EXPECT_EQ(count("ERROR attribute input  Inappropriate char ')' "), 1);
    EXPECT_EQ(count("ERROR attribute input  Inappropriate char '(' "), 1);
    EXPECT_EQ(count("ERROR attribute input  Inappropriate token: % "), 1);
    EXPECT_EQ(type("B"), 2);
    EXPECT_EQ(lookup_attr("C"), 0); // everything after "%" is ignored
    EXPECT_EQ(lookup_attr("z"), 0);
    lines.clear();
    clearattributes();
    // The control byte is not taken as a name, so the "(" after it is stray and D becomes the
    // first type.
    readattr(write("c", "\x03 (x) D (d)").c_str()); // a control byte is no nameless type
    EXPECT_EQ(count("ERROR attribute input  Inappropriate char '(' "), 1);
    EXPECT_EQ(lookup_attr(""), 0);
    EXPECT_EQ(type("D"), 1);
}

// Of 255 types offered, only T1 to T253 get in and total_types stops at MAXTYPES; values of
// refused types are not entered either.
TEST_F(Attributes, TableLimitsAreKept) {
    std::string text;
    for (int t = 1; t <= 255; t++)
        text += "T" + std::to_string(t) + " (v" + std::to_string(t) + ")\n";
    load(text);
    EXPECT_EQ(total_types, MAXTYPES);
    EXPECT_EQ(type("T253"), 253);
    EXPECT_EQ(lookup_attr("T254"), 0);
    EXPECT_EQ(lookup_attr("v254"), 0);
    EXPECT_EQ(lookup_attr("v255"), 0);

    clearattributes();
    std::string many = "BIG (";
    for (int v = 1; v <= 255; v++)
        many += (v > 1 ? ", w" : "w") + std::to_string(v);
    // A single type offered 255 values fills to MAXVALUES entries, and the values past the room
    // draw two "Table full" reports.
    readattr(write("m", many + ")").c_str());
    EXPECT_EQ(attr_table[1].entries, MAXVALUES);
    EXPECT_EQ(count("ERROR attribute input  Table full BIG "), 2);
    EXPECT_EQ(lookup_attr("w254"), 0);

    clearattributes();
    // Type names are cut to 31 characters, and the cut name is the one that looks up.
    std::string longname(40, 'N');
    load(longname + " (q)");
    EXPECT_EQ(strlen(attr_table[1].type), 31u);
    EXPECT_EQ(type(longname.substr(0, 31).c_str()), 1);
}

// Clearing drops the names and the hierarchy (trans back to null), and total_types returns to 1,
// so type 1 names IllegalClass again.
TEST_F(Attributes, ClearingForgetsEverything) {
    load("GENDER (masc < anything, anything)");
    clearattributes();
    EXPECT_EQ(total_types, 1);
    EXPECT_EQ(lookup_attr("masc"), 0);
    EXPECT_EQ(attr_table[1].trans, nullptr);
    EXPECT_STREQ(att_get_name(1, 1), "IllegalClass");
    initattributes();
    EXPECT_EQ(attr_table[200].entries, 1);
}

// Also zeroes the installed mask of file kinds around each test, since it is a global the
// attribute fixture leaves alone.
class FileKinds : public Attributes {
  protected:
    void SetUp() override {
        Attributes::SetUp();
        installed = 0;
    }
    void TearDown() override {
        installed = 0;
        Attributes::TearDown();
    }
};

// vfile_table's rows name bits from the lowest up: in 0x1141 bits 0, 6, 8 and 12 are set, which in
// the 0x1fff listing are AT, LE, MR and GP. Even -1, every bit set, fits in BITSTEXTLEN, and row
// r's letters give back bit r - 1.
TEST_F(FileKinds, TableRowsNameTheirBits) {
    EXPECT_STREQ(bits_to_text(0), "none");
    EXPECT_STREQ(bits_to_text(0x1141), "AT, LE, MR, GP");
    EXPECT_STREQ(bits_to_text(0x1fff), "AT, US, SY, MO, TB, TM, LE, IP, MR, TG, SM, LX, GP");
    EXPECT_LT(strlen(bits_to_text(-1)), size_t(BITSTEXTLEN));
    for (int row = 1; row <= 13; row++)
        EXPECT_EQ(text_to_bits(vfile_table[row].cmdletts) & (1 << (row - 1)), 1 << (row - 1));
}

// vreadattr loads the file named in curfile after uninstalling the attribute kind and logging what
// went; it sets bit 1 of installed and keeps the path in the slot for letter 'a' ('a' - '@' is 1).
// A second call finds AT installed and removes it first.
TEST_F(FileKinds, AttributeCommandInstallsAndRecords) {
    std::string path = write("g", "GENDER (masc, fem)");
    strcpy(curfile, path.c_str());
    vreadattr();
    EXPECT_EQ(log().front(), "uninstalled: none");
    EXPECT_EQ(installed, 1);
    EXPECT_STREQ(nembofilename['a' - '@'], path.c_str());
    EXPECT_EQ(type("GENDER"), 1);
    lines.clear();
    vreadattr(); // a second load removes the first
    EXPECT_EQ(log().front(), "uninstalled: AT");
    EXPECT_EQ(type("GENDER"), 1);
}

// rm_vfiles reads comma-separated two-letter kinds from picstring, ignoring case and blanks, and
// removes each with the kinds that hang on it: AT alone takes LE, MR and GP, and AT with TM clears
// 0x1141 and 0x160 (MR, LE, TM). An unknown kind is reported and the rest still removed; "AT;"
// changes nothing and logs nothing.
TEST_F(FileKinds, RemovingKindsFollowsTheirDependencies) {
    struct {
        const char *text;
        int before, after;
        V log;
    } cases[] = {
        {"at", 0x1141 | 0x20, 0x20, {"uninstalled: AT, LE, MR, GP"}},
        {" At , tm", 0x1fff, 0x1fff & ~0x1141 & ~0x160, {"uninstalled: AT, TM, LE, MR, GP"}},
        {"xy", 0x1, 0x1, {"XY not a file kind"}},
        {"xy,tb", 0x11, 0x1, {"XY not a file kind", "uninstalled: TB"}},
        {"AT;", 0x1, 0x1, {}},
        {"sy", 0x0, 0x0, {"uninstalled: none"}},
    };
    for (auto &c : cases) {
        lines.clear();
        installed = c.before;
        // Both flags are set for every case; only the last case, "sy", leaves them 0.
        synstat = userstat = 1;
        strcpy(picstring, c.text);
        rm_vfiles();
        EXPECT_EQ(installed, c.after) << c.text;
        EXPECT_EQ(log(), c.log) << c.text;
    }
    EXPECT_EQ(synstat, 0); // SY removal takes US along
    EXPECT_EQ(userstat, 0);
}

// initnembo logs one seed line, makes the seed odd and empties every file name slot, including the
// one putnembofile filled.
TEST_F(FileKinds, StartUpSeedsAndEmptiesTheNames) {
    putnembofile("x.attr", 'a');
    putnembofile("never", ' '); // no slot for a blank letter
    initnembo();
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.rfind("Setting random seed: ", 0), 0u);
    EXPECT_EQ(seed & 1, 1u);
    for (int i = 0; i < NFILENAMES; i++)
        EXPECT_STREQ(nembofilename[i], "");
}
