// Error analysis end to end: a procedure loads a small grammar, sets the weights and
// the seed, generates, types a learner's answer, analyses it with the key and saves (after the
// empty line a corefile starts with) the error report corefile, whose lines are checked.
#include "pty_screen.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ErrorsE2E, ReportOfTheBestRootIsSaved) {
    TempDir dir;
    dir.write("at", "NUMBER (sing, plur)\n");
    dir.write("tm", "DET N V\n");
    dir.write("le", "\"le\"|DET|sing|10|#1|\n\"chat\"|N|sing|10|#1|\n\"dort\"|V|sing|10|#1|\n");
    dir.write("sy", "ROOT = DET N V %\nANSWER = ROOT %\n");
    dir.write("p", "ATat\nTMtm\nLEle\nSYsy\nES100|10|7|5|3|2\nRA7\n"
                   "\n~{[}~gle chot dort dort~{[}~D~{[}~K~{C}~CO15\nSAreport.txt\n");
    PtyScreen kel({.args = {"-p", "p"}, .cwd = dir.path()});
    ASSERT_TRUE(
        kel.waitUntil([&] { return dir.exists("report.txt"); }, std::chrono::milliseconds(10000)))
        << kel.text();
    ASSERT_TRUE(kel.settle());
    EXPECT_EQ(dir.read("report.txt"),
              "\nBEST ROOT : R2\nSCORE     : 102\nEXPECTED : le chat dort\n"
              "RESPONSE : le chot dort dort\n-- S4  EXTRA    dort\nC1 S1   EXACT   le/le\n"
              "C2 S2   APPROX   chat/chot\nC3 S3   EXACT   dort/dort\n***\n");
    kel.type("GO\r\r\r\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
}

} // namespace
