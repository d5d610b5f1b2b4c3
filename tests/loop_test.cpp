// The main loop: refusal rules, dispatch by view type, GOODBYE and the
// edit-operation table checked row by row.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "corutils.h"
#include "editor.h"
#include "ident.h"
#include "keyfeed.h"
#include "ops.h"
#include "scrout.h"

namespace {

// A corefile to run the loop on: the store's own start-up state when it is
// built, else one empty text line of our own.
struct Loop : ::testing::Test {
    // Static so the pointers stored into the corefile outlive each test, and SetUp can spot its
    // own ring when cc().lnptr still points at line; the initialisers make hdr and line point at
    // each other both ways, a ring holding one text line.
    static inline LINE hdr{}, line{};
    // Kind of the current line before SetUp forces K_TEXT; TearDown writes it back so a line owned
    // by the store leaves each test as it came.
    int savedkind = 0;

    void SetUp() override {
        // Keys still queued from an earlier test would otherwise be read by the first editor()
        // call.
        resetkeys();
        initcore();
        corenum = 1;
        // The ring is built only when the store has no current line or still holds the ring from a
        // previous test; otherwise the store's own start-up line is used unchanged.
        if (cc().lnptr == nullptr || cc().lnptr == &line) {
            hdr = {&line, &line, nullptr, K_EMPTY, 0, 0, 0};
            line = {&hdr, &hdr, nullptr, K_TEXT, 0, 0, 0};
            cc().header = &hdr;
            cc().lnptr = &line;
            // The cursor sits on the only line, so line number and count are both 1.
            cc().curline = cc().lncount = 1;
        }
        savedkind = cc().lnptr->object;
        // Every test starts on a text line; MasksByViewTypeAndLineKind then changes the kind case
        // by case.
        cc().lnptr->object = K_TEXT;
        cc().viewtype = 0;
        // View 0 with its own edit mask, which ViewAndEditMasks shows is the single bit 1.
        cureditmask = editmask[0];
        // Cleared in every corefile so EditedFlagFollowsTheRow and the GOODBYE test see only the
        // flags their own keys or settings raise.
        for (auto &c : core)
            c.edited = 0;
        visible = 0;
        full = 0;
        // repflag 1 lifts the repeat limit, as the last check of RepeatLimitCountsRunsOfOneCode
        // shows; a test that wants the limit clears it itself.
        repflag = 1;
    }
    void TearDown() override {
        // Undoes the kind change and restores the globals other suites rely on: no full store,
        // repeat limit lifted, display visible and no queued keys.
        cc().lnptr->object = savedkind;
        full = 0;
        repflag = 1;
        visible = 1;
        resetkeys();
    }
    // Run the loop over the keys until the keyboard ends; operations dispatched.
    long run(const std::string &keys) {
        // editor() reads the queued keys and returns once the keyboard runs dry, which kbdeof 1
        // confirms.
        resetkeys(keys);
        long before = opsrun;
        editor();
        EXPECT_EQ(kbdeof, 1);
        // opsrun counts dispatched operations, so the difference is what these keys ran; refused
        // keys add nothing.
        return opsrun - before;
    }
};

TEST_F(Loop, RepeatLimitCountsRunsOfOneCode) {
    // With repflag 0 a run of one code stops dispatching once that code's repeat limit is reached.
    repflag = 0;
    // Rub-out is row 5 with limit 20, so of 25 presses only 20 dispatch.
    EXPECT_EQ(run(std::string(25, '\x7f')), 20); // rub-out: limit 20
    EXPECT_EQ(run(std::string(5, '\x10')), 3);   // page up (^P): limit 3
    // Three ^P run, the fourth is over the limit, ^K breaks the run and runs, and the last ^P
    // starts a new run: 3 + 0 + 1 + 1 = 5.
    EXPECT_EQ(run("\x10\x10\x10\x10"
                  "\x0b\x10"),
              5); // another code restarts the count
    repflag = 1;
    // With the limit lifted all 25 rub-outs dispatch.
    EXPECT_EQ(run(std::string(25, '\x7f')), 25);
}

TEST_F(Loop, FullStoreRefusesTypingButNotRubOut) {
    // With the store marked full the keys that add text dispatch nothing, while rub-out and cursor
    // movement still run.
    full = 1;
    EXPECT_EQ(run("ab\x06"), 0); // typing and new line add text
    EXPECT_EQ(run("\x7f"), 1);
    EXPECT_EQ(run("\x0b"), 1); // cursor down needs no room
}

TEST_F(Loop, EditedFlagFollowsTheRow) {
    // Cursor right's row carries no E flag, so the corefile stays unedited.
    run("\x18"); // cursor right: no E flag
    EXPECT_EQ(cc().edited, 0);
    // Rub-out's row 5 carries E, and dispatching it marks the current corefile edited.
    run("\x7f"); // rub-out: E
    EXPECT_EQ(cc().edited, 1);
}

TEST_F(Loop, MasksByViewTypeAndLineKind) {
    // One mask check: the current line's kind, the view, the operation code, and whether refused()
    // should let it through.
    struct maskcase {
        int kind, view, code;
        bool runs;
    };
    const maskcase cases[] = {
        {K_RECORD, 2, 18, true}, // record line in rec/tmp: cursor down runs
        {K_RECORD, 0, 18, true}, // mask 0x7B admits view 0 whatever the kind
        {K_RECORD, 0, 2, false}, // typing into a record from the text view
        {K_RECORD, 1, 2, true},
        {K_FILE4, 2, 18, false}, // kind 4 is edited in no view; 0x7B lacks
                                 // view 2
        {K_FILE4, 0, 18, true},
        {K_FILE4, 4, 18, true},
        {K_FILE4, 0, 2, false},
        {K_FILE4, 7, 21, true}, // mask 0xFF: every view
        {K_TEXT, 7, 4, false},
        {K_TEXT, 6, 4, true},
        {K_MATH, 0, 4, false},
        {K_PICTURE, 4, 4, true},
    };
    // Each case sets the line kind, the view, that view's edit mask and the code in type, then
    // calls refused() directly without running the loop.
    for (const auto &c : cases) {
        cc().lnptr->object = c.kind;
        cc().viewtype = c.view;
        cureditmask = editmask[c.view];
        type = c.code;
        // Reset before each check so every case starts from the same count.
        opcount = 0;
        EXPECT_EQ(refused() == 0, c.runs)
            << "kind " << c.kind << " view " << c.view << " code " << c.code;
    }
    // Code 18 in view 2 dispatches downfield, the same entry row 18 of the documented table lists.
    EXPECT_EQ(edittable[18].operatn[2], downfield);
}

TEST_F(Loop, GoodbyeWarnsAndRubOutKeepsTheEditor) {
    // Two edited corefiles mean two warnings before the editor may be left.
    core[2].edited = core[5].edited = 1;
    mode = 0;
    corenum = 3;
    del = 2; // the answer to the first warning: rub-out
    pushfn("\x7f");
    // After the rub-out GOODBYE gives up: no overflow flag, and mode and the current corefile stay
    // as they were.
    goodbye();
    EXPECT_EQ(overflg, 0);
    EXPECT_EQ(mode, 0); // still in command mode
    EXPECT_EQ(corenum, 3);

    resetkeys();
    mode = 0;
    del = 1; // return at every warning
    // One return per edited corefile carries GOODBYE past both warnings, setting overflg and mode
    // to 1 while corenum stays 3.
    pushfn("\r\r");
    goodbye();
    EXPECT_EQ(overflg, 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(corenum, 3);
    // TearDown works through cc(), so the current corefile goes back to the one SetUp prepared.
    corenum = 1;
}

TEST_F(Loop, IdentifyFormatsTheVariant) {
    // identify() waits for one answer, supplied by the queued return.
    del = 1;
    pushfn("\r");
    identify();
    // rfind from position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(std::string(versionbuffer).rfind("ALPHA date: ", 0), 0u) << versionbuffer;
    EXPECT_NE(std::string(versionbuffer).find("; time: "), std::string::npos);
}

// The edit-operation table, row by row as documented: code, flags, repeat limit,
// mask and the operation of views 0 to 7 ("-" is noop).
struct docrow {
    int code;
    // flags is a space-separated list of the letters L, E and F, or "-"; mask is a hex string or
    // "-" for none; ops holds NVIEWS names in view order.
    const char *flags;
    int limit;
    const char *mask;
    const char *ops;
};
// One row for each code from 0 to 106; EveryRowAsDocumented compares each against edittable.
const docrow documented[] = {
    {0, "-", 200, "-", "- - - - - - - -"},
    {1, "L F", 20, "0x7B", "retrn retrn downfield ldexit - retrn retrn viewterm"},
    {2, "E F", 200, "-", "bldtxt bldrec bldrec - - bldmath bldmath bldrec"},
    {3, "E F", 200, "-", "bldtxt bldrec bldrec - - bldmath bldmath bldrec"},
    {4, "E F", 200, "-", "bldtxt bldrec bldrec - grops bldmath bldmath bldrec"},
    {5, "E", 20, "-", "rubtxt rubrec rubrec lddelin rubgraph rubmath rubmath rubrec"},
    {6, "-", 200, "-", "- - - - - - - -"},
    {7, "-", 200, "-", "- - - - - - - -"},
    {8, "-", 200, "-", "- - - - - - - -"},
    {9, "-", 200, "-", "- - - - - - - -"},
    {10, "L F", 20, "0xFF", "nuline nuline nuline - nuline nuline nuline -"},
    {11, "F", 80, "-", "copytxt copytxt copytxt - pickpoint copytxt copytxt copytxt"},
    {12, "L", 200, "0xFF", "- - - - - - - -"},
    {13, "-", 200, "0xFF", "- - - - - - - -"},
    {14, "-", 200, "-", "- - - - - - - -"},
    {15, "-", 200, "-", "- - - - - - - -"},
    {16, "-", 200, "-", "- - - - - - - -"},
    {17, "-", 80, "-", "curleft curleft curleft ldleft picleft leftm leftm curleft"},
    {18, "L", 20, "0x7B", "downline downrec downfield lddown picdown downrec downm downfield"},
    {19, "-", 80, "-", "curright curright curright ldright picright rightm rightm curright"},
    {20, "L", 20, "0x7B", "upline uprec upfield ldup picup uprec upm upfield"},
    {21, "L", 200, "0xFF", "prcmnd prcmnd prcmnd - prcmnd prcmnd prcmnd -"},
    {22, "-", 200, "-", "inmode inmode inmode - - inmode inmode inmode"},
    {23, "E F", 200, "-", "reformat upfield upfield - remember upm upm upfield"},
    {24, "-", 200, "-", "extchk extchk extchk - - extchk extchk -"},
    {25, "-", 200, "0xFF", "makestars makestars makestars - - makestars makestars -"},
    {26, "L E", 200, "0xFF", "recover recover recover - - recover recover -"},
    {27, "L E", 200, "0xFF", "delete delete delete - droppoint delete delete -"},
    {28, "L", 3, "0xFF", "up_page up_page uprec - upline up_page uprec -"},
    {29, "-", 200, "-", "uclcsw uclcsw uclcsw - - uclcsw uclcsw uclcsw"},
    {30, "L", 3, "0xFF", "downpage downpage downrec - downline downpage downrec -"},
    {31, "-", 200, "0xFF", "find find find - - - - -"},
    {32, "L", 200, "0xFF", "resfind resfind resfind - nextitem resfind resfind -"},
    {33, "-", 200, "-", "tabset - - - addpic - - -"},
    {34, "-", 200, "0xFF", "tabcur downfield - ldexit - downm downm -"},
    {35, "L E F", 200, "0xFF", "copyop copyop copyop - copyop copyop copyop -"},
    {36, "E", 20, "-", "- - - - - - - -"},
    {37, "E F", 200, "-", "vcompsingle - - - - - - -"},
    {38, "-", 200, "-", "show show show show show show show -"},
    {39, "-", 200, "-", "vglobpre - - - - - - -"},
    {40, "L E F", 200, "-", "recword recfield recfield - - - - recfield"},
    {41, "-", 200, "-", "wildtxt wildrec wildrec - - - - -"},
    {42, "-", 200, "-", "compute0 compute0 compute0 - - - - -"},
    {43, "-", 200, "-", "compute0 compute0 compute0 - - - - -"},
    {44, "-", 200, "-", "compute0 compute0 compute0 - - - - -"},
    {45, "-", 200, "-", "compute0 compute0 compute0 - - - - -"},
    {46, "-", 200, "-", "compute0 compute0 compute0 - - - - -"},
    {47, "F", 200, "-", "mrgexp mrgexp mrgexp - - - - -"},
    {48, "F", 200, "-", "mrgtext mrgtext mrgtext - - - - -"},
    {49, "-", 200, "-", "reginc reginc reginc - - - - -"},
    {50, "-", 200, "-", "regclear regclear regclear - - - - -"},
    {51, "F", 200, "-", "- mrgassign mrgassign - - - - -"},
    {52, "F", 200, "-", "regdis regdis regdis - - - - -"},
    {53, "E F", 200, "-", "- - - - - bldmath bldmath -"},
    {54, "E F", 200, "-", "- - - - - recmath recmath -"},
    {55, "-", 200, "-", "- - - - - preview preview -"},
    {56, "-", 200, "-", "silent silent silent - silent silent silent -"},
    {57, "-", 200, "-", "- - - - - greencur greencur -"},
    {58, "E", 200, "-", "- - - - - instabrow instabrow -"},
    {59, "E", 200, "-", "- - - - - instabcol instabcol -"},
    {60, "-", 200, "-", "- - - - - downrow downrow -"},
    {61, "-", 200, "-", "- - - - - uprow uprow -"},
    {62, "-", 200, "-", "regshow regshow regshow - - - - -"},
    {63, "-", 200, "0xFF", "resnumber resnumber resnumber - - resnumber resnumber -"},
    {64, "-", 200, "0xFF", "rescheck rescheck rescheck - - rescheck rescheck -"},
    {65, "E F", 80, "-", "rectxt recrec recrec - previtem - - recrec"},
    {66, "-", 200, "-", "begline begline - - - - - -"},
    {67, "E F", 200, "-", "- mrgrec mrgrec - - - - -"},
    {68, "-", 200, "-", "endline endline - - - - - -"},
    {69, "E", 3, "-", "deline - - - - - - -"},
    {70, "-", 3, "-", "marleft - - - - - - -"},
    {71, "-", 3, "-", "maright - - - - - - -"},
    {72, "E F", 200, "-", "flushleft - - - - - - -"},
    {73, "E F", 200, "-", "flushright - - - - - - -"},
    {74, "E F", 200, "-", "fcenter - - - - - - -"},
    {75, "L E F", 200, "-", "splitline - - - - - - -"},
    {76, "E F", 200, "-", "joinline - - - - - - -"},
    {77, "E F", 80, "-", "repchar - - - - - - -"},
    {78, "E F", 200, "-", "repline copyfield copyfield - - - - copyfield"},
    {79, "E", 200, "-", "delword rubfield rubfield - - - - rubfield"},
    {80, "E", 200, "-", "delwordend - - - - - - -"},
    {81, "L", 200, "-", "xnextword - - - - - - -"},
    {82, "L", 200, "-", "xprevword - - - - - - -"},
    {83, "-", 200, "-", "makecstars - - - - - - -"},
    {84, "E", 200, "-", "deleterect - - - - - - -"},
    {85, "E F", 200, "-", "insertrect - - - - - - -"},
    {86, "E F", 200, "-", "copyrect - - - - - - -"},
    {87, "E F", 200, "-", "insertcols - - - - - - -"},
    {88, "E F", 200, "-", "overwrect - - - - - - -"},
    {89, "E", 200, "-", "cpclrrect - - - - - - -"},
    {90, "E F", 200, "-", "cpclrovrect - - - - - - -"},
    {91, "-", 200, "-", "clearallstars clearallstars clearallstars - - - - -"},
    {92, "-", 200, "-", "flipchar flipchar flipchar - - - - flipchar"},
    {93, "E F", 200, "-", "manynulines - - - - - - -"},
    {94, "-", 200, "-", "ldenter - - lddelout - - - -"},
    {95, "L", 200, "-", "xnextnumx - - - - - - -"},
    {96, "E F", 200, "-", "falign - - - - - - -"},
    {97, "-", 200, "-", "generate - - - - - - -"},
    {98, "-", 200, "0xFF", "resumelx resumelx resumelx - - - - -"},
    {99, "-", 200, "-", "vcompare - - - - - - -"},
    {100, "-", 200, "-", "nembo_moveblock - - - - - - -"},
    {101, "-", 200, "-", "nembo_sleep - - - - - - -"},
    {102, "-", 200, "-", "disp_sent - - - - - - -"},
    {103, "-", 200, "-", "vnewcompare - - - - - - -"},
    {104, "-", 200, "-", "venummorph - - - - - - -"},
    {105, "-", 200, "-", "scantext - - - - - - -"},
    {106, "-", 200, "-", "vmakepre - - - - - - -"},
};

using opfn = void (*)();
// Maps each name used in documented to the operation it stands for, with "delete" mapping to
// deleteblock; a name missing here makes at() throw and fails the test.
const std::map<std::string, opfn> opnames = {
    {"addpic", addpic},
    {"begline", begline},
    {"bldmath", bldmath},
    {"bldrec", bldrec},
    {"bldtxt", bldtxt},
    {"clearallstars", clearallstars},
    {"compute0", compute0},
    {"copyfield", copyfield},
    {"copyop", copyop},
    {"copyrect", copyrect},
    {"copytxt", copytxt},
    {"cpclrovrect", cpclrovrect},
    {"cpclrrect", cpclrrect},
    {"curleft", curleft},
    {"curright", curright},
    {"delete", deleteblock},
    {"deleterect", deleterect},
    {"deline", deline},
    {"delword", delword},
    {"delwordend", delwordend},
    {"disp_sent", disp_sent},
    {"downfield", downfield},
    {"downline", downline},
    {"downm", downm},
    {"downpage", downpage},
    {"downrec", downrec},
    {"downrow", downrow},
    {"droppoint", droppoint},
    {"endline", endline},
    {"extchk", extchk},
    {"falign", falign},
    {"fcenter", fcenter},
    {"find", find},
    {"flipchar", flipchar},
    {"flushleft", flushleft},
    {"flushright", flushright},
    {"generate", generate},
    {"greencur", greencur},
    {"grops", grops},
    {"inmode", inmode},
    {"insertcols", insertcols},
    {"insertrect", insertrect},
    {"instabcol", instabcol},
    {"instabrow", instabrow},
    {"joinline", joinline},
    {"lddelin", lddelin},
    {"lddelout", lddelout},
    {"lddown", lddown},
    {"ldenter", ldenter},
    {"ldexit", ldexit},
    {"ldleft", ldleft},
    {"ldright", ldright},
    {"ldup", ldup},
    {"leftm", leftm},
    {"makecstars", makecstars},
    {"makestars", makestars},
    {"manynulines", manynulines},
    {"maright", maright},
    {"marleft", marleft},
    {"mrgassign", mrgassign},
    {"mrgexp", mrgexp},
    {"mrgrec", mrgrec},
    {"mrgtext", mrgtext},
    {"nembo_moveblock", nembo_moveblock},
    {"nembo_sleep", nembo_sleep},
    {"nextitem", nextitem},
    {"nuline", nuline},
    {"overwrect", overwrect},
    {"picdown", picdown},
    {"pickpoint", pickpoint},
    {"picleft", picleft},
    {"picright", picright},
    {"picup", picup},
    {"prcmnd", prcmnd},
    {"preview", preview},
    {"previtem", previtem},
    {"recfield", recfield},
    {"recmath", recmath},
    {"recover", recover},
    {"recrec", recrec},
    {"rectxt", rectxt},
    {"recword", recword},
    {"reformat", reformat},
    {"regclear", regclear},
    {"regdis", regdis},
    {"reginc", reginc},
    {"regshow", regshow},
    {"remember", remember},
    {"repchar", repchar},
    {"repline", repline},
    {"rescheck", rescheck},
    {"resfind", resfind},
    {"resnumber", resnumber},
    {"resumelx", resumelx},
    {"retrn", retrn},
    {"rightm", rightm},
    {"rubfield", rubfield},
    {"rubgraph", rubgraph},
    {"rubmath", rubmath},
    {"rubrec", rubrec},
    {"rubtxt", rubtxt},
    {"scantext", scantext},
    {"show", show},
    {"silent", silent},
    {"splitline", splitline},
    {"tabcur", tabcur},
    {"tabset", tabset},
    {"uclcsw", uclcsw},
    {"up_page", up_page},
    {"upfield", upfield},
    {"upline", upline},
    {"upm", upm},
    {"uprec", uprec},
    {"uprow", uprow},
    {"vcompare", vcompare},
    {"vcompsingle", vcompsingle},
    {"venummorph", venummorph},
    {"vglobpre", vglobpre},
    {"viewterm", viewterm},
    {"vmakepre", vmakepre},
    {"vnewcompare", vnewcompare},
    {"wildrec", wildrec},
    {"wildtxt", wildtxt},
    {"xnextnumx", xnextnumx},
    {"xnextword", xnextword},
    {"xprevword", xprevword},
};

TEST(EditTable, EveryRowAsDocumented) {
    // The documented rows must cover exactly the NOPS edit codes.
    ASSERT_EQ(std::size(documented), size_t(NOPS));
    for (const docrow &d : documented) {
        // Looked up by the row's own code, not by its position in documented.
        const edtable &row = edittable[d.code];
        int flags = 0;
        // Each letter adds its side-effect bit and anything else adds 0, so "L E F" gives SE_L |
        // SE_E | SE_F and "-" gives 0.
        for (const char *f = d.flags; *f; f++)
            flags |= *f == 'L' ? SE_L : *f == 'E' ? SE_E : *f == 'F' ? SE_F : 0;
        // Base 16 lets stoi accept the 0x prefix, so "0x7B" gives 123; "-" means no mask, 0.
        int mask = d.mask[0] == '-' ? 0 : std::stoi(d.mask, nullptr, 16);
        EXPECT_EQ(row.sideffects, flags) << "code " << d.code;
        EXPECT_EQ(row.replimit, d.limit) << "code " << d.code;
        EXPECT_EQ(row.cmpmask, mask) << "code " << d.code;
        std::istringstream ops(d.ops);
        std::string name;
        for (int v = 0; v < NVIEWS; v++) {
            // A row with fewer than NVIEWS names stops the test here.
            ASSERT_TRUE(ops >> name) << "code " << d.code;
            // "-" stands for noop in whichever view it appears.
            opfn want = name == "-" ? noop : opnames.at(name);
            EXPECT_EQ(row.operatn[v], want) << "code " << d.code << " view " << v << " " << name;
        }
    }
}

TEST(EditTable, ViewAndEditMasks) {
    // Expected viewmask entries, one for each of the seven indexes checked.
    const int kinds[7] = {0x69, 0x86, 0x10, 0x60, 0, 0x69, 0};
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(viewmask[k], kinds[k]);
    // View v's edit mask is the single bit v: view 0 gives 1, view 2 gives 4, view 7 gives 128.
    for (int v = 0; v < NVIEWS; v++)
        EXPECT_EQ(editmask[v], 1 << v);
}

} // namespace
