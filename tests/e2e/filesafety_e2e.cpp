// Files are never lost or cut, end to end: long files read and written whole, a read
// that lost bytes is not written back without a person's yes, failed writes in place
// are undone, copies written aside at a signal never replace a file, a corefile keeps
// its file across CDIRECTORY, devices are refused and waiting reads end at a signal,
// and changed file names are said.
#include "kel_session.h"

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using Ms = PtyScreen::Ms;
const std::string CMD = ctrl('c'); // the command key
const uid_t NOBODY = 65534;

// Lines "from" .. "from + n - 1", each ended by a line feed.
std::string numbered(int n, int from = 1) {
    std::string s;
    for (int k = from; k < from + n; k++)
        s += std::to_string(k) + "\n";
    return s;
}

// Keys typed, then a wait long enough for a large file to be read or written.
bool slowkeys(Kel &k, const std::string &keys) {
    k.pty.type(keys);
    return k.pty.settle(Ms(300), Ms(60000));
}

// True when every folder above the editor's binary lets other users through.
bool othersreachbinary() {
    std::string path = KEL_BINARY;
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
        struct stat st;
        if (stat(path.substr(0, slash).c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    }
    return true;
}

// A limit on the size of files the next program started may write.
struct FileLimit {
    struct rlimit was;
    void (*oldsig)(int);
    explicit FileLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &was);
        struct rlimit small = was;
        small.rlim_cur = bytes;
        oldsig = signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileLimit() {
        setrlimit(RLIMIT_FSIZE, &was);
        signal(SIGXFSZ, oldsig);
    }
};

TEST(FileSafety, FilesBeyondTheDefaultLastLineAreReadAndWrittenWhole) {
    TempDir dir;
    dir.write("many.txt", numbered(300000));
    dir.write("half1.txt", numbered(150000));
    dir.write("half2.txt", numbered(150000, 150001));
    Kel k(dir, {"many.txt"});
    ASSERT_TRUE(k.pty.waitFor("Expecting", Ms(60000)) && k.pty.settle()) << k.pty.text();
    EXPECT_TRUE(k.pty.contains("300000")) << k.pty.text();
    ASSERT_TRUE(slowkeys(k, "\rX" + CMD + "ov*\r"));
    EXPECT_EQ(dir.read("many.txt"), "X\n" + numbered(299999, 2));
    ASSERT_TRUE(slowkeys(k, "fe"
                            "half1.txt\r"
                            "ap"
                            "half2.txt\r"
                            "sa"
                            "all.txt\r"));
    EXPECT_EQ(dir.read("all.txt"), numbered(300000));
    ASSERT_TRUE(slowkeys(k, "sa"
                            "part.txt|199999|200001\r")); // a typed range as typed
    EXPECT_EQ(dir.read("part.txt"), numbered(3, 199999));
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish(Ms(20000)).exitedWith(0)) << k.pty.text();
}

// The procedure of the README, on files whose read loses bytes: the write back waits
// for the person at the terminal, who refuses; SAVE elsewhere still works.
TEST(FileSafety, AProcedureCannotWriteBackAReadThatLostBytes) {
    std::string big;
    for (int n = 0; big.size() < 5600000; n++)
        big += "line " + std::to_string(n) + " with the colour of the text around it\n";
    struct Case {
        std::string bytes;
        const char *question;
    };
    const Case cases[] = {
        {big, " File Truncated when read: overwrite it anyway? (y/n) "},
        {"caf\xff au lait\n", " Byte 255 Replaced when read: overwrite it anyway? (y/n) "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question);
        TempDir dir;
        dir.write("notes.txt", c.bytes);
        KelProc k(dir, "fenotes.txt\n\nov*\nsaother.txt\nbye\n");
        ASSERT_TRUE(k.pty.waitFor(c.question, Ms(60000)) && k.pty.settle()) << k.pty.text();
        k.pty.type("n");
        ExitStatus st = k.pty.finish(Ms(20000));
        EXPECT_TRUE(st.exitedWith(0)) << st << k.pty.text();
        EXPECT_TRUE(dir.read("notes.txt") == c.bytes) << "the file keeps every byte";
        EXPECT_TRUE(dir.exists("other.txt"));
    }
    TempDir dir; // a person's yes writes it
    dir.write("notes.txt", "caf\xff\n");
    KelProc k(dir, "fenotes.txt\n\nov*\nbye\n");
    ASSERT_TRUE(k.pty.waitFor("(y/n)") && k.pty.settle()) << k.pty.text();
    k.pty.type("y");
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
    EXPECT_EQ(dir.read("notes.txt"), "caf?\n");
}

// Files that cannot be replaced by a renamed temporary file are written in place:
// a failure leaves them byte for byte, a success keeps their owner and inode.
TEST(FileSafety, WritesInPlaceAreUndoneOnFailureAndKeepTheOwner) {
    if (geteuid() != 0 || !othersreachbinary()) GTEST_SKIP() << "needs root to run as another user";
    std::string old;
    for (int n = 0; old.size() < 23893; n++)
        old += "an original line " + std::to_string(n) + "\n";
    struct Case {
        const char *what;
        mode_t foldermode;
        uid_t fileowner;
        rlim_t limit;
        bool written;
    };
    const Case cases[] = {
        {"no temporary file possible, write past the limit", 0555, NOBODY, 8192, false},
        {"a sticky folder, another owner", 01777, 0, RLIM_INFINITY, true},
        {"a sticky folder, another owner, write past the limit", 01777, 0, 8192, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("doc.txt", old);
        ASSERT_EQ(chown(dir.path().c_str(), NOBODY, NOBODY), 0);
        ASSERT_EQ(chown(dir.file("doc.txt").c_str(), c.fileowner, c.fileowner), 0);
        chmod(dir.file("doc.txt").c_str(), 0666);
        chmod(dir.path().c_str(), c.foldermode);
        struct stat before, after;
        ASSERT_EQ(stat(dir.file("doc.txt").c_str(), &before), 0);
        FileLimit *limit = c.limit == RLIM_INFINITY ? nullptr : new FileLimit(c.limit);
        Kel k(dir, {"doc.txt"}, NOBODY);
        delete limit;
        ASSERT_TRUE(k.ready()) << k.pty.text();
        ASSERT_TRUE(k.keys("\r" + std::string(500, 'W') + CMD + "ov*\r"));
        EXPECT_EQ(k.pty.contains(" Write Failed "), !c.written) << k.pty.text();
        k.pty.sendSignal(SIGKILL);
        k.pty.finish();
        chmod(dir.path().c_str(), 0700);
        ASSERT_EQ(stat(dir.file("doc.txt").c_str(), &after), 0);
        if (c.written)
            EXPECT_EQ(dir.read("doc.txt").substr(0, 500), std::string(500, 'W'));
        else
            EXPECT_TRUE(dir.read("doc.txt") == old) << "every byte of the original";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, c.fileowner);
    }
}

TEST(FileSafety, UpdateThroughALinkUpdatesTheFileItNames) {
    TempDir dir;
    mkdir(dir.file("real").c_str(), 0700);
    dir.write("real/notes", "old\n");
    ASSERT_EQ(symlink("real/notes", dir.file("link").c_str()), 0);
    Kel k(dir, {"link"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("\rnew" + CMD + "up\r"));
    struct stat st;
    ASSERT_EQ(lstat(dir.file("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.read("real/notes"), "new\n");
    EXPECT_EQ(dir.read("real/notes.bak"), "old\n");
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
}

// Two corefiles on one file, an older copy and a planted link: every edit gets a new
// file of its own, and the exit message names them all.
TEST(FileSafety, EmergencyCopiesAreNewFilesOnePerCorefile) {
    TempDir dir;
    TempDir other;
    dir.write("a.txt", "text\n");
    dir.write("a.txt.save", "an older copy\n");
    other.write("victim", "not yours\n");
    ASSERT_EQ(symlink(other.file("victim").c_str(), dir.file("a.txt.save.1").c_str()), 0);
    Kel k(dir, {"a.txt"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("\rone" + CMD +
                       "co"
                       "2\r"
                       "fe"
                       "a.txt\r"
                       "\rtwo"));
    k.pty.sendSignal(SIGHUP);
    ExitStatus st = k.pty.finish();
    EXPECT_EQ(st.signal, SIGHUP) << st;
    EXPECT_EQ(dir.read("a.txt"), "text\n");
    EXPECT_EQ(dir.read("a.txt.save"), "an older copy\n");
    EXPECT_EQ(other.read("victim"), "not yours\n");
    EXPECT_EQ(dir.read("a.txt.save.2"), "onet\n");
    EXPECT_EQ(dir.read("a.txt.save.3"), "twot\n");
    EXPECT_TRUE(k.pty.contains("a.txt.save.2") && k.pty.contains("a.txt.save.3")) << k.pty.text();
}

// A file's folder where nothing can be written: the copy goes to $HOME.
TEST(FileSafety, EmergencyCopiesFallBackToHome) {
    if (geteuid() != 0 || !othersreachbinary()) GTEST_SKIP() << "needs root to run as another user";
    TempDir dir, home;
    dir.write("a.txt", "text\n");
    ASSERT_EQ(chown(home.path().c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(chown(dir.file("a.txt").c_str(), NOBODY, NOBODY), 0);
    chmod(dir.path().c_str(), 0755); // readable, not writable, for nobody
    PtyScreen pty(
        {.args = {"a.txt"}, .cwd = dir.path(), .env = {"HOME=" + home.path()}, .uid = NOBODY});
    ASSERT_TRUE(pty.waitFor("Expecting") && pty.settle()) << pty.text();
    pty.type("\rabc");
    ASSERT_TRUE(pty.settle());
    pty.sendSignal(SIGTERM);
    EXPECT_EQ(pty.finish().signal, SIGTERM);
    EXPECT_EQ(home.read("a.txt.save"), "abct\n");
    EXPECT_TRUE(pty.contains(home.path() + "/a.txt.save")) << pty.text();
}

TEST(FileSafety, TheCorefileKeepsItsFileAfterCdirectory) {
    TempDir dir;
    mkdir(dir.file("sub").c_str(), 0700);
    dir.write("a.txt", "top\n");
    dir.write("sub/a.txt", "sub\n");
    Kel k(dir, {"a.txt"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys(CMD + "cd"
                             "sub\r"));
    ASSERT_TRUE(k.keys("\rX" + CMD + "ov*\r"));
    EXPECT_EQ(dir.read("a.txt"), "Xop\n");
    EXPECT_EQ(dir.read("sub/a.txt"), "sub\n");
    EXPECT_TRUE(k.pty.contains("a.txt")) << "the name shown stays as typed";
    ASSERT_TRUE(k.keys("\rY"));
    k.pty.sendSignal(SIGTERM);
    EXPECT_EQ(k.pty.finish().signal, SIGTERM);
    EXPECT_EQ(dir.read("a.txt.save"), "XYp\n") << "the copy lands beside the file";
    EXPECT_FALSE(dir.exists("sub/a.txt.save"));
}

TEST(FileSafety, DevicesAreRefusedAndAWaitingReadEndsAtASignal) {
    TempDir dir;
    dir.write("notes.txt", "text\n");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    Kel k(dir, {"notes.txt"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("\rab"));
    for (const char *cmd : {"fe/dev/tty\r", "ap/dev/zero\r", "pr/dev/zero\r"}) {
        SCOPED_TRACE(cmd);
        ASSERT_TRUE(k.keys(CMD + cmd));
        EXPECT_TRUE(k.pty.contains(" Not read: a device, not a file ")) << k.pty.text();
        ASSERT_TRUE(k.keys("\r\r"));
    }
    int writer = open(dir.file("fifo").c_str(), O_RDWR); // a writer that stays silent
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(k.keys(CMD + "co"
                             "2\r"
                             "fe"
                             "fifo\r"));
    k.pty.sendSignal(SIGTERM);
    ExitStatus st = k.pty.finish();
    close(writer);
    EXPECT_EQ(st.signal, SIGTERM) << st;
    EXPECT_EQ(dir.read("notes.txt.save"), "abxt\n");
}

TEST(FileSafety, ChangedFileNamesAreSaid) {
    TempDir dir;
    Kel k(dir, {});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("sa"
                       "x y"));
    EXPECT_TRUE(k.pty.contains(" Only letters, digits and - . / _ ~ in a file name "))
        << k.pty.text();
    ASSERT_TRUE(k.keys(".txt\r"));
    EXPECT_TRUE(dir.exists("xy.txt"));
    const std::string long49(49, 'n');
    ASSERT_TRUE(k.keys("sa" + long49));
    EXPECT_TRUE(k.pty.contains(" 48 characters at most: the rest is dropped ")) << k.pty.text();
    ASSERT_TRUE(k.keys("\r"));
    EXPECT_TRUE(dir.exists(long49.substr(0, 48)));
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
}

} // namespace
