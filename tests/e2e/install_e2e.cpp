// Installation: `cmake --install` puts the editor, the listing program, the manual page and
// the examples under a prefix, and the installed editor finds its listing program there.
#include "batch_run.h"

#include <cstdlib>
#include <unistd.h>
#include <string>

#include <gtest/gtest.h>

namespace {

// Runs a shell command line; its status, with standard output and error in *out.
int shell(const std::string &cmd, std::string *out) {
    TempDir tmp;
    int st = std::system((cmd + " >" + tmp.file("out") + " 2>&1").c_str());
    *out = tmp.read("out");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(Install, IntoAPrefixThenTheInstalledKelRunsList) {
    TempDir prefix;
    std::string out;
    ASSERT_EQ(
        shell(std::string("cmake --install ") + KEL_BUILD_DIR + " --prefix " + prefix.path(), &out),
        0)
        << out;
    for (const char *f :
         {"bin/kel", "libexec/kel/list", "share/man/man1/kel.1",
          "share/doc/kel/examples/welcome.txt", "share/doc/kel/examples/french/lexicon.txt"})
        EXPECT_TRUE(prefix.exists(f)) << f;
    EXPECT_FALSE(prefix.exists("bin/list")) << "the listing program is kel's own, not a command";

    // The search path holds no "list": kel must find its own, relative to itself.
    TempDir dir;
    dir.write("f.txt", "alpha\nbeta\n");
    dir.write("list.init", "output listing.txt\n");
    dir.write("proc", "LIf.txt\nGO\n");
    BatchRun r =
        runBatch({.program = prefix.file("bin/kel"), .args = {"-p", "proc"}, .cwd = dir.path()});
    EXPECT_TRUE(r.status.exitedWith(0)) << r.status << "\n" << r.err;
    // The listing program runs on its own and may finish after kel has left.
    std::string listing;
    for (int i = 0; i < 250 && listing.find("     2  beta\n") == std::string::npos; i++) {
        usleep(20000);
        listing = dir.exists("listing.txt") ? dir.read("listing.txt") : "";
    }
    EXPECT_NE(listing.find("     2  beta\n"), std::string::npos) << listing << r.err;

    BatchRun v = runBatch({.program = prefix.file("bin/kel"), .args = {"--version"}});
    EXPECT_EQ(v.out, "kel " KEL_VERSION "\n");
}

// The manual page is clean roff: groff reports no warning at all.
TEST(Install, ManualPageHasNoRoffWarnings) {
    std::string page = std::string(KEL_BUILD_DIR) + "/kel.1", out;
    ASSERT_EQ(shell("command -v groff", &out), 0) << "groff is needed (Debian package groff-base)";
    EXPECT_EQ(shell("groff -man -ww -z " + page, &out), 0) << out;
    EXPECT_EQ(out, "");
    ASSERT_EQ(shell("grep -c 'kel " KEL_VERSION "' " + page, &out), 0)
        << "the version is filled in";
}

} // namespace
