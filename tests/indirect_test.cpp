// Preselection lookup and references, values from a preselected word, the table index,
// indirection fields and the redirection of leaves.
#include "morph_fixture.h"
#include "indirect.h"
#include "indir_list.h"

using V = std::vector<std::string>;

// Two pronouns are loaded: "il" with fixed values and "on" whose GENDER is left open.
class Pre : public MorphTest {
  protected:
    void SetUp() override {
        MorphTest::SetUp();
        lexicon("\"il\"|PRON|masc,sing.third|5|\n"
                "\"on\"|PRON|GENDER.sing|5|\n");
    }
    static int status(const char *text) {
        // find_pst scans the whole text and leaves its result in pre_status, pre_match and
        // bad_pst.
        find_pst((const unsigned char *)text, 0);
        return pre_status;
    }
};

TEST_F(Pre, LookupStatuses) {
    // No preselection rules exist yet. bad_pst holds the name without its leading byte.
    EXPECT_EQ(status("\x0esing"), PST_NORULE);
    EXPECT_STREQ(bad_pst, "sing");
    pre_rule failed = pre("fem.plur", "");     // its node's lookup failed
    pre_rule ok = pre("masc.sing", rec("il")); // a word was chosen
    pre_rule bare = pre("first");              // no right-hand side
    struct Case {
        const char *text;
        int status;
        pre_rule match;
        const char *printed;
    } cases[] = {
        {"\x0e"
         "bogus",
         PST_ATTRERR, nullptr, "bogus"},
        {"plur.masc", PST_NOMATCH, nullptr, "plur.masc"},
        {"first", PST_NORHS, bare, "first"},
        {"fem.plur", PST_NOENTRY, failed, "fem.plur"},
        {"\x0emasc.sing", PST_OK, ok, "masc.sing"},
        {"GENDER.sing", PST_OK, ok, "GENDER.sing"},
        {"GENDER.NUMBER", PST_OK, ok, "GENDER.NUMBER"}, // the newest of two
        {"masc", PST_NOMATCH, nullptr, "masc"},         // one component never finds two
        {"PERSON", PST_NORHS, bare, "PERSON"},
    };
    // "GENDER.NUMBER" fits both two-part tags and the newer one, ok, is taken. A one-part "masc"
    // fits none of them, and "PERSON" fits the bare "first".
    for (const Case &c : cases) {
        EXPECT_EQ(status(c.text), c.status) << c.text;
        EXPECT_EQ(pre_match, c.match) << c.text;
        EXPECT_STREQ(bad_pst, c.printed) << c.text;
    }
    EXPECT_EQ(delayptr, 5); // the three tags only: lookups make no delay records
}

TEST_F(Pre, ReferenceForms) {
    pre("masc.sing", rec("il"));
    struct Case {
        const char *text;
        int form, status;
        size_t length; // what the reference spans
        int rows;      // attribute buffer rows afterwards
    } cases[] = {
        {"\x0emasc.sing]", AF_TAG, PST_OK, 10, 2},
        {"GENDER\x0emasc.sing,x", AF_COMPTAG, PST_OK, 16, 1},
        {"\x11GENDER.NUMBER\x0emasc.sing:", AF_COMPTAG, PST_OK, 24, 2},
        {"fem.plur]", AF_COMP, PST_OK, 8, 2},
    };
    for (const Case &c : cases) {
        pre_status = PST_OK;
        // analyze_pre returns the position just past the reference. That stops before the closing
        // "]", "," or ":", so 10 of the 11 characters in the first case.
        const unsigned char *end = analyze_pre((const unsigned char *)c.text);
        EXPECT_EQ(attr_form, c.form) << c.text;
        EXPECT_EQ(pre_status, c.status) << c.text;
        EXPECT_EQ(size_t(end - (const unsigned char *)c.text), c.length) << c.text;
        EXPECT_EQ(attr_index, c.rows) << c.text;
        // For compound forms the register keeps one segment per buffer row.
        if (c.form != AF_TAG) {
            EXPECT_EQ(attr_seg_count(comp_attr_register), c.rows) << c.text;
        }
        purge_comp_attr(&comp_attr_register);
    }
    lines.clear();
    pre_status = PST_NOMATCH;
    // bad_pst still names masc.sing: the plain compound in the last case did not replace it.
    pre_report();
    EXPECT_EQ(log(), V{err("Preselection: ", "No matching PST: ", "masc.sing")});
}

TEST_F(Pre, ValuesFromThePreselectedWord) {
    pre_rule p = pre("masc.sing", rec("il"));
    t_dict_lookup *lk = p->RHS->dictionary;
    text_to_comp_array((const unsigned char *)"masc", 0);
    add_attr_to_list(&lk->attributes, make_comp_attr());
    // This is the instance index of the masc compound attached to the lookup, which a GENDER
    // reference must return unchanged.
    int shared = comp_attr_element(lk->attributes->first, 1);

    analyze_pre((const unsigned char *)"GENDER\x0emasc.sing");
    purge_comp_attr(&comp_attr_register);
    comp_attr c = attr_from_pre(); // the lookup's own instance
    EXPECT_EQ(comp_attr_element(c, 1), shared);
    purge_comp_attr(&c);

    analyze_pre((const unsigned char *)"NUMBER.PERSON\x0emasc.sing");
    purge_comp_attr(&comp_attr_register);
    c = attr_from_pre(); // values from the entry: sing, third
    ASSERT_EQ(attr_seg_count(c), 2);
    EXPECT_STREQ(att_get_name(rec_of(c, 1).cls, rec_of(c, 1).choice), "sing");
    EXPECT_STREQ(att_get_name(rec_of(c, 2).cls, rec_of(c, 2).choice), "third");
    // sing and third come from the entry's own fixed values, so no compound is added to the
    // lookup.
    EXPECT_EQ(attr_list_count(lk->attributes), 1); // nothing drawn, nothing kept
    purge_comp_attr(&c);

    lines.clear();
    analyze_pre((const unsigned char *)"plur\x0emasc.sing");
    purge_comp_attr(&comp_attr_register);
    // plur is not among the entry's values, so no compound is returned and the reason is logged.
    EXPECT_EQ(attr_from_pre(), nullptr);
    EXPECT_EQ(log(), V{err("Preselection: ",
                           "requested attribute not present in lexical entry for: ", "masc.sing")});
}

TEST_F(Pre, AnOpenValueIsDrawnOnceAndKept) {
    pre_rule p = pre("fem", rec("on")); // the entry allows any gender
    t_dict_lookup *lk = p->RHS->dictionary;
    int values[2];
    // Both reads must give the same drawn GENDER. The first draw is fixed and stored on the
    // lookup, and the second read finds it.
    for (int &v : values) {
        analyze_pre((const unsigned char *)"GENDER.NUMBER\x0e"
                                           "fem");
        purge_comp_attr(&comp_attr_register);
        comp_attr c = attr_from_pre();
        ASSERT_EQ(attr_seg_count(c), 2);
        EXPECT_EQ(rec_of(c, 1).fixed, 1);
        v = rec_of(c, 1).choice;
        EXPECT_STREQ(att_get_name(rec_of(c, 2).cls, rec_of(c, 2).choice), "sing");
        purge_comp_attr(&c);
    }
    EXPECT_EQ(values[0], values[1]);
    EXPECT_EQ(attr_list_count(lk->attributes), 1); // the drawn compound, kept once
    EXPECT_TRUE(bool_from_pre());
}

// ---- the table index

TEST_F(Pre, TableIndex) {
    // The single leaf has no record, so its index comes from the node's own attributes.
    chain({nullptr});
    give(leaf[0], "plur.second");
    give(leaf[0], "PERSON");
    struct Case {
        const char *text;
        int index, size;
        V messages;
    } cases[] = {
        {"NUMBER.PERSON", 4, 6, {}},
        {"plur.second", 4, 6, {}},
        {"sing.first", 0, 6, {}},
        {"plur/PERSON", 1, 2, {}},
        {"/NUMBER.PERSON", 1, 3, {}},
        {"GENDER", -1, 0, {err("Table index attribute type not present in node")}},
        {"PERSON", -1, 0, {err("Table index attribute type not present in node")}}, // open
        {"", -1, 0, {}},
    };
    for (const Case &c : cases) {
        lines.clear();
        int size;
        // Sizes multiply over the named classes. NUMBER.PERSON gives 6 entries, and plur.second
        // sits at 1·3+1 = 4, with sing.first at 0.
        EXPECT_EQ(match_index(leaf[0], (const unsigned char *)c.text, &size), c.index) << c.text;
        if (c.index >= 0) {
            EXPECT_EQ(size, c.size) << c.text;
        }
        EXPECT_EQ(log(), c.messages) << c.text;
    }
    // In this state the attributes come from the leaf's lookup, which has none, so even NUMBER is
    // not found.
    MState = 1; // a lexical transformation reads the lookup's attributes
    int size;
    EXPECT_EQ(match_index(leaf[0], (const unsigned char *)"NUMBER", &size), -1);
    MState = 0;
}

// ---- indirection fields

class Indir : public MorphTest {
  protected:
    void SetUp() override {
        MorphTest::SetUp();
        // Field 5 of "ami" holds groups separated by ";". They are: "pro" with two pointers, an
        // untagged "ami", "bad" pointing to a word not in the lexicon, "m", "cat" with an unknown
        // category, an empty "none", and "q" whose quoted pointer contains "," and ";".
        lexicon("\"lui\"|PRON|masc,sing|5|\n"
                "\"elle\"|PRON|fem,sing|5|\n"
                "\"ami\"|N|masc|5|pro:\"lui\"/PRON,\"elle\"/PRON;\"ami\";bad:\"zzz\"/"
                "PRON;m:\"lui\"/PRON;"
                "cat:\"x\"/XX;none:;q:\"a,b;c\"/PRON|\n"
                "\"amie\"|N|fem|5|\"amie\"|\n");
    }
    static s_indirection *indirection(int field, const char *tag,
                                      const char *attributes = nullptr) {
        // Tag and attribute texts are copied with v_strdup, so the node owns its own strings.
        s_indirection *in = create_indir_node();
        in->fieldnum = field;
        in->tag = tag ? v_strdup(tag) : nullptr;
        in->attributes = attributes ? v_strdup(attributes) : nullptr;
        return in;
    }
};

TEST_F(Indir, ChoosingAPointer) {
    const char *ami = rec("ami");
    int lui = 0;
    // With two pointers under "pro", a thousand draws should give "lui" between 441 and 559 times,
    // and the category each time is PRON.
    for (int i = 0; i < 1000; i++) {
        ASSERT_NE(findtag(ami, 5, "pro"), nullptr);
        lui += strcmp(chosen_pointer, "lui") == 0;
        EXPECT_STREQ(category, "PRON");
    }
    EXPECT_GT(lui, 440);
    EXPECT_LT(lui, 560);
    struct Case {
        const char *tag;
        int field;
        const char *pointer, *cat;
        V messages;
    } cases[] = {
        {nullptr, 5, "ami", "", {}}, // the group without tag
        {"", 5, "ami", "", {}},
        {"q", 5, "a,b;c", "PRON", {}},
        {"none",
         5,
         nullptr,
         "",
         {std::string("No pointers found for tag none, field 5 in ") + ami}},
        {"pr", 5, nullptr, "", {std::string("Tag pr not present in field 5 of ") + ami}},
        {"pro", 6, nullptr, "", {std::string("Field 6 does not exist in ") + ami}},
        {"pro", 0, nullptr, "", {std::string("Field 0 does not exist in ") + ami}},
    };
    // A null or empty tag selects the untagged group, which has no category. "pr" does not match
    // "pro", and fields 0 and 6 do not exist in the record.
    for (const Case &c : cases) {
        lines.clear();
        const char *p = findtag(ami, c.field, c.tag);
        EXPECT_EQ(p ? std::string(p) : "-", c.pointer ? c.pointer : "-") << c.tag;
        if (p) {
            EXPECT_STREQ(category, c.cat) << c.tag;
        }
        EXPECT_EQ(log(), c.messages) << c.tag;
    }
}

TEST_F(Indir, OddFields) {
    std::string many = "t:";
    for (int i = 0; i < 30; i++)
        many += "\"w" + std::to_string(i) + "\"/C,";
    std::string longptr = "u:\"" + std::string(150, 'p') + "\"/" + std::string(60, 'c') + ";";
    struct Case {
        std::string field;
        const char *tag;
        std::string pointer, cat;
    } cases[] = {
        {many + "|", "t", "", "C"}, // 24 of the 30 are kept
        {longptr + "|", "u", std::string(99, 'p'), std::string(39, 'c')},
        {"v:\"\",\"\"|", "v", "", ""},  // pointers under two characters
        {"w:x|", "w", "", ""},          // no quotes: the same cut
        {"y:\"abc|", "y", "ab", ""},    // quote left open: ends at '|'
        {"z:\"ab\"/N", "z", "ab", "N"}, // no '|' at all
    };
    for (const Case &c : cases) {
        // Four "|" come before the test text, so it is field 5 of the record.
        std::string record = "\"r\"|N||0001|" + c.field;
        const char *p = findtag(record.c_str(), 5, c.tag);
        ASSERT_NE(p, nullptr) << c.field;
        if (c.tag[0] == 't') {
            EXPECT_EQ(str_index, 49);
            EXPECT_EQ(chosen_pointer[0], 'w');
            EXPECT_LT(atoi(chosen_pointer + 1), 24);
        } else {
            // A long pointer is cut to 99 characters and its category to 39. A pointer shorter
            // than two characters comes out empty.
            EXPECT_EQ(std::string(chosen_pointer), c.pointer) << c.field;
        }
        EXPECT_EQ(std::string(category), c.cat) << c.field;
    }
}

TEST_F(Indir, ForwardNextTag) {
    const char *field = "a:\"x;y\";b:\"z\"|rest";
    // The ";" inside the quotes does not end the tag; the next tag starts after the ";" that is
    // outside them.
    const char *second = forward_next_tag(field);
    EXPECT_STREQ(second, "b:\"z\"|rest");
    EXPECT_STREQ(forward_next_tag(second), "|rest");
    // A quote that stays open to the end of the text gives null and a logged message.
    EXPECT_EQ(forward_next_tag("c:\"open;"), nullptr);
    EXPECT_EQ(log(), V{err("[Indirection] Unexpected end of lexical entry")});
}

// ---- redirection

TEST_F(Indir, RedirectingALeaf) {
    chain({rec("ami")});
    treenode *n = leaf[0];
    give(n, "masc");
    int shared = comp_attr_element(n->attributes->first, 1);
    add_to_indir_list(&n->indirections, indirection(5, "m", "!GENDER,sing,bogus,sing]"));
    lines.clear();
    // The redirection takes the next free lookup slot, 1, and points the leaf at it, with the
    // category and record of "lui".
    process_indirections(top);
    ASSERT_EQ(d_table_count, 2);
    EXPECT_EQ(n->index, 1);
    EXPECT_EQ(n->dictionary, &dict_table[1]);
    EXPECT_STREQ(n->dictionary->cls, "PRON");
    EXPECT_EQ(n->dictionary->dictionary, rec("lui"));
    // The list: the node's own GENDER instance, then sing once (the second is new
    // instances too, so it is kept), the unknown name dropped.
    char *printed = print_attr_list(n->attributes);
    EXPECT_STREQ(printed, "masc, sing, sing");
    free(printed);
    EXPECT_EQ(comp_attr_element(n->attributes->first, 1), shared);
    EXPECT_EQ(log(), V{err("Unknown attribute", "bogus,sing]")});
    EXPECT_STREQ(dict_table[0].dictionary, rec("ami")); // the old record is left as it was
}

TEST_F(Indir, APointerWithoutCategoryKeepsTheOwnCategory) {
    chain({rec("ami")});
    add_to_indir_list(&leaf[0]->indirections, indirection(5, nullptr));
    process_indirect_ops(leaf[0]);
    EXPECT_STREQ(leaf[0]->dictionary->cls, "N");
    EXPECT_EQ(leaf[0]->dictionary->dictionary, rec("ami"));
    EXPECT_STREQ(leaf[0]->dictionary->preferredchoice, "ami");
}

TEST_F(Indir, AFailedRedirectionKeepsTheWord) {
    struct Case {
        const char *tag;
        V messages;
    } cases[] = {
        {"bad",
         {err("Unable to match indirection pointer"),
          "category: PRON, pointer: zzz, error number: 3"}},
        {"cat",
         {err("Unable to match indirection pointer"), "category: XX, pointer: x, error number: 1"}},
        {"none", {}},
    };
    chain({rec("ami")});
    treenode *n = leaf[0];
    give(n, "masc");
    // The list pointer is kept so that it can be checked unchanged after each failed redirection.
    attr_list before = n->attributes;
    for (const Case &c : cases) {
        indir_purge_list(&n->indirections);
        add_to_indir_list(&n->indirections, indirection(5, c.tag, "fem]"));
        add_to_indir_list(&n->indirections, indirection(5, "pro")); // never reached
        lines.clear();
        // The first failing indirection ends processing, so the second one, "pro", is never tried.
        process_indirect_ops(n);
        V got = log();
        // For "none" only the "No pointers found" line is logged, and it is dropped here.
        if (c.messages.empty()) got.erase(got.begin()); // the "No pointers found" line
        if (!c.messages.empty()) {
            EXPECT_EQ(got, c.messages) << c.tag;
        }
        EXPECT_EQ(n->dictionary, &dict_table[0]) << c.tag;
        EXPECT_EQ(n->index, 0) << c.tag;
        EXPECT_EQ(n->attributes, before) << c.tag;
        EXPECT_EQ(d_table_count, 1) << c.tag;
        EXPECT_EQ(dict_table[1].cls, nullptr) << c.tag; // the slot's parts were released
        EXPECT_EQ(dict_table[1].attributes, nullptr) << c.tag;
    }
    // The next redirection takes the slot cleanly.
    indir_purge_list(&n->indirections);
    add_to_indir_list(&n->indirections, indirection(5, "q"));
    process_indirect_ops(n);
    // "a,b;c" is no PRON word, so this attempt also leaves only the leaf's own slot.
    EXPECT_EQ(d_table_count, 1); // "a,b;c" matches no pronoun
}

TEST_F(Indir, NodesWithoutAWordAreNotRedirected) {
    chain({nullptr, rec("amie")});
    add_to_indir_list(&leaf[0]->indirections, indirection(5, "pro"));
    add_to_indir_list(&leaf[1]->indirections, indirection(7, "pro"));
    // Leaf 0 has no record and leaf 1's field 7 does not exist. Each is reported, in leaf order,
    // and no slot is added beyond the two leaves' own.
    process_indirections(top);
    EXPECT_EQ(log(),
              (V{"wrong tag or field number? tag pro in field 5",
                 std::string("Field 7 does not exist in ") + rec("amie"),
                 std::string("No proper pointer obtained: tag pro, field 7 in ") + rec("amie")}));
    EXPECT_EQ(d_table_count, 2);
}

TEST_F(Indir, AFullLookupTableStopsTheRedirection) {
    chain({rec("ami")});
    add_to_indir_list(&leaf[0]->indirections, indirection(5, "pro"));
    // With the table marked full there is no slot for the new word, so the leaf keeps index 0 and
    // the reason is logged last.
    d_table_count = MAXLOOKUPS;
    process_indirect_ops(leaf[0]);
    EXPECT_EQ(d_table_count, MAXLOOKUPS);
    EXPECT_EQ(leaf[0]->index, 0);
    EXPECT_EQ(log().back(), err("Unable to match indirection pointer", "no lookup record free"));
}
