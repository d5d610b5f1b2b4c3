// Compound attributes: parsing of their text form, delay records, matching, printing.
#include "engine_fixture.h"
#include <cstring>
#include "attr_fns.h"
#include "attr_list.h"
#include "indir_list.h"
#include "misc.h"
#include "pending.h"
#include "morphology.h"

// Each test starts with GENDER and NUMBER, each with two values, an EMPTY class with no values, no
// message lines, both delay pointers and MState at zero, and every variable slot null; TearDown
// purges the variables and the owned list.
class Compounds : public EngineTest {
  protected:
    attr_list owned = nullptr; // released after each test
    void SetUp() override {
        EngineTest::SetUp();
        clearattributes();
        readattr(write("a", "GENDER (masc, fem) NUMBER (sing, plur) EMPTY ()").c_str());
        lines.clear();
        // Delay records are handed out from delayptr, so zeroing it lets tests predict indices, as
        // DelayRecordsFromTheBuffer does with 1 and then 3.
        delayptr = global_delayptr = 0;
        MState = 0;
        for (comp_attr &v : variable_table)
            v = nullptr;
    }
    void TearDown() override {
        purge_attr_list(&owned);
        for (comp_attr &v : variable_table)
            purge_comp_attr(&v);
        clearattributes();
        EngineTest::TearDown();
    }
    static const unsigned char *u(const char *s) { return (const unsigned char *)s; }
    // Both helpers return 0 for an unknown name; otherwise they return the value or class that
    // lookup_attr left in att_value or att_class.
    static int num(const char *name) { return lookup_attr(name) ? att_value : 0; }
    static int typ(const char *name) { return lookup_attr(name) ? att_class : 0; }
    // A compound of new delay records parsed from text, kept in `owned`.
    comp_attr build(const char *text) {
        // The 1 flag lets a slash stay inside the compound; make_full_comp_attr then turns every
        // buffer entry, on both sides of a slash, into a new delay record.
        text_to_comp_array(u(text), 1);
        comp_attr c = make_full_comp_attr();
        add_attr_to_list(&owned, c);
        return c;
    }
    std::string printed(comp_attr c) {
        // print_comp_attr returns heap text, which is copied and then freed here.
        char *t = print_comp_attr(c);
        std::string s = t;
        free(t);
        return s;
    }
};

TEST_F(Compounds, ParsingFillsTheBuffer) {
    // The returned pointer is where parsing stopped, so the space and the following text are left
    // unread.
    const unsigned char *end = text_to_comp_array(u("masc.sing rest"), 0);
    EXPECT_STREQ((const char *)end, " rest");
    ASSERT_EQ(attr_index, 2);
    EXPECT_EQ(attr[0].type, typ("GENDER"));
    EXPECT_EQ(attr[0].value, num("masc"));
    EXPECT_EQ(attr[1].value, num("sing"));
    // all_values is 1 only while every entry names a value; a bare class name gives an open entry
    // with value -1 and clears it.
    EXPECT_EQ(all_values, 1);

    text_to_comp_array(u("GENDER"), 0);
    ASSERT_EQ(attr_index, 1);
    EXPECT_EQ(attr[0].value, -1);
    EXPECT_EQ(all_values, 0);

    // With flag 1 a slash is accepted and marks the entry that follows it with decon 1; the rest
    // keep 0.
    end = text_to_comp_array(u("/masc.sing"), 1);
    ASSERT_EQ(attr_index, 2);
    EXPECT_EQ(attr[0].decon, 1);
    EXPECT_EQ(attr[1].decon, 0);
    EXPECT_EQ(*end, 0);
    end = text_to_comp_array(u("masc/sing"), 0); // '/' ends the compound here
    EXPECT_EQ(attr_index, 1);
    EXPECT_STREQ((const char *)end, "/sing");
}

TEST_F(Compounds, VariableReferencesCopyTheirCurrentValues) {
    // duplicate_comp_attr keeps the record indices, so variable 3 holds fem and an open NUMBER in
    // the records that build made.
    variable_table[3] = duplicate_comp_attr(build("fem.NUMBER"));
    // The array form copies the variable's two entries and then adds masc, giving three entries.
    text_to_comp_array(u("\xff\x03.masc"), 0);
    ASSERT_EQ(attr_index, 3);
    EXPECT_EQ(attr[0].value, num("fem"));
    EXPECT_EQ(attr[1].type, typ("NUMBER"));
    EXPECT_EQ(attr[1].value, -1);
    EXPECT_EQ(attr[2].value, num("masc"));

    // The register shares the variable's records and makes new ones for names.
    int before = delayptr;
    // In the struct form the variable's records are shared, not copied, so only sing needs a new
    // record, at index before, and it is fixed because a value was named.
    text_to_comp_struct(u("\xff\x03.sing/masc"), 1);
    ASSERT_EQ(attr_seg_count(comp_attr_register), 3);
    EXPECT_EQ(comp_attr_element(comp_attr_register, 1), comp_attr_element(variable_table[3], 1));
    EXPECT_EQ(comp_attr_element(comp_attr_register, 3), before);
    EXPECT_EQ(delayptr, before + 1);
    EXPECT_EQ(delayed[before].fixed, 1);
    purge_comp_attr(&comp_attr_register);
}

TEST_F(Compounds, UnknownAndMalformedCompoundsAreDropped) {
    // Twenty-one entries are more than the parser takes; the error quotes the text from the
    // twenty-first entry on.
    std::string twentyone;
    for (int i = 0; i < 21; i++)
        twentyone += i ? ".masc" : "masc";
    struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"masc.bogus, x", "bogus, x"},
        {"\xff\x1a.masc", "\xff\x1a.masc"}, // variable 26
        {std::string("\xff\x00", 2), "\xff"},
        {twentyone + " tail", "masc tail"},
    };
    // Each bad case must leave the buffer empty, stop at the end, a space or a comma, log exactly
    // one error and leave the struct register null.
    for (auto &c : cases) {
        lines.clear();
        const unsigned char *end = text_to_comp_array(u(c.text.c_str()), 1);
        EXPECT_EQ(attr_index, 0) << c.text;
        EXPECT_TRUE(*end == 0 || *end == ' ' || *end == ',') << c.text;
        std::string shown = c.error;
        // The logged message shows each 0xFF byte as '?', so the expected text is rewritten the
        // same way.
        for (char &ch : shown)
            if ((unsigned char)ch == 0xFF) ch = '?';
        EXPECT_EQ(count("ERROR   Unknown attribute " + shown + " "), 1) << c.text;
        text_to_comp_struct(u(c.text.c_str()), 1);
        EXPECT_EQ(comp_attr_register, nullptr) << c.text;
    }
}

TEST_F(Compounds, DelayRecordsFromTheBuffer) {
    text_to_comp_array(u("masc/sing"), 1);
    // make_comp_attr takes only the entry before the slash (one record, delayptr 1);
    // make_full_comp_attr then takes both entries (delayptr 3).
    comp_attr plain = make_comp_attr();
    EXPECT_EQ(attr_seg_count(plain), 1);
    EXPECT_EQ(delayptr, 1);
    comp_attr full = make_full_comp_attr();
    EXPECT_EQ(attr_seg_count(full), 2);
    EXPECT_EQ(delayptr, 3);
    // dup_decon_comp_attr keeps just the first record, sharing its index with full.
    comp_attr kept = dup_decon_comp_attr(full);
    ASSERT_EQ(attr_seg_count(kept), 1);
    EXPECT_EQ(comp_attr_element(kept, 1), comp_attr_element(full, 1));
    // Decomposing writes full's two records back into the buffer, so the second entry is sing
    // again.
    decompose_comp_attr(full);
    EXPECT_EQ(attr_index, 2);
    EXPECT_EQ(attr[1].value, num("sing"));
    for (comp_attr *c : {&plain, &full, &kept})
        purge_comp_attr(c);
}

TEST_F(Compounds, DelayTableFullReusesTheLastRecord) {
    // Starting two short of MAXDELAY, three records are asked for: two report the overflow,
    // delayptr stays at MAXDELAY-1, and the third element is that last record, overwritten with
    // fem.
    delayptr = MAXDELAY - 2;
    text_to_comp_struct(u("masc.sing.fem"), 0);
    EXPECT_EQ(delayptr, MAXDELAY - 1);
    EXPECT_EQ(count("Delay table exceeded"), 2);
    EXPECT_EQ(comp_attr_element(comp_attr_register, 3), MAXDELAY - 1);
    EXPECT_EQ(delayed[MAXDELAY - 1].choice, num("fem"));
    purge_comp_attr(&comp_attr_register);
    // With the table still full, a new compound reuses MAXDELAY-1 again.
    text_to_comp_array(u("masc"), 0);
    comp_attr c = make_comp_attr();
    EXPECT_EQ(comp_attr_element(c, 1), MAXDELAY - 1);
    purge_comp_attr(&c);
}

TEST_F(Compounds, ListsKeepOneCopyOfEachInstance) {
    comp_attr a = build("masc.sing");
    // The duplicate shares a's record indices, which append_attr treats as already present.
    comp_attr same = duplicate_comp_attr(a);
    append_attr(&owned, same); // same indices: released, list unchanged
    EXPECT_EQ(attr_list_count(owned), 1);
    text_to_comp_array(u("masc.sing"), 0);
    append_attr(&owned, make_comp_attr()); // equal values, new records: appended
    EXPECT_EQ(attr_list_count(owned), 2);
    // A null compound is ignored.
    append_attr(&owned, nullptr);
    EXPECT_EQ(attr_list_count(owned), 2);

    attr_list other = duplicate_attr_list(owned);
    text_to_comp_array(u("fem"), 0);
    add_attr_to_list(&other, make_comp_attr());
    combine_attr_list(&owned, other); // only the compound not yet present is copied
    EXPECT_EQ(attr_list_count(owned), 3);
    // The compound copied from other is a separate object, not the one other holds.
    EXPECT_NE(attr_list_element(owned, 3), attr_list_element(other, 3));
    // Removing the second compound leaves a at the front.
    new_attr_remove(&owned, attr_list_element(owned, 2));
    EXPECT_EQ(attr_list_count(owned), 2);
    EXPECT_EQ(attr_list_element(owned, 1), a);
    purge_attr_list(&other);
    // Purging a list also sets the caller's pointer to null.
    EXPECT_EQ(other, nullptr);
}

TEST_F(Compounds, ComparisonLooksAtTheFirstArgumentsRecords) {
    comp_attr masc = build("masc");
    comp_attr open = build("GENDER");
    // An open record in the first argument matches any value in the second, but a value in the
    // first does not match an open second, and compounds of different lengths never match.
    EXPECT_FALSE(compare_comp_attr(masc, open));
    EXPECT_TRUE(compare_comp_attr(open, masc));
    EXPECT_FALSE(compare_comp_attr(masc, build("masc.sing")));
    attr_list list = nullptr;
    add_attr_to_list(&list, duplicate_comp_attr(masc));
    EXPECT_NE(find_attr_in_list(list, open), nullptr);
    // find_type_in_attr looks up the class of the given record and returns the list node whose
    // compound has it; sing's class NUMBER is in no entry, so null.
    EXPECT_EQ(find_type_in_attr(comp_attr_element(open, 1), list), list->first);
    EXPECT_EQ(find_type_in_attr(comp_attr_element(build("sing"), 1), list), nullptr);
    purge_attr_list(&list);
}

TEST_F(Compounds, MatchingSettlesAnOpenValueOnce) {
    comp_attr open = build("GENDER");
    int idx = comp_attr_element(open, 1);
    // Reseeding makes the draw repeatable; the first match fixes the open record on one drawn
    // value, and every later query is judged against that value.
    reseed(1);
    bool first = testformatch(owned, u("masc"));
    EXPECT_EQ(delayed[idx].fixed, 1);
    int drawn = delayed[idx].choice;
    EXPECT_TRUE(drawn == num("masc") || drawn == num("fem"));
    EXPECT_EQ(first, drawn == num("masc"));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(testformatch(owned, u("masc")), first);
    EXPECT_EQ(delayed[idx].choice, drawn);
    // An open query matches whatever value was drawn, but another class or another length fails.
    EXPECT_TRUE(testformatch(owned, u("GENDER"))); // an open query matches any value
    EXPECT_FALSE(testformatch(owned, u("sing")));
    EXPECT_FALSE(testformatch(owned, u("GENDER.NUMBER"))); // other length
}

TEST_F(Compounds, LexicalTransformationModeUsesItsOwnTable) {
    // MState 1 makes matching read lt_delayed: entry 0 is a settled fem and entry 1 an open
    // GENDER.
    MState = 1;
    lt_delayed[0] = {typ("GENDER"), num("fem"), 1};
    lt_delayed[1] = {typ("GENDER"), -1, 0};
    attr_list list = nullptr;
    comp_attr c0 = nullptr, c1 = nullptr;
    // c1 is added to the list before c0, so it is tried first.
    add_comp_attr(&c1, 1);
    add_comp_attr(&c0, 0);
    add_attr_to_list(&list, c1);
    add_attr_to_list(&list, c0);
    // find_attr reports c0, the compound holding the settled fem, as the match.
    EXPECT_EQ(testformatch(list, u("fem")) ? find_attr(list) : nullptr, c0);
    EXPECT_EQ(lt_delayed[1].choice, -1); // nothing settled in this mode
    EXPECT_FALSE(testformatch(list, u("masc")));
    // In this mode decomposing stores the lt_delayed index in ltindex.
    lt_decompose_comp_attr(c0);
    EXPECT_EQ(attr[0].ltindex, 0);
    purge_attr_list(&list);
    // SetUp also clears MState, but resetting it here keeps the test self-contained.
    MState = 0;
}

TEST_F(Compounds, ChoicesNeedValues) {
    comp_attr empty = build("EMPTY");
    comp_attr gender = build("GENDER");
    // Every open record that has values is settled; EMPTY has none, so it stays open with choice
    // -1.
    make_all_choices();
    EXPECT_EQ(delayed[comp_attr_element(empty, 1)].fixed, 0); // no value to choose
    EXPECT_EQ(delayed[comp_attr_element(empty, 1)].choice, -1);
    EXPECT_EQ(delayed[comp_attr_element(gender, 1)].fixed, 1);
    EXPECT_GE(delayed[comp_attr_element(gender, 1)].choice, 1);
    // Indices below 0 and at MAXDELAY lie outside the table; the test only needs these calls to
    // return.
    make_choice(-1);
    make_choice(MAXDELAY);
}

TEST_F(Compounds, PrintingNamesAndBounds) {
    build("masc.sing");
    build("fem");
    // A compound prints its entries joined by dots, and a list joins its compounds with a comma
    // and a space.
    EXPECT_EQ(printed(owned->first), "masc.sing");
    char *t = print_attr_list(owned);
    EXPECT_STREQ(t, "masc.sing, fem");
    free(t);
    // An open entry prints as its class name.
    EXPECT_EQ(printed(build("NUMBER.fem")), "NUMBER.fem");
    // A hundred long compounds overflow the print buffer, so the list text is cut to PRINTLEN-1
    // characters.
    for (int i = 0; i < 100; i++)
        build("masc.sing.fem.plur");
    t = print_attr_list(owned);
    EXPECT_EQ(strlen(t), size_t(PRINTLEN - 1));
    free(t);
    comp_attr bad = nullptr;
    // A record index of -5 has no class and prints as IllegalClass.
    add_comp_attr(&bad, -5);
    EXPECT_EQ(printed(bad), "IllegalClass");
    purge_comp_attr(&bad);
}

TEST_F(Compounds, SkippingACompoundStopsAtItsEnd) {
    struct {
        const char *text;
        int var, slash;
        size_t skipped;
    } cases[] = {{"a.b c", 0, 0, 3},         {"a/b c", 0, 0, 1},       {"a/b c", 0, 1, 3},
                 {"a\xff\x02.b c", 1, 0, 5}, {"a\xff\x02.b", 0, 0, 1}, {"a\xff", 1, 0, 2}};
    // The second argument lets a 0xFF byte and the byte after it be skipped as a variable
    // reference; the third lets the skip cross a slash; without them skipping stops at that byte.
    for (auto &c : cases)
        EXPECT_EQ(size_t(skip_compattr(u(c.text), c.var, c.slash) - u(c.text)), c.skipped)
            << c.text;
}

// Copies get their own tag and attribute strings, null attributes stay null, indices past the end
// give null, and purging the original leaves the copy readable.
TEST(IndirectionList, CopiesOwnTheirTexts) {
    indir_list list = nullptr;
    for (int i = 1; i <= 3; i++) {
        s_indirection *n = create_indir_node();
        n->fieldnum = i;
        n->tag = v_strdup(("tag" + std::to_string(i)).c_str());
        n->attributes = i == 2 ? nullptr : v_strdup("masc");
        add_to_indir_list(&list, n);
    }
    indir_list copy = duplicate_indir_list(list);
    EXPECT_EQ(indirect_count(copy), 3);
    EXPECT_NE(indir_list_element(copy, 1)->tag, indir_list_element(list, 1)->tag);
    EXPECT_STREQ(indir_list_element(copy, 3)->tag, "tag3");
    EXPECT_EQ(indir_list_element(copy, 2)->attributes, nullptr);
    EXPECT_EQ(indir_list_element(copy, 4), nullptr);
    indir_purge_list(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(indir_list_element(copy, 2)->fieldnum, 2);
    indir_purge_list(&copy);
}
