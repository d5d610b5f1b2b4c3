// Procedures played by `kel -p`: loops, conditionals and one procedure calling another.
#include "kel_session.h"

#include <gtest/gtest.h>

namespace {

TEST(ProceduresE2E, LoopAndConditionalsTypeIntoTheCorefile) {
    TempDir dir;
    // Leave command mode; a counted loop types "ab" three times; a blank; a level
    // holding 4 passes the equality test (its else-part is skipped) and is popped;
    // the result of level 0 is still 0, so the positive test runs its else-part.
    dir.write("proc", "~{M}{$}~3~{<^}~ab~{>%}~ "
                      "~{$}~4~{=}~4 four~{:}~nope~{.%?}~pos~{:}~neg~{.}~\n");
    Kel k(dir, {"-p", "proc"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    PtyScreen &kel = k.pty;
    EXPECT_EQ(kel.row(2), "  ababab fourneg") << kel.text(); // after the two flag columns
    EXPECT_FALSE(kel.contains("nope")) << kel.text();
    EXPECT_FALSE(kel.contains("pos")) << kel.text();
    EXPECT_TRUE(k.leave(1).exitedWith(0)) << kel.text();
}

TEST(ProceduresE2E, AProcedureCallsAnotherAndContinuesAfterIt) {
    TempDir dir;
    dir.write("inner", "~{M}~b~{$}~2~{<^}~c~{>%}~");
    // The outer procedure opens a loop of its own around the call: the inner
    // procedure's loops must not disturb it, and it goes on once the inner one ends.
    dir.write("outer", "~{M}~A~{$}~2~{<^C}~prinner~{M}~-~{>%}~Z");
    Kel k(dir, {"-p", "outer"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    PtyScreen &kel = k.pty;
    EXPECT_EQ(kel.row(2), "  Abcc-bcc-Z") << kel.text();
    EXPECT_TRUE(k.leave(1).exitedWith(0)) << kel.text();
}

TEST(ProceduresE2E, AMissingProcedureIsReportedAndTheEditorGoesOn) {
    TempDir dir;
    Kel k(dir, {"-p", "absent"});
    PtyScreen &kel = k.pty;
    ASSERT_TRUE(kel.waitFor("File not found")) << kel.text();
    kel.type("\r\r"); // past the message, then out of command mode
    ASSERT_TRUE(kel.settle());
    kel.type("xyz");
    ASSERT_TRUE(kel.settle());
    EXPECT_TRUE(kel.contains("xyz")) << kel.text();
    EXPECT_TRUE(k.leave(1).exitedWith(0)) << kel.text();
}

} // namespace
