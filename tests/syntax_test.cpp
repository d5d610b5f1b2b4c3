// The syntax reader: the stored rule texts, every reader message, transformations,
// PRESELECT, barriers and the listings.
#include "engine_fixture.h"
#include <cstring>
#include "attr_fns.h"
#include "attr_list.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "terminals.h"
#include "misc.h"
#include "pending.h"
#include "syn_misc.h"
#include "syn_read.h"
#include "uninstall.h"
#include "getparam.h"

using V = std::vector<std::string>;

// Each test starts from the same attributes (GENDER, NUMBER and PERSON with two values each), an
// empty syntax stack and freshly reinstalled built-in rules, so no test sees rules or
// transformations left by another.
class Syntax : public EngineTest {
  protected:
    // Attributes are read before any rule text because the reader checks every name in brackets
    // against the known attributes and reports "Unknown attribute" otherwise.
    void SetUp() override {
        EngineTest::SetUp();
        clearattributes();
        readattr(
            write("attr", "GENDER (masc, fem) NUMBER (sing, plur) PERSON (first, third)").c_str());
        // dump_syntax removes one read per call (UserRulesHideSyntaxRulesAndGoFirst needs two
        // calls for two reads), so it is called until the stack is empty.
        while (syntax_stack)
            dump_syntax();
        // Removing and then adding the built-ins leaves trans_stack holding only them, whatever a
        // previous test pushed.
        remove_built_in();
        add_built_in();
        lines.clear();
    }
    // The stack is emptied and the attributes cleared before the engine fixture's own teardown
    // runs.
    void TearDown() override {
        while (syntax_stack)
            dump_syntax();
        clearattributes();
        EngineTest::TearDown();
    }
    // Read a syntax text; the ERROR lines it wrote.
    V read(const std::string &text) {
        // The log is cleared first, so the result holds only messages from this read; lines that
        // do not begin with "ERROR" are dropped.
        lines.clear();
        read_syntax(write("syn", text).c_str());
        V out;
        for (const std::string &l : log())
            if (l.rfind("ERROR", 0) == 0) out.push_back(l);
        return out;
    }
    // getrule gives null for an unknown name; "(none)" turns that into a string that EXPECT_EQ can
    // compare and print.
    static std::string rule(const char *name) {
        const char *r = getrule(name);
        return r ? r : "(none)";
    }
};

// Every part is preceded by one space, so empty parts still leave their spaces: e("S", "Unmatched
// )") is "ERROR Syntax Input S Unmatched )" followed by two spaces.
static std::string e(const char *name, const std::string &a, const std::string &b = "",
                     const std::string &c = "") {
    return std::string("ERROR Syntax Input ") + name + " " + a + " " + b + " " + c;
}

TEST_F(Syntax, StoredRuleTexts) {
    struct {
        const char *text, *stored;
    } cases[] = {
        {"NP VP", "\x07 NP VP"},
        {"(NP | PRO) VP", "\x07(\x02| NP| PRO) VP"},
        {"((A|B)|C)", "\x07(\x02|(\x02| A| B)| C)"},
        {"CHOOSE g : GENDER ; NP[g] VP[g]", "\x07\x06\x01GENDER NP[\xff\x01] VP[\xff\x01]"},
        {"INHERIT g, h : GENDER, n : NUMBER ; N[n]",
         "\x07\x05\x01GENDER\x05\x02GENDER\x05\x03NUMBER N[\xff\x03]"},
        {"SELECT x : fem _in_ sing ; N[x]", "\x07\x10\x01"
                                            "fem\x0esing N[\xff\x01]"},
        {"SELECT x : _pre_ sing ; N[x]", "\x07\x10\x01\x0esing N[\xff\x01]"},
        {"T1:T2:NP", "\x07 NP\x08T1\x08T2"},
        {"< fem, sing : NP > VP", "<fem,sing:\x07 NP>\x07 VP"},
        {"< _is_ fem | (masc) : NP", "<\x11"
                                     "fem|(masc):\x07 NP"},
        {"N/5=a*,\"b c\"", "\x07 N/\x05=a*,\"b c\"\x0f"},
        {"N/5=a* b", "\x07 N/\x05=a*\x0f b"},
        {"N/254=x", "\x07 N/\xfe=x\x0f"},
        // the restriction's end marker keeps what follows apart from its patterns
        {"N/5=a/\"b\"", "\x07 N/\x05=a\x0f\"b\""},
        {"N/5=a\"b\"", "\x07 N/\x05=a\"b\"\x0f"},
        {"N/5=a/@6:t", "\x07 N/\x05=a\x0f@\x06:t"},
        {"N/\"mai*\"", "\x07 N\"mai*\""},
        {"N/+5 V/$3", "\x07 N\x13"
                      "5 V\x13-3"},
        {"N/_pre_ fem", "\x07 N\x0e"
                        "fem"},
        {"N[fem _pre_ sing, /NUMBER.fem]", "\x07 N[fem\x0esing,/NUMBER.fem]"},
        {"N/@5:tag[!fem]", "\x07 N@\x05:tag[!fem]"},
        {"N[fem/sing]", "\x07 N[fem/sing]"},
        {"", ""},
    };
    // Each case is read as the single rule S ended by "%". It must read without errors, and its
    // stored text is compared byte for byte. The last case shows that an empty body is stored as
    // an empty text, not left out. dump_syntax drops the read so that the next case starts from an
    // empty stack.
    for (auto &c : cases) {
        EXPECT_EQ(read(std::string("S = ") + c.text + " %"), V{}) << c.text;
        EXPECT_EQ(rule("S"), c.stored) << c.text;
        dump_syntax();
    }
}

TEST_F(Syntax, MessagesThatDropTheRule) {
    // deep is 20 opening parentheses and is rejected; deepok has 19 around A with 19 closing, and
    // is accepted at the end of the test. vars chooses v1 to v26, and the message names v26 as the
    // one too many.
    std::string deep, deepok;
    for (int i = 0; i < 20; i++)
        deep += "(";
    deepok = deep.substr(1) + "A" + std::string(19, ')');
    std::string vars = "CHOOSE ";
    for (int i = 1; i <= 26; i++)
        vars += "v" + std::to_string(i) + (i < 26 ? ", " : " : GENDER ;");
    struct {
        std::string text;
        V errors;
    } cases[] = {
        {"(NP", {e("S", "There are unmatched ('s")}},
        {"NP )", {e("S", "Unmatched )")}},
        {"NP | VP", {e("S", "| appears outside parentheses")}},
        {"NP ,", {e("S", "Improper token: ", "char ','")}},
        {"< fem ; NP", {e("S", "Encountered ", "char ';'", " instead of colon.")}},
        {"N[fem.]", {e("S", "Missing compound attribute.")}},
        {"N[fem sing]", {e("S", "Unexpected identifier: ", "sing", " in attribute")}},
        {"N[.fem]", {e("S", "Unexpected ", "char '.'", " in attribute")}},
        {"N[blue]", {e("S", "Unknown attribute", "blue")}},
        {"N[!fem]", {e("S", "! not permitted in this context.")}},
        {"N[-fem]", {e("S", "MINUS not permitted in this context.")}},
        {"T1: ,", {e("S", "Colon followed by ", "char ','")}},
        {"N/0=a", {e("S", "Missing field number in restriction.", "0")}},
        {"N/255=a", {e("S", "Missing field number in restriction.", "255")}},
        {"N/256=a", {e("S", "Missing field number in restriction.", "256")}},
        {"N/99999=a", {e("S", "Missing field number in restriction.", "99999")}},
        {"N/x=a", {e("S", "Missing field number in restriction.", "x")}},
        {"N/5 a", {e("S", "Expecting equals ['='].")}},
        {"N/5=,a", {e("S", "Spurious comma in restriction.")}},
        {"N/@x", {e("S", "Missing field number in indirection.")}},
        {"N/@300", {e("S", "Missing field number in indirection.")}},
        {"N/@5: [fem]", {e("S", "Expecting tag name.")}},
        {"N/?", {e("S", "Improper token follows / : ", "char '?'")}},
        {deep + "A", {e("S", "Choices Nested too deep. ")}},
        {vars, {e("S", "Too many variables active. ", "v26")}},
        {"( CHOOSE g : GENDER ; N[g] | V[g] )", {e("S", "Unknown attribute", "g")}},
    };
    for (auto &c : cases) {
        // A second rule R follows every bad S; its stored text shows that the reader goes on after
        // dropping S. The last case shows that a variable chosen inside one alternative is unknown
        // in the next.
        EXPECT_EQ(read("S = " + c.text + " % R = A %"), c.errors) << c.text;
        EXPECT_EQ(rule("S"), "(none)") << c.text;
        EXPECT_EQ(rule("R"), "\x07 A") << c.text; // reading goes on
        dump_syntax();
    }
    EXPECT_EQ(read("S = " + deepok + " %"), V{});
}

// These messages still store S: a missing "=" or a missing "%" at the end of the text, and an
// unclosed attribute list, which keeps what was read up to the next node or the end.
TEST_F(Syntax, MessagesThatKeepTheRule) {
    struct {
        std::string text;
        V errors;
        const char *stored;
    } cases[] = {
        {"S NP %", {e("S", "Rule name must be followed by =. ")}, "\x07 NP"},
        {"= S = NP %",
         {"ERROR Syntax Input  Encountered  char '='  instead of rule name."},
         "\x07 NP"},
        {"S = N/+ ( %", {e("S", "Improper token follows + or $: ", "char '('")}, "\x07 N\x13"},
        {"S = NP", {}, "\x07 NP"},
        // a list that does not end in "]": the next node, or whatever ends the rule
        {"S = N[fem", {e("S", "Missing ] after attribute list, before", "EOF")}, "\x07 N[fem"},
        {"S = N[fem V[sing] %",
         {e("S", "Missing ] after attribute list, before", "identifier: V")},
         "\x07 N[fem V[sing]"},
        {"S = N[fem ( A | B ) %",
         {e("S", "Missing ] after attribute list, before", "char '('")},
         "\x07 N[fem(\x02| A| B)"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(read(c.text), c.errors) << c.text;
        EXPECT_EQ(rule("S"), c.stored) << c.text;
        dump_syntax();
    }
}

// An unclosed quote reaches the end of the text, taking the final "%" with it. S is dropped, while
// R, read before it, stays.
TEST_F(Syntax, UnmatchedQuoteAtTheEnd) {
    EXPECT_EQ(read("R = A % S = N/\"abc %"), V{e("S", "Unmatched Quote.")});
    EXPECT_EQ(rule("S"), "(none)");
    EXPECT_EQ(rule("R"), "\x07 A");
}

TEST_F(Syntax, CountBytesOfManyAlternatives) {
    // The counts lie on both sides of the largest value one unsigned byte can hold. Up to MAXALTS
    // alternatives, the byte after "(" (offset 2 of the stored text) equals the count. Above it,
    // the whole rule is dropped with "Rule too long."
    for (int n : {254, 255, 256, 300}) {
        std::string text = "S = (";
        for (int i = 0; i < n; i++)
            text += i ? " | A" : "A";
        V errors = read(text + ") %");
        if (n <= MAXALTS) {
            EXPECT_EQ(errors, V{});
            ASSERT_NE(getrule("S"), nullptr);
            EXPECT_EQ((unsigned char)getrule("S")[2], n);
        } else {
            EXPECT_EQ(errors, V{e("S", "Rule too long. ")}) << n;
            EXPECT_EQ(getrule("S"), nullptr);
        }
        dump_syntax();
    }
}

TEST_F(Syntax, LongRuleTextsAreDropped) {
    // The body grows in steps of 11 characters until it is at least 9000 long. Only S is dropped;
    // R after it is still read.
    std::string body;
    while (body.size() < 9000)
        body += " ABCDEFGHIJ";
    EXPECT_EQ(read("S = " + body + " % R = A %"), V{e("S", "Rule too long. ")});
    EXPECT_EQ(getrule("S"), nullptr);
    EXPECT_EQ(rule("R"), "\x07 A");
}

// The stored text is the same as for the short name g in StoredRuleTexts, so the long name itself
// leaves no trace in it.
TEST_F(Syntax, LongVariableNamesAreCut) {
    std::string name(39, 'v'); // the identifier limit; names keep 31 characters
    EXPECT_EQ(read("S = CHOOSE " + name + " : GENDER ; N[" + name + "] %"), V{});
    EXPECT_EQ(rule("S"), "\x07\x06\x01GENDER N[\xff\x01]");
}

TEST_F(Syntax, Transformations) {
    // U is read last, so it is on top of trans_stack with T below. U names no PRIORITY and gets 5.
    // The clauses of T are chained through next in the order they were read.
    EXPECT_EQ(read("T = TRANSFORMATION PRIORITY 3 N[fem] * V : V[1!fem, -sing] N ; "
                   "A : B ; % U = TRANSFORMATION X : Y %"),
              V{});
    ASSERT_NE(trans_stack, nullptr);
    transformation *u = trans_stack, *t = u->next;
    EXPECT_STREQ(u->name, "U");
    EXPECT_EQ(u->priority, 5);
    ASSERT_STREQ(t->name, "T");
    EXPECT_EQ(t->priority, 3);
    ASSERT_NE(t->first, nullptr);
    EXPECT_STREQ(t->first->guard, " N[fem]* V");
    EXPECT_STREQ(t->first->rule, " V[!\x01"
                                 "fem,-sing] N");
    ASSERT_NE(t->first->next, nullptr);
    EXPECT_STREQ(t->first->next->guard, " A");
    EXPECT_STREQ(t->first->next->rule, " B");
    // The number before "!" is accepted at 38 and rejected at 0 and 39. A missing "!" gives the
    // same message. A bad PRIORITY is reported but the transformation is still stored.
    struct {
        std::string text;
        V errors;
        int stored;
    } cases[] = {
        {"TRANSFORMATION N V ;", {e("T", "Expecting Colon.")}, 0},
        {"TRANSFORMATION A : B[39!fem]", {e("T", "! missing")}, 0},
        {"TRANSFORMATION A : B[0!fem]", {e("T", "! missing")}, 0},
        {"TRANSFORMATION A : B[3 fem]", {e("T", "! missing")}, 0},
        {"TRANSFORMATION A : B[38!fem]", {}, 1},
        {"TRANSFORMATION PRIORITY x A : B", {e("T", "Expecting Transformation Priority.")}, 1},
        {"TRANSFORMATION A : B[!fem]", {e("T", "! not permitted in this context.")}, 0},
    };
    for (auto &c : cases) {
        transformation *before = trans_stack;
        EXPECT_EQ(read("T = " + c.text + " %"), c.errors) << c.text;
        // A read that stores no transformation leaves only one node above the earlier top, so
        // trans_stack->next is still before; a stored one adds a second.
        EXPECT_EQ(trans_stack->next != before, c.stored) << c.text; // the barrier is below
        dump_syntax();
    }
}

TEST_F(Syntax, Preselect) {
    // Clauses of PRESELECT are stored without their spaces and keep their ";" separators. v_stat
    // becomes 2 once ROOT is stored. After the dump and a failed read with no ROOT, it is 0.
    EXPECT_EQ(read("PRESELECT = fem : N[sing] ; masc ; /NUMBER : V/\"x*\" % ROOT = A %"), V{});
    EXPECT_EQ(rule("PRESELECT"), "fem: N[sing];masc;/NUMBER: V\"x*\"");
    EXPECT_EQ(v_stat, 2); // a ROOT rule was stored
    dump_syntax();
    EXPECT_EQ(read("PRESELECT = fem : N masc %"),
              V{e("PRESELECT", "Expecting ; between clauses, not", "identifier: masc")});
    EXPECT_EQ(getrule("PRESELECT"), nullptr);
    EXPECT_EQ(v_stat, 0);
}

TEST_F(Syntax, UserRulesHideSyntaxRulesAndGoFirst) {
    // Each read pushes its own rules and transformations. getrule finds the newest S, and each
    // dump uncovers the read below it, until only the built-in FLATTEN remains. That one is never
    // removed.
    read("S = A % T = TRANSFORMATION X : Y %");
    read("S = B % U = TRANSFORMATION X : Z %");
    EXPECT_EQ(rule("S"), "\x07 B");
    dump_syntax(); // the user read
    EXPECT_EQ(rule("S"), "\x07 A");
    EXPECT_STREQ(trans_stack->name, "T");
    dump_syntax();
    EXPECT_EQ(syntax_stack, nullptr);
    ASSERT_NE(trans_stack, nullptr);
    EXPECT_STREQ(trans_stack->name, "FLATTEN");
    EXPECT_EQ(trans_stack->next, nullptr);
    dump_syntax(); // nothing left to remove: the built-ins stay
    EXPECT_STREQ(trans_stack->name, "FLATTEN");
}

TEST_F(Syntax, Listings) {
    read("S = NP % T = TRANSFORMATION X : Y Z %");
    lines.clear();
    // print_cf writes each rule's name, its text and a separator line. print_transf writes the
    // transformations from the top of the stack, ending with the built-in FLATTEN.
    print_cf();
    EXPECT_EQ(log(), (V{"S", " rule: \x07 NP: ", "%%%%%"}));
    lines.clear();
    print_transf();
    EXPECT_EQ(log(), (V{"T", " first RHS:  Y Z", "%%%%%", "FLATTEN"}));
}

class SynCommands : public Syntax {
  protected:
    // uninstall is called with a wide mask, so files loaded by the commands are not carried into
    // the next test.
    void TearDown() override {
        uninstall(0x1fff);
        Syntax::TearDown();
    }
};

TEST_F(SynCommands, SyntaxAndUserLoads) {
    installed = 0;
    strcpy(curfile, write("s", "ROOT = A % S = A %").c_str());
    // vreadsyn reads the file named in curfile. The file holds ROOT, and synstat becomes 2. The
    // user file's S then hides the syntax S until rm_vfiles with "us" removes the user rules.
    vreadsyn();
    EXPECT_EQ(synstat, 2);
    strcpy(curfile, write("u", "S = B %").c_str());
    vreaduser();
    EXPECT_EQ(userstat, 0);
    EXPECT_EQ(installed, 0x6);
    EXPECT_EQ(rule("S"), "\x07 B");
    strcpy(picstring, "us");
    rm_vfiles();
    EXPECT_EQ(rule("S"), "\x07 A");
    EXPECT_EQ(synstat, 2);
    vreaduser();
    lines.clear();
    strcpy(curfile, write("s2", "S = C %").c_str());
    // A new syntax load uninstalls the user rules first and then the old syntax, as the first log
    // line records. The old ROOT goes with it, and synstat is 0 because the new file has no ROOT.
    vreadsyn(); // removes the user rules as well
    EXPECT_EQ(log().front(), "uninstalled: US, SY");
    EXPECT_EQ(rule("S"), "\x07 C");
    EXPECT_EQ(rule("ROOT"), "(none)");
    EXPECT_EQ(synstat, 0);
    lines.clear();
    param[1] = 3;
    vdisplay();
    EXPECT_EQ(log(), (V{"S", " rule: \x07 C: ", "%%%%%"}));
}

class FrenchGrammar : public SynCommands {
  protected:
    // The grammar's files through a link in the temporary folder, so that their names fit
    // the 48-character file name wherever the sources are.
    void load(void (*op)(), const char *file) {
        // The link is made only once per temporary folder, so later loads in the same test reuse
        // it.
        std::filesystem::path ex = dir / "ex";
        if (!std::filesystem::exists(ex))
            std::filesystem::create_directory_symlink(KEL_EXAMPLES "/french", ex);
        std::string name = (ex / file).string();
        // curfile holds at most sizeof curfile - 1 characters plus its terminator, so a longer
        // path fails the test before strcpy.
        ASSERT_LE(name.size(), sizeof curfile - 1);
        strcpy(curfile, name.c_str());
        op();
    }
};

TEST_F(FrenchGrammar, LoadsCleanly) {
    installed = 0;
    clearattributes();
    lines.clear();
    // The files are loaded in an order where the later ones use names from the earlier ones; for
    // example, syntax attributes must already be known.
    load(vreadattr, "attributes.txt");
    load(vreadterm, "terminals.txt");
    load(vreadlex, "lexicon.txt");
    load(vreadsyn, "syntax.txt");
    for (const std::string &l : log()) {
        EXPECT_EQ(l.find("ERROR"), std::string::npos) << l;
        EXPECT_EQ(l.find("warning"), std::string::npos) << l;
    }
    EXPECT_EQ(installed, 0x1 | 0x4 | 0x20 | 0x40);
    EXPECT_EQ(synstat, 2);
    EXPECT_GE(lex_entries, 300);
    for (const char *name : {"ROOT", "SUBJ", "NP", "OBJ", "VP"})
        EXPECT_NE(getrule(name), nullptr) << name;
    // Agreement: a feminine plural noun, and the third person plural of the future.
    struct {
        const char *cls, *attrs, *pattern, *word;
    } cases[] = {
        {"N", "fem, plur", "mais*", "\"maisons\""},
        {"V", "third, plur, future", "ver*", "\"verront\""},
        {"ADJ", "fem, sing", "be*e", "\"belle\""},
        {"PREP", nullptr, "*\xe8re", "\"derri\xe8re\""},
    };
    for (auto &c : cases) {
        t_dict_lookup l = {};
        l.cls = (char *)c.cls;
        l.vf = -1;
        l.preferredchoice = (char *)c.pattern;
        // Each text_to_comp_array call starts at the next attribute name. Stepping two past the
        // comma skips the comma and the one space after it. A case with no attributes (PREP) looks
        // up with an empty list.
        for (const char *a = c.attrs; a && *a;) {
            text_to_comp_array((const unsigned char *)a, 0);
            add_attr_to_list(&l.attributes, make_comp_attr());
            a = strchr(a, ',');
            a = a ? a + 2 : nullptr;
        }
        getdictent(&l);
        ASSERT_EQ(l.error, 0) << c.cls << " " << c.pattern;
        // The entry starts with a quoted word. The closing quote is searched from index 1, so the
        // opening one is not found again, and the comparison includes both quotes.
        EXPECT_EQ(std::string(l.dictionary, strchr(l.dictionary + 1, '"') + 1), c.word);
        // The list built for this lookup is freed before the next case builds its own.
        purge_attr_list(&l.attributes);
    }
}

TEST_F(Syntax, WalkingGroupsTakesCountAndFieldBytesAsUnits) {
    // 40, 41 and 124 alternatives have count bytes '(' ')' '|'; fields 40, 41 and 124
    // give restriction bytes that look the same.
    for (int n : {2, 40, 41, 124}) {
        // Each alternative Ak is restricted with field number n, and alternative 1 also holds a
        // nested group. This means the walk must step over count bytes, field bytes and inner
        // groups.
        std::string text = "S = (";
        for (int i = 0; i < n; i++)
            text += (i ? " | A" : "A") + std::to_string(i) + "/" + std::to_string(n) + "=x" +
                    (i == 1 ? " (B | C)" : "");
        ASSERT_EQ(read(text + ") Z %"), V{}) << n;
        const unsigned char *r = (const unsigned char *)getrule("S");
        ASSERT_NE(r, nullptr);
        const unsigned char *g = r + 1;
        ASSERT_EQ(*g, '(');
        EXPECT_EQ(g[1], n);
        for (int k : {0, 1, n - 1}) {
            // The field number n is stored as one byte of that value, which the expected text
            // builds with char(n).
            std::string expect = " A" + std::to_string(k) + "/" + char(n) + "=x";
            EXPECT_EQ(std::string((const char *)syn_alternative(g, k), expect.size()), expect)
                << n << " " << k;
        }
        // Asking for alternative n, one past the last, gives the closing parenthesis;
        // syn_skip_group lands on the node after the group.
        EXPECT_EQ(*syn_alternative(g, n), ')');
        EXPECT_STREQ((const char *)syn_skip_group(g), " Z");
        dump_syntax();
    }
    // This group claims three alternatives but reaches the zero byte after its second. Both walks
    // stop on that byte.
    const unsigned char cut[] = {'(', 3, '|', ' ', 'A', '"', '|', 0};
    EXPECT_EQ(*syn_alternative(cut, 2), 0); // an unfinished text ends the walk
    EXPECT_EQ(*syn_skip_group(cut), 0);
}
