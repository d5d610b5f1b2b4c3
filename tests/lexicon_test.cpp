// Terminals, the lexicon reader and its stored records, matching, the weighted word
// choice, the wildcard matchers and the load commands.
#include "engine_fixture.h"
#include <cstring>
#include <map>
#include "attr_fns.h"
#include "attr_list.h"
#include "lex_read.h"
#include "lex_scan.h"
#include "misc.h"
#include "pending.h"
#include "scrin.h"
#include "terminals.h"
#include "uninstall.h"
#include "getparam.h"

using V = std::vector<std::string>;

// Each test starts from one attribute set and the three terminals N, V and DET, so category 0
// holds the N entries and category 1 the V entries; SetUp clears every table before reading its
// text, and TearDown clears them again.
class Lexicon : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        clearattributes();
        clear_terminals();
        clearlexicon();
        clear_restored();
        // The declaration order fixes the type numbers the stored records use: GENDER is read
        // first and NUMBER second, which is why fem appears as \x19\x01\x02 and sing as
        // \x19\x02\x01 in the expected records below.
        readattr(write("attr", "GENDER (masc, fem) NUMBER (sing, plur) "
                               "TENSE (past < anytime, present < anytime, anytime)")
                     .c_str());
        // The lexicon reader needs these terminals to resolve each entry's category field; an
        // entry naming any other category is refused with "Terminal not found".
        read_terminals(write("tmnl", "N V DET").c_str());
        initdict();
        // Lookup and delay counters are zeroed so a test calling getwords or vfreq starts with no
        // lookup record in use, and clearing lines empties the captured log.
        delayptr = 0;
        d_table_count = 0;
        lines.clear();
    }
    // The tables are cleared in the reverse of the order SetUp filled them, the lexicon before the
    // terminals and attributes its records refer to.
    void TearDown() override {
        clearlexicon();
        clear_restored();
        clear_terminals();
        clearattributes();
        EngineTest::TearDown();
    }
    // Read a lexicon text; the log lines it wrote, without the closing lines.
    V load(const std::string &text) {
        lines.clear();
        readdict(write("lex", text).c_str());
        V out;
        // rfind with position 0 is a prefix test, so only the closing summary lines are dropped
        // and every error line is kept in order.
        for (const std::string &l : log())
            if (l.rfind("Finished reading", 0) != 0 && l.rfind("Total Words", 0) != 0)
                out.push_back(l);
        return out;
    }
    // The records of a category, newest first.
    static V records(int cat) {
        V out;
        // Walking the previous links from the category's head gives the newest record first, since
        // each record read is linked in front of the one before.
        for (recnode *rn = dictionary[cat]; rn; rn = rn->previous)
            out.push_back(rn->recordptr);
        return out;
    }
    // A list of one compound, from its text form.
    static attr_list query(const char *text) {
        attr_list l = nullptr;
        // A null text gives an empty list, which the matchers treat as no attribute restriction.
        if (text == nullptr) return l;
        // The text is parsed into a compound that make_comp_attr then builds, and that compound
        // becomes the list's only entry.
        text_to_comp_array((const unsigned char *)text, 0);
        add_attr_to_list(&l, make_comp_attr());
        return l;
    }
};

static std::string err(const char *a, const char *b = "", const char *pos = "") {
    // Each part is followed by one space, so err("Terminal not found:", "X", "\"a\"") gives "ERROR
    // lexicon input \"a\" Terminal not found: X ".
    return std::string("ERROR lexicon input ") + pos + " " + a + " " + b + " ";
}

TEST_F(Lexicon, TerminalsAreNumberedAndRepeatsReported) {
    clear_terminals();
    read_terminals(write("t", "N V N ( ADJ").c_str());
    EXPECT_EQ(terminal_count, 3);
    EXPECT_EQ(lookup_terminal("ADJ"), 2);
    // The lookup stops at a '|', so a category field followed by the rest of a record still finds
    // V.
    EXPECT_EQ(lookup_terminal("V|rest|"), 1);
    EXPECT_EQ(lookup_terminal("X"), -1);
    EXPECT_EQ(log()[0], "ERROR terminals input  Repeated terminal N ");
    EXPECT_EQ(log()[1], "ERROR terminals input  Unexpected symbol char '(' ");
}

TEST_F(Lexicon, A129thCategoryIsRefused) {
    clear_terminals();
    std::string text;
    for (int i = 0; i < 130; i++)
        text += "C" + std::to_string(i) + " ";
    read_terminals(write("t", text).c_str());
    // The 130 names fill the table with C0 to C127, and each of the two left over is reported once
    // as a full table.
    EXPECT_EQ(terminal_count, MAXTERMINALS);
    EXPECT_EQ(count("ERROR terminals input  Table full C128 "), 1);
    EXPECT_EQ(count("ERROR terminals input  Table full C129 "), 1);
    EXPECT_EQ(lookup_terminal("C127"), 127);
}

// The frequency field is always stored as four digits: absent gives 0001, 10 gives 0010, 12345 and
// larger clamp to 9999, a minus sign is dropped and letters give 0000; missing later fields are
// padded with empty ones.
TEST_F(Lexicon, StoredRecords) {
    struct {
        const char *line, *record;
    } cases[] = {
        {"\"maison\"|N|fem|10|", "\"maison\"|N|\x19\x01\x02 |0010|||"},
        {"\"a\"|N|", "\"a\"|N||0001|||"},
        {"\"a\"|N||12345|x|y|z|w|", "\"a\"|N||9999|x|y|z|w|"},
        {"\"a\"|N||-5|", "\"a\"|N||0005|||"},
        {"\"a\"|N||99999999999|", "\"a\"|N||9999|||"},
        {"\"a\"|N||abc|", "\"a\"|N||0000|||"},
        {"\"a\"|N|sing.fem, masc|3", "\"a\"|N|\x19\x01\x01 \x19\x02\x01.\x19\x01\x02 |0003|||"},
        {"\"a\"|N|NUMBER,<anytime|", "\"a\"|N|\x19\x02\xff <\x19\x03\x02 |0001|||"},
        {"_ilt_ x|N|", "\x0c"
                       "x|N||0001|||"},
        {"\\rword|N|", "word|N||0001|||"},
    };
    for (auto &c : cases) {
        // Each case starts from an empty lexicon so records(0) holds only that case's entry.
        clearlexicon();
        initdict();
        EXPECT_EQ(load(c.line), V{}) << c.line;
        EXPECT_EQ(records(0), V{c.record}) << c.line;
    }
}

TEST_F(Lexicon, EntryErrorsRejectOnlyTheirEntry) {
    // Fourteen attributes in one compound, and twenty-six compounds, each overflow the coded field
    // and refuse the entry.
    std::string fourteen = "fem";
    for (int i = 1; i < 14; i++)
        fourteen += ".fem";
    std::string many;
    for (int i = 0; i < 26; i++)
        many += "fem,";
    struct {
        std::string line;
        V errors;
        int stored;
    } cases[] = {
        {"\"a\"|N", {err("Entry has fewer than two complete fields", "", "\"a\"")}, 0},
        {"\"a\"|X|", {err("Terminal not found:", "X", "\"a\"")}, 0},
        {"\"a\"|N|fem.blue|", {err("Unknown attribute", "blue", "\"a\"")}, 0},
        {"\"a\"|N|fem;|", {err("Unexpected character in attribute field", "", "\"a\"")}, 1},
        {"\"a\"|N|" + fourteen + "|", {err("Entry is too long", "", "\"a\"")}, 0},
        {"\"a\"|N|" + many + "|", {err("Entry is too long", "", "\"a\"")}, 0},
        {"{only a comment}", {}, 0},
        {"", {}, 0},
    };
    for (auto &c : cases) {
        clearlexicon();
        initdict();
        // A good entry follows every bad one, so the count of stored records shows reading carries
        // on after the error and loses only the bad entry.
        EXPECT_EQ(load(c.line + "\n\"ok\"|N|\n"), c.errors) << c.line;
        // The "fem;" case logs an error yet still stores its entry, so stored is 1 there.
        EXPECT_EQ(int(records(0).size()), c.stored + 1) << c.line;
        EXPECT_EQ(lex_entries, c.stored + 1);
    }
}

TEST_F(Lexicon, LineLengthLimit) {
    std::string prefix = "a|N||0001|", body;
    for (int len : {1023, 1024, 5000}) {
        body.clear();
        // The prefix is 10 characters, so for length 1023 the body grows to 1012 characters, the
        // last of them a comma that is then turned into y; the closing '|' brings the line to the
        // exact length.
        while (int(prefix.size() + body.size()) < len - 1)
            body += (body.size() % 2) ? "," : "x";
        if (body.back() == ',') body.back() = 'y';
        std::string line = prefix + body + "|";
        ASSERT_EQ(int(line.size()), len);
        clearlexicon();
        initdict();
        V errors = load(line + "\n");
        if (len == 1023) {
            EXPECT_EQ(errors, V{});
            // The stored record ends in one more '|' than the line, the same padding the short
            // records above get.
            EXPECT_EQ(records(0), V{line + "|"});
        } else {
            // 1023 characters is the longest line accepted; 1024 and 5000 are refused whole, named
            // by the entry's word.
            EXPECT_EQ(errors, V{err("Entry is too long", "", "a")});
            EXPECT_EQ(records(0), V{});
        }
    }
}

TEST_F(Lexicon, OnlyFiftyErrorsAreWritten) {
    std::string text;
    for (int i = 0; i < 60; i++)
        text += "\"a\"|X|\n";
    // Only fifty error lines are written, though the closing total counts all sixty errors.
    EXPECT_EQ(load(text).size(), 50u);
    EXPECT_EQ(log().back(), "Total Words: 0. Number of Errors: 60");
}

TEST_F(Lexicon, RecordsReadBackAreBounded) {
    std::string text;
    for (int i = 0; i < MAXRESTORED + 3; i++)
        text += "\"w\"|N|\n";
    // file_operation supplies the middle of each error line, as "lexicon input" does for readdict,
    // and is reset at the end so later tests get no stale label.
    file_operation = "stored tree input";
    lex_errors = 0;
    ASSERT_TRUE(openfile(write("st", text).c_str(), 1));
    int accepted = 0;
    while (v_peep() != T_EOF)
        accepted += readentry(0);
    EXPECT_EQ(accepted, MAXRESTORED);
    EXPECT_EQ(lastrestored, MAXRESTORED);
    // Read-back records are chained like the dictionary's, each pointing at the one read before
    // it.
    EXPECT_EQ(restoredlexarray[1]->previous, restoredlexarray[0]);
    // Each of the three records beyond the table's size is refused with its own error line.
    EXPECT_EQ(count("ERROR stored tree input \"w\" Table full  "), 3);
    file_operation = "";
}

TEST_F(Lexicon, FieldsSkipCodedAttributes) {
    load("\"a\"|N|sing|7|five|six|\n");
    // NUMBER is type 2 and sing value 1; '|' as a type or value byte must not count.
    std::string rec = records(0)[0];
    // Fields are numbered from 1 (word, category, attributes, frequency), so field 4 starts at the
    // frequency; a field past the end gives an empty string.
    EXPECT_STREQ(getfieldptr(rec.c_str(), 4), "0007|five|six|");
    EXPECT_STREQ(getfieldptr(rec.c_str(), 9), "");
    char coded[] = "w|N|\x19|\x7c |0002|f5|";
    // Here both the type and the value byte after \x19 are '|', and the field count still skips
    // them.
    EXPECT_STREQ(getfieldptr(coded, 5), "f5|");
    EXPECT_EQ(getfrequency(coded), 2);
}

TEST_F(Lexicon, AttributeMatching) {
    struct {
        const char *field, *query;
        int match;
    } cases[] = {
        {"fem", "fem", 1},       {"fem", "masc", 0},        {"NUMBER", "sing", 1},
        {"<anytime", "past", 1}, {"anytime", "past", 0},    {"fem.sing", "fem.sing", 1},
        {"fem", "fem.sing", 0},  {"masc, sing", "sing", 1}, {"", "sing", 0},
        {"sing", nullptr, 1},    {"plur, past", "sing", 0},
    };
    for (auto &c : cases) {
        clearlexicon();
        initdict();
        load(std::string("\"w\"|N|") + c.field + "|\n");
        attr_list q = query(c.query);
        EXPECT_EQ(match_attr(records(0)[0].c_str(), q), c.match) << c.field << " / " << c.query;
        purge_attr_list(&q);
    }
}

TEST_F(Lexicon, MatchingStopsAtFiftyCompounds) {
    std::string rec = "\"w\"|N|";
    for (int i = 0; i < 60; i++)
        rec += "\x19\x01\x01 ";
    rec += "\x19\x02\x01 |0001|||";
    attr_list q = query("sing");
    // The record carries sixty fem compounds before the sing one, and the matcher stops after
    // MAXLEXATT of them, so sing is never reached.
    EXPECT_EQ(match_attr(rec.c_str(), q), 0); // the 61st compound is never looked at
    EXPECT_EQ(lexatt_index, MAXLEXATT);
    purge_attr_list(&q);
}

TEST(Wildcards, MatchWild) {
    struct {
        const char *pattern, *string;
        int pterm, sterm, match;
    } cases[] = {
        {"ma*", "maison", 0, 0, 1},
        {"*on", "maison", 0, 0, 1},
        {"m*s*n", "maison", 0, 0, 1},
        {"m*x", "maison", 0, 0, 0},
        {"maison", "mais", 0, 0, 0},
        {"mais", "maison", 0, 0, 0},
        {"", "", 0, 0, 1},
        {"*", "", 0, 0, 1},
        {"a*b*c", "abxbc", 0, 0, 1},
        {"*a", "aaa", 0, 0, 1},
        {"Ma*", "maison", 0, 0, 0},
        {"ma*\"|N", "maison\"|N|", '"', '"', 1},
        {"mai*", "mai", 0, '"', 1},
        {"x", "x|y", '|', '|', 1},
        {"mais*", "mai", '"', '"', 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(match_wild(c.pattern, c.string, c.pterm, c.sterm), c.match)
            << c.pattern << " " << c.string;
}

TEST(Wildcards, ListsAndRestrictions) {
    // List items are separated by ',', ';' or ':' and the list ends at '|'; an item must match
    // whole, and a quoted item keeps its comma.
    EXPECT_EQ(match_list("a*", "b,abc;d|", 0), 1);
    EXPECT_EQ(match_list("d", "b,abc:d|x", 0), 1);
    EXPECT_EQ(match_list("x", "b,abc|x", 0), 0);
    EXPECT_EQ(match_list("x", "|x", 0), 0);
    EXPECT_EQ(match_list("\"a,b\"", "\"a,b\",c|", 0), 1);
    EXPECT_EQ(match_list("b", "ab", 0), 0);
    // Every pattern in the pattern list must find a match, so the unmatched d makes the whole list
    // fail.
    EXPECT_EQ(match_pattlist("a*,c|", "abc,c|"), 1);
    EXPECT_EQ(match_pattlist("a*,d|", "abc,c|"), 0);
    const char *rec = "\"w\"|N||0001|abc||";
    struct {
        const char *lsp;
        int match;
    } cases[] = {
        {nullptr, 1},           {"?|?|?|?|a*", 1},      {"?|?|?|?|?|", 1},
        {"?|?|?|?|x*", 0},      {"?|?|?|?||", 0},       {"?|?|?|?|abc|", 1},
        {"?|?|?|?|?||", 1},     {"?|?|?|0*|a*,c", 0},   {"?|?|?|0*|a*,abc", 1},
        {"?|?|?|?|?|?|?|q", 0}, {"?|?|?|?|?|?|?|?", 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(match_lsp(c.lsp, rec), c.match) << (c.lsp ? c.lsp : "none");
}

TEST_F(Lexicon, ExactWord) {
    load("\"maison\"|N|\n\"mais\"|N|\n\"chat\"|N|\n");
    // The list is newest first (chat, mais, maison), so the wildcard "ma*" finds mais before
    // maison.
    recnode *list = dictionary[0];
    struct {
        const char *word, *found;
    } cases[] = {
        {"\"maison\"", "\"maison\"|N||0001|||"},
        {"\"mais\"", "\"mais\"|N||0001|||"},
        {"\"ma*\"", "\"mais\"|N||0001|||"},
        {"\"x\"", nullptr},
        {"", nullptr},
        {"\"", nullptr},
        {"\"chat", "\"chat\"|N||0001|||"},
    };
    for (auto &c : cases) {
        recnode *r = exactword(c.word, list);
        if (c.found)
            EXPECT_STREQ(r ? r->recordptr : "none", c.found) << c.word;
        else
            EXPECT_EQ(r, nullptr) << c.word;
    }
    // Without quotes in the record the comparison reaches the record's end and fails instead of
    // running on.
    char bare[] = "maison|N||0001|||"; // no quotes: the matcher stops at the end
    recnode rn = {nullptr, bare};
    EXPECT_EQ(exactword("\"aison", &rn), nullptr);
}

TEST_F(Lexicon, FrequencyChanges) {
    struct {
        const char *freq;
        int vf;
        const char *after;
    } cases[] = {{"0010", -1, "0010"}, {"0010", -2, "0015"}, {"0010", -3, "0020"},
                 {"0011", -4, "0005"}, {"0001", -4, "0000"}, {"0010", -9, "0010"},
                 {"0010", 7, "0007"},  {"9998", -3, "9999"}, {"0010", 12345, "9999"}};
    for (auto &c : cases) {
        std::string rec = std::string("\"w\"|N||") + c.freq + "|||";
        apply_vf(rec.data(), c.vf);
        EXPECT_EQ(rec, std::string("\"w\"|N||") + c.after + "|||") << c.freq << " " << c.vf;
    }
    // A frequency field that is not four digits is left untouched.
    char broken[] = "\"w\"|N||12|||";
    apply_vf(broken, 5);
    EXPECT_STREQ(broken, "\"w\"|N||12|||");
}

TEST_F(Lexicon, WeightedChoiceFollowsTheFrequencies) {
    // Within N the frequencies 1, 2, 0 and 7 add up to 10, so each word should be drawn in
    // proportion freq/10, and the V entry must never appear.
    load("\"un\"|N||1|\n\"deux\"|N||2|\n\"zero\"|N||0|\n\"sept\"|N||7|\n\"verbe\"|V||5|\n");
    // A fixed seed makes the draws repeatable, so the one-percent tolerance gives a stable result.
    reseed(12345);
    std::map<std::string, int> counts;
    t_dict_lookup l = {};
    l.cls = (char *)"N";
    l.vf = -1;
    const int draws = 20000;
    for (int i = 0; i < draws; i++) {
        getdictent(&l);
        ASSERT_EQ(l.error, 0);
        // The count key is the word with its quotes, cut at the closing quote.
        counts[std::string(l.dictionary, strchr(l.dictionary + 1, '"') + 1)]++;
    }
    EXPECT_EQ(counts.count("\"zero\""), 0u);
    EXPECT_EQ(counts.count("\"verbe\""), 0u);
    EXPECT_NEAR(counts["\"un\""], draws / 10, draws / 100);
    EXPECT_NEAR(counts["\"deux\""], draws * 2 / 10, draws / 100);
    EXPECT_NEAR(counts["\"sept\""], draws * 7 / 10, draws / 100);
}

TEST_F(Lexicon, ChoiceWithPreferenceRestrictionAndChange) {
    load("\"maison\"|N|fem|1|a|\n\"mur\"|N|masc|1|b|\n\"mer\"|N|fem|1|b|\n");
    t_dict_lookup l = {};
    l.cls = (char *)"N";
    l.vf = -1;
    l.preferredchoice = (char *)"m*r";
    getdictent(&l);
    // Only mur and mer fit the preferred pattern, so the candidate count is two.
    EXPECT_EQ(numnodes, 2);
    l.attributes = query("fem");
    getdictent(&l);
    ASSERT_EQ(l.error, 0);
    EXPECT_STREQ(l.dictionary, "\"mer\"|N|\x19\x01\x02 |0001|b||");
    l.preferredchoice = nullptr;
    l.fields = (char *)"?|?|?|?|a";
    l.vf = -4; // 0001 halves to 0000: never chosen again
    getdictent(&l);
    // The change is written into the stored record itself, so maison's frequency drops to 0000
    // there.
    EXPECT_STREQ(l.dictionary, "\"maison\"|N|\x19\x01\x02 |0000|a||");
    l.vf = -1;
    getdictent(&l);
    // With maison's frequency now zero no entry can be drawn: error 3 and a null record.
    EXPECT_EQ(l.error, 3);
    EXPECT_EQ(l.dictionary, nullptr);
    purge_attr_list(&l.attributes);
    l.cls = (char *)"X";
    getdictent(&l);
    EXPECT_EQ(l.error, 1);
}

TEST_F(Lexicon, GetwordsReportsFailedLookups) {
    load("\"chat\"|N|masc|\n");
    const char *classes[] = {"N", "X", "V", ""};
    for (int i = 0; i < 4; i++) {
        // The lookups are N (found), X (not a terminal), V (a terminal with no entries) and an
        // empty class not pointed at, which adds no log line.
        dict_table[i] = {};
        // The class is a heap copy so release_lookup can free it.
        dict_table[i].cls = v_strdup(classes[i]);
        dict_table[i].vf = -1;
        dict_table[i].pointed_at = i != 3;
    }
    d_table_count = 4;
    lines.clear();
    getwords(0);
    EXPECT_STREQ(dict_table[0].dictionary, "\"chat\"|N|\x19\x01\x01 |0001|||");
    EXPECT_EQ(log(),
              (V{"ERROR   Terminal not found: X ", "ERROR   No lexical entry found for V "}));
    for (int i = 0; i < 4; i++)
        release_lookup(&dict_table[i]); // no freed class is left behind for the next test
    d_table_count = 0;
}

TEST_F(Lexicon, PrintlexListsCategoryByCategoryNewestFirst) {
    load("\"a\"|V|\n\"b\"|N|\n\"c\"|N|\n");
    lines.clear();
    printlex();
    // Categories are listed in terminal order, N before V, each newest first.
    EXPECT_EQ(log(), (V{"\"c\"|N||0001|||", "\"b\"|N||0001|||", "\"a\"|V||0001|||"}));
}

class LexCommands : public Lexicon {
  protected:
    void SetUp() override {
        Lexicon::SetUp();
        // installed starts empty so each test sees only the bits its own commands set.
        installed = 0;
        synstat = userstat = 0;
    }
    void TearDown() override {
        // TearDown uninstalls with every bit in the mask set, whatever the test installed.
        uninstall(0x1fff);
        Lexicon::TearDown();
    }
    void run(void (*op)(), const std::string &path) {
        // The command takes its file name from curfile.
        strcpy(curfile, path.c_str());
        op();
    }
};

TEST_F(LexCommands, LexiconNeedsTerminalsAndAddsOnTop) {
    // A carriage return is stacked as a keystroke for a command that waits on the keyboard.
    pushfn("\r");
    run(vreadlex, write("l", "\"chat\"|N|\n"));
    // A lexicon is refused while no terminals are installed.
    EXPECT_EQ(installed, 0);
    run(vreadterm, write("t", "N V"));
    EXPECT_EQ(installed, 0x20);
    run(vreadlex, write("l", "\"chat\"|N|\n"));
    EXPECT_EQ(installed, 0x60);
    run(addlex, write("l2", "\"chien\"|N|\n"));
    // addlex links its entry on top of the existing ones instead of replacing them.
    EXPECT_EQ(records(0), (V{"\"chien\"|N||0001|||", "\"chat\"|N||0001|||"}));
    // The remembered name, at index 'L' - '@', is the file read by vreadlex, not the one added by
    // addlex.
    EXPECT_STREQ(nembofilename['L' - '@'], (dir / "l").c_str());
    lines.clear();
    run(vreadterm, write("t", "N V"));
    // Reading terminals again uninstalls both the terminals and the lexicon that depends on them,
    // freeing the dictionary.
    EXPECT_EQ(log().front(), "uninstalled: TM, LE");
    EXPECT_EQ(dictionary, nullptr);
}

TEST_F(LexCommands, VfreqChangesEveryMatch) {
    run(vreadterm, write("t", "N V"));
    run(vreadlex, write("l", "\"chat\"|N|masc, sing|10|\n\"chats\"|N|masc, plur|3|\n"
                             "\"maison\"|N|fem, sing|5|\n\"voir\"|V||3|\n"));
    // The node's attributes, preferred word and frequency change pick and change the
    // matching entries; the listing shows them changed.
    struct {
        const char *node;
        V listed;
    } cases[] = {
        {"N[masc] / + 40", {"\"chats\"|N|\x19\x01\x01 \x19\x02\x02 |0040|||",
                            "\"chat\"|N|\x19\x01\x01 \x19\x02\x01 |0040|||"}},
        {"N/\"ch*\"/$4", {"\"chats\"|N|\x19\x01\x01 \x19\x02\x02 |0020|||",
                          "\"chat\"|N|\x19\x01\x01 \x19\x02\x01 |0020|||"}},
        {"N[fem]/+99999999999", {"\"maison\"|N|\x19\x01\x02 \x19\x02\x01 |9999|||"}},
    };
    for (auto &c : cases) {
        strcpy(picstring, c.node);
        pushfn("\r\r");
        lines.clear();
        vfreq();
        V want{std::string("VF ") + c.node};
        want.insert(want.end(), c.listed.begin(), c.listed.end());
        EXPECT_EQ(log(), want) << c.node;
        // The lookup records used by each change are released once it is done.
        EXPECT_EQ(d_table_count, 0);
    }
    strcpy(picstring, "ADJ");
    pushfn("\r");
    lines.clear();
    vfreq(); // unknown category: refused
    EXPECT_EQ(log(), V{"VF ADJ"});
    EXPECT_EQ(d_table_count, 0);
    // With every lookup record in use the command is refused and the count is left as it was.
    d_table_count = MAXLOOKUPS; // no lookup record free: refused, nothing changes
    strcpy(picstring, "N/+40");
    pushfn("\r");
    lines.clear();
    vfreq();
    EXPECT_EQ(log(), V{"VF N/+40"});
    EXPECT_EQ(d_table_count, MAXLOOKUPS);
    d_table_count = 0;
}
