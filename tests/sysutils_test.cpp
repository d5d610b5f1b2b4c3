// The file management commands on real files in a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "corutils.h"
#include "fake_term.h"
#include "file.h"
#include "getparam.h"
#include "globals.h"
#include "keyfeed.h"
#include "kelutils.h"
#include "sysutils.h"

#ifndef LIST_BINARY
// A build can set LIST_BINARY to the listing program's path; the LIST test puts that program's
// folder first on PATH.
#define LIST_BINARY "list"
#endif

namespace fs = std::filesystem;

namespace {

// Every test runs on the fake terminal with no keys queued, in a fresh store, with the name
// buffers empty, inside a new temporary folder. Because of this, relative names land there, and
// PATH is saved for tests that change it.
class SysUtils : public ::testing::Test {
  protected:
    fs::path oldcwd, dir;
    std::string oldpath;

    void SetUp() override {
        FakeTerm::install();
        resetkeys("");
        resetstore();
        initcore();
        corenum = 1;
        for (char *b : {curfile, targetstring, listfile, listinitfile})
            b[0] = '\0';
        oldcwd = fs::current_path();
        // mkdtemp rewrites the XXXXXX in tmpl in place, so tmpl holds the folder's real name
        // afterwards.
        char tmpl[] = "/tmp/kel-sysutils-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::current_path(dir);
        const char *p = getenv("PATH");
        oldpath = p ? p : "";
    }
    // The working folder is restored before the temporary one is removed, so the process is never
    // left inside a removed folder.
    void TearDown() override {
        setenv("PATH", oldpath.c_str(), 1);
        fs::current_path(oldcwd);
        fs::remove_all(dir);
        FakeTerm::restore();
    }

    // Binary mode writes the text exactly, with no newline added or converted.
    static void write(const std::string &name, const std::string &text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string read(const std::string &name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void set(char *buf, const std::string &text) {
        // The buffer passed must hold STRLEN + 1 bytes; a longer text is cut to fit.
        snprintf(buf, STRLEN + 1, "%s", text.c_str());
    }
    // The current corefile holds these lines and carries this file name.
    static void corefile(const std::vector<std::string> &lines, const std::string &name) {
        // initfile empties the current corefile. Each line is written and then adopted as a text
        // line. edited is set to 1, which UPDATE clears once it has saved.
        initfile();
        for (const std::string &l : lines) {
            ASSERT_TRUE(topwrite(0, reinterpret_cast<const unsigned char *>(l.data()), l.size()));
            ASSERT_TRUE(adoptline(K_TEXT, int32_t(l.size())));
        }
        snprintf(cc().filname, sizeof cc().filname, "%s", name.c_str());
        cc().edited = 1;
    }
    static bool shown(const std::string &msg) {
        // The fake terminal's log collects everything shown in the test, so cases that repeat a
        // message clear it first.
        return FakeTerm::log.find(msg) != std::string::npos;
    }
};

TEST_F(SysUtils, DeleteRemovesTheFileOrSaysWhyNot) {
    write("there", "x\n");
    set(curfile, "there");
    // Throughout these tests, del == 2 is read as the command having failed.
    deletefile();
    EXPECT_FALSE(fs::exists("there"));
    EXPECT_NE(del, 2);
    EXPECT_FALSE(shown("Unable to delete file"));

    set(curfile, "missing");
    deletefile();
    EXPECT_EQ(del, 2);
    EXPECT_TRUE(shown("Unable to delete file"));
}

// Names that a shell would read as options, expansions or further commands are
// only names: the file gets exactly that name and nothing else happens.
TEST_F(SysUtils, NewnameTakesNamesLiterally) {
    const char *names[] = {"plain", "-f", "~x", "a b;rm keep", "*", "$(rm keep)", "-"};
    for (const char *to : names) {
        SCOPED_TRACE(to);
        write("keep", "stays\n");
        write("-old", "content\n");
        set(curfile, "-old");
        set(targetstring, to);
        del = 0;
        newname();
        EXPECT_NE(del, 2);
        EXPECT_FALSE(fs::exists("-old"));
        // Each file is read back under exactly the given name, and keep must be unchanged, so
        // nothing else was run or touched.
        EXPECT_EQ(read(to), "content\n");
        EXPECT_EQ(read("keep"), "stays\n");
        EXPECT_STREQ(curfile, to);
        fs::remove(to);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1)
        << "only 'keep' is left";
}

TEST_F(SysUtils, NewnameOntoAnExistingFileAsksFirst) {
    struct Case {
        const char *answer;
        bool replaced;
    } cases[] = {{"\r", true}, {"\x7f", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.replaced ? "return" : "rubout");
        FakeTerm::log.clear();
        write("old", "old text\n");
        write("new", "new text\n");
        set(curfile, "old");
        set(targetstring, "new");
        resetkeys(c.answer);
        newname();
        EXPECT_TRUE(shown(" Overwrite file:new?"));
        EXPECT_EQ(read("new"), c.replaced ? "old text\n" : "new text\n");
        EXPECT_EQ(fs::exists("old"), !c.replaced);
        EXPECT_EQ(del, c.replaced ? 1 : 2);
    }
}

TEST_F(SysUtils, NewnameFailuresAreMessages) {
    struct Case {
        const char *from, *to, *msg;
    } cases[] = {
        {"", "b", "Empty current file name"},
        {"a", "", "Empty destination file name"},
        {"nosuchfile", "b", "Couldn't exec command to rename file"},
        {"a", "nosuchfolder/b", "Couldn't exec command to rename file"},
    };
    // In every case, a is left intact and no b is created, whether the names are empty or the
    // source or folder is missing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msg);
        write("a", "a\n");
        FakeTerm::log.clear();
        set(curfile, c.from);
        set(targetstring, c.to);
        resetkeys("\r");
        newname();
        EXPECT_TRUE(shown(c.msg));
        EXPECT_EQ(del, 2);
        EXPECT_EQ(read("a"), "a\n");
        EXPECT_FALSE(fs::exists("b"));
    }
}

// The fallback across file systems: a copy beside the target, then the original removed.
TEST_F(SysUtils, CopyRenameKeepsContentAndModeAndSparesTheTargetOnFailure) {
    // The file is made large, and given a mode other than the default, so both the full content
    // and the permission bits (masked with 07777) are checked after the copy.
    fs::create_directory("sub");
    std::string big(200000, 'z');
    write("a", big);
    chmod("a", 0751);
    ASSERT_EQ(copyrename("a", "sub/b"), 0);
    EXPECT_FALSE(fs::exists("a"));
    EXPECT_EQ(read("sub/b"), big);
    struct stat st;
    ASSERT_EQ(stat("sub/b", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);

    fs::create_directory("adir");
    // Failed calls leave sub/b intact, and sub holds only that one file afterwards.
    EXPECT_NE(copyrename("adir", "sub/b"), 0) << "only plain files are copied";
    EXPECT_NE(copyrename("missing", "sub/b"), 0);
    EXPECT_EQ(read("sub/b"), big);
    EXPECT_EQ(std::distance(fs::directory_iterator("sub"), fs::directory_iterator{}), 1)
        << "no temporary copy is left behind";
}

TEST_F(SysUtils, UpdateLeavesTheOldTextInBak) {
    // A name of NAMELEN characters still gets its ".bak" beside it and keeps its full name in
    // curfile.
    const std::string names[] = {"notes", std::string(NAMELEN, 'n')}; // the longest name too
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        write(name, "old text\n");
        corefile({"new one", "new two"}, name);
        del = 0;
        update();
        EXPECT_NE(del, 2);
        EXPECT_EQ(read(name + ".bak"), "old text\n");
        EXPECT_EQ(read(name), "new one\nnew two\n");
        EXPECT_EQ(cc().edited, 0);
        EXPECT_STREQ(curfile, name.c_str());
    }
}

TEST_F(SysUtils, UpdateRefusesAndLeavesFilesAlone) {
    struct Case {
        const char *name, *msg;
        bool onfile; // a file of the name exists
    } cases[] = {
        {"", "Empty filename", false},
        {"never", "File not saved, do the SAve command first", false},
        {"blocked", "Unable to create .bak file:errno=", true}, // blocked.bak is a folder
    };
    // A folder with a file inside stands where blocked.bak would go, so making the backup fails.
    fs::create_directory("blocked.bak");
    write("blocked.bak/inside", "x");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msg);
        if (c.onfile) write(c.name, "old\n");
        corefile({"new"}, c.name);
        FakeTerm::log.clear();
        resetkeys("\r");
        update();
        EXPECT_TRUE(shown(c.msg));
        EXPECT_EQ(del, 2);
        EXPECT_EQ(cc().edited, 1);
        if (c.onfile) {
            EXPECT_EQ(read(c.name), "old\n");
        } else {
            EXPECT_FALSE(fs::exists(std::string(c.name) + ".bak"));
        }
    }
}

// UPDATE works on the file itself: through a link, and with other names for it.
TEST_F(SysUtils, UpdateFollowsLinksAndKeepsHardLinks) {
    fs::create_directory("real");
    write("real/notes", "old text\n");
    fs::create_symlink("real/notes", "link");
    fs::create_hard_link("real/notes", "twin");
    corefile({"new text"}, "link");
    del = 0;
    update();
    EXPECT_NE(del, 2);
    EXPECT_TRUE(fs::is_symlink("link")) << "the link stays a link";
    EXPECT_EQ(read("real/notes"), "new text\n");
    EXPECT_EQ(read("twin"), "new text\n") << "the other name sees the new text";
    EXPECT_EQ(read("real/notes.bak"), "old text\n");
    EXPECT_FALSE(fs::exists("link.bak"));
}

// A corefile whose read lost bytes updates its file only after a person's yes.
TEST_F(SysUtils, UpdateOfAFileReadWithLossAsksFirst) {
    // The byte 0xff is lost when the file is read, which lostbytes reports.
    write("notes", "caf\xff\n");
    set(curfile, "notes");
    param[2] = param[3] = 0;
    fetchfile();
    ASSERT_EQ(lostbytes(), LOST_255);
    // A lambda without captures can reach only static locals, which is what lets it become a plain
    // function pointer for askperson.
    static int asked;
    // The answer is always no, so UPDATE stops: the file keeps its bytes and no backup is made.
    // askperson is reset afterwards.
    askperson = [](const char *) { return asked++, 0; };
    del = 0;
    update();
    askperson = nullptr;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(del, 2);
    EXPECT_EQ(read("notes"), "caf\xff\n");
    EXPECT_FALSE(fs::exists("notes.bak"));
}

// After CDIRECTORY the corefile's name still means the file it was read from.
TEST_F(SysUtils, DeleteAndNewnameOfTheCorefilesNameActOnItsFile) {
    fs::create_directory("sub");
    write("a.txt", "top\n");
    write("sub/a.txt", "sub\n");
    write("b.txt", "b\n");
    write("sub/b.txt", "sub b\n");
    for (const char *name : {"a.txt", "b.txt"}) {
        set(curfile, name);
        // nmeset records the name in the folder where the file was read. The name set again inside
        // sub then still refers to the top-level file.
        nmeset();
        fs::current_path("sub");
        set(curfile, name);
        set(targetstring, "moved");
        del = 0;
        fpw();
        ASSERT_NE(del, 2);
        if (name[0] == 'a')
            deletefile();
        else
            newname();
        fs::current_path("..");
    }
    EXPECT_FALSE(fs::exists("a.txt"));
    EXPECT_EQ(read("sub/a.txt"), "sub\n");
    EXPECT_FALSE(fs::exists("b.txt"));
    EXPECT_EQ(read("sub/moved"), "b\n") << "the new name is taken in the working folder";
    EXPECT_EQ(read("sub/b.txt"), "sub b\n");
}

// Runs LIST and waits for the listing program it started.
static void runlist() {
    // listpid is zeroed so that a failed start leaves no process to wait for. Waiting lets the
    // output file be complete before it is read.
    listpid = 0;
    list();
    if (listpid > 0) waitpid(listpid, nullptr, 0);
}

TEST_F(SysUtils, ListPrintsTheRangeNumberedUnderAHeaderPerCopy) {
    setenv("PATH", (fs::path(LIST_BINARY).parent_path().string() + ":" + oldpath).c_str(), 1);
    write("f.txt", "one\ntwo\r\nthree\nfour\nfive");
    write("my.init", "output out.txt\n");
    set(listfile, "f.txt");
    set(listinitfile, "my.init");
    param[2] = 2, param[3] = 4, param[4] = 2;
    runlist();
    EXPECT_FALSE(shown("Error in executing LIST"));
    const std::string copy = "  lines 2-4  copy %d of 2\n\n"
                             "     2  two\n"
                             "     3  three\n"
                             "     4  four\n";
    auto header = [&](int n) {
        std::string s = copy;
        s.replace(s.find("%d"), 2, std::to_string(n));
        return s;
    };
    EXPECT_EQ(read("out.txt"), "f.txt" + header(1) + "\f\nf.txt" + header(2));

    // No file named: the corefile's own file, and the initialisation file "list.init".
    write("list.init", "output second.txt\ntitle Notes\n");
    listfile[0] = listinitfile[0] = '\0';
    corefile({"x"}, "f.txt");
    // A last line far beyond the end stops at the file's fifth line, which gets a newline although
    // the file has none.
    param[2] = 5, param[3] = 200000, param[4] = 1;
    runlist();
    EXPECT_EQ(read("second.txt"), "Notes  lines 5-200000  copy 1 of 1\n\n     5  five\n");
}

TEST_F(SysUtils, ListFailuresAreMessages) {
    fs::create_directory("empty");
    // PATH holds only an empty folder, so the listing program cannot be found. The second run has
    // neither a list file nor a corefile name.
    setenv("PATH", (dir / "empty").c_str(), 1);
    write("f.txt", "one\n");
    set(listfile, "f.txt");
    param[2] = 1, param[3] = 200000, param[4] = 1;
    resetkeys("\r");
    runlist();
    EXPECT_TRUE(shown("Error in executing LIST: command not found?"));
    EXPECT_EQ(del, 2);

    listfile[0] = '\0';
    corefile({"x"}, "");
    FakeTerm::log.clear();
    resetkeys("\r");
    runlist();
    EXPECT_TRUE(shown("Input file name not specified and No Work file name"));
}

} // namespace
