// Batch mode: `kel -p` (or `-d`) with standard output not a terminal runs without a screen.
// Nothing reaches standard output, help-line messages and progress notes go to standard
// error as "kel: <text>" lines, keys come from the procedure and then standard input, and
// the exit status tells whether GOODBYE ended a run without error messages.
#include "batch_run.h"
#include "kel_session.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// kel -p proc in dir, standard input the given bytes.
BatchRun batch(const TempDir &dir, const std::string &proc, const std::string &input = "",
               std::vector<std::string> env = {}) {
    dir.write("proc", proc);
    return runBatch({.args = {"-p", "proc"}, .cwd = dir.path(), .input = input, .env = env});
}

TEST(Batch, FetchChangeOverwriteInAPipeSaysNothingAndExits0) {
    TempDir dir;
    dir.write("notes.txt", "the colour\nof the sea\n");
    BatchRun r = batch(dir, "FEnotes.txt\nCHthe|THE\nOVnotes.txt\nGO\n");
    EXPECT_TRUE(r.status.exitedWith(0)) << r.status << "\n" << r.err;
    EXPECT_EQ(r.err, "") << "no TERM, no terminal, no message";
    EXPECT_EQ(r.out, "") << "nothing is drawn";
    EXPECT_EQ(dir.read("notes.txt"), "THE colour\nof THE sea\n");
}

// Keys go on from standard input when the procedure's run out; a message that waits takes
// its answer from the keys; the last line on standard error says why the status is 1.
TEST(Batch, MessagesGoToStandardErrorAndDecideTheStatus) {
    struct Case {
        const char *what, *proc, *input, *err;
        int status;
        const char *file; // notes.txt afterwards
    };
    const Case cases[] = {
        {"the rest from standard input", "FEnotes.txt\n", "CHa|b\nOVnotes.txt\nGO\n", "", 0, "b\n"},
        {"an invalid command answered by return", "XX\nGO\n", "",
         "kel: Invalid Command Request\nkel: ended by GOODBYE after 1 error message\n", 1, "a\n"},
        {"a warning answered by rub-out keeps the file",
         "FEnotes.txt\nCHa|c\nOVother.txt\n\x7fGO\n", "\r",
         "kel: Check name, not file fetched\nkel: WARNING: corefile 1 not saved. <del> aborts\n"
         "kel: ended by GOODBYE after 2 error messages\n",
         1, "a\n"},
        {"a missing procedure file", "PRmissing.proc\n\nGO\n", "",
         "kel: File not found (or no read permission)\n"
         "kel: ended by GOODBYE after 1 error message\n",
         1, "a\n"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.write("notes.txt", "a\n");
        dir.write("other.txt", "o\n");
        BatchRun r = batch(dir, c.proc, c.input);
        EXPECT_TRUE(r.status.exitedWith(c.status)) << c.what << ": " << r.status << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(dir.read("notes.txt"), c.file) << c.what;
    }
}

TEST(Batch, KeysRunningOutWriteTheCorefileAsideAndExit1) {
    TempDir dir;
    dir.write("notes.txt", "one\n");
    BatchRun r = batch(dir, "FEnotes.txt\n\nnew");
    EXPECT_TRUE(r.status.exitedWith(1)) << r.status << "\n" << r.err;
    EXPECT_EQ(r.err, "kel: edited corefiles written aside as 'notes.txt.save'\n"
                     "kel: input ended before GOODBYE\n");
    EXPECT_EQ(dir.read("notes.txt.save"), "new\n");
    EXPECT_EQ(dir.read("notes.txt"), "one\n");
}

// The window is 24 by 80 unless LINES and COLUMNS say otherwise: page down moves by the
// window's text rows.
TEST(Batch, WindowGeometryFromLinesAndColumns) {
    std::string text;
    for (int i = 1; i <= 60; i++)
        text += "line " + std::to_string(i) + "\n";
    struct Case {
        std::vector<std::string> env;
        std::string marked; // the line that page down reached
    };
    const Case cases[] = {
        {{}, "Xine 21"},
        {{"LINES=10"}, "Xine 7"},
        {{"LINES=10", "COLUMNS=40"}, "Xine 7"},
        {{"LINES=junk"}, "Xine 21"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.write("t.txt", text);
        BatchRun r =
            batch(dir, "FEt.txt\n\n" + ctrl('q') + "X" + ctrl('c') + "SAout.txt\nBY\n", "", c.env);
        ASSERT_TRUE(r.status.exitedWith(0)) << r.status << "\n" << r.err;
        std::string out = dir.read("out.txt");
        EXPECT_NE(out.find("\n" + c.marked + "\n"), std::string::npos)
            << (c.env.empty() ? "default" : c.env[0]) << "\n"
            << out.substr(0, 200);
    }
}

// A driver in batch mode: its output is the keys; its standard error is kel's.
TEST(Batch, DriverTypesTheKeys) {
    TempDir dir;
    dir.write("notes.txt", "a b\n");
    dir.write("drv", "#!/bin/sh\nprintf 'FEnotes.txt\\rCHb|c\\rOVnotes.txt\\rGO\\r'\n"
                     "echo from the driver >&2\n");
    chmod(dir.file("drv").c_str(), 0755);
    BatchRun r = runBatch({.args = {"-d", "drv"}, .cwd = dir.path()});
    EXPECT_TRUE(r.status.exitedWith(0)) << r.status << "\n" << r.err;
    EXPECT_EQ(dir.read("notes.txt"), "a c\n");
    EXPECT_EQ(r.out, "");
}

// The engine's log of loading the French grammar is the same with and without a screen.
TEST(Batch, FrenchGrammarLogMatchesTheTerminalRun) {
    const std::string ex = KEL_EXAMPLES;
    // The log starts afresh: its first line names the seed taken from the clock.
    const std::string proc = "CO7\nCL\nAT" + ex + "/french/attributes.txt\nTM" + ex +
                             "/french/terminals.txt\nLE" + ex + "/french/lexicon.txt\nSY" + ex +
                             "/french/syntax.txt\nCO7\nSAlog.txt\nGO\n";
    TempDir bdir, tdir;
    BatchRun r = batch(bdir, proc);
    ASSERT_TRUE(r.status.exitedWith(0)) << r.status << "\n" << r.err;
    EXPECT_NE(r.err.find("kel: Lexical Entries Processed: 500\n"), std::string::npos) << r.err;
    KelProc k(tdir, proc);
    ExitStatus st = k.pty.finish(PtyScreen::Ms(30000));
    ASSERT_TRUE(st.exitedWith(0)) << st << "\n" << k.pty.text();
    std::string log = bdir.read("log.txt");
    EXPECT_NE(log.find("Total Words"), std::string::npos) << log.substr(0, 400);
    EXPECT_EQ(log, tdir.read("log.txt"));
}

// Standard input that gives nothing, or gives junk, ends the run; it never hangs.
TEST(Batch, StandardInputClosedEmptyOrAFifoWithoutWriterEnds) {
    TempDir dir;
    dir.write("proc", "FEnotes.txt\n\nx");
    dir.write("notes.txt", "a\n");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    int fifo = open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    int null = open("/dev/null", O_RDONLY);
    struct Case {
        const char *what;
        int fd;
    } cases[] = {{"closed", -1}, {"/dev/null", null}, {"a FIFO without writer", fifo}};
    for (const Case &c : cases) {
        BatchRun r = runBatch(
            {.args = {"-p", "proc"}, .cwd = dir.path(), .stdinfd = c.fd, .timeoutMs = 10000});
        EXPECT_TRUE(r.status.exitedWith(1)) << c.what << ": " << r.status << "\n" << r.err;
        EXPECT_EQ(dir.read("notes.txt.save"), "x\n") << c.what;
        unlink(dir.file("notes.txt.save").c_str());
    }
    close(fifo);
    close(null);
}

// An interrupt ends a run without a screen (nobody is at its command line), edits kept.
TEST(Batch, InterruptEndsTheRunWithTheEditsWrittenAside) {
    TempDir dir;
    dir.write("notes.txt", "a\n");
    dir.write("proc", "FEnotes.txt\n\nb");
    const std::string script = std::string("sleep 2 | ") + KEL_BINARY +
                               " -p proc & p=$!; sleep 0.5; kill -INT $p; wait $p; echo $?";
    BatchRun r = runBatch({.program = "/bin/sh", .args = {"-c", script}, .cwd = dir.path()});
    EXPECT_EQ(r.out, "130\n") << r.err;
    EXPECT_EQ(r.err, "kel: edited corefiles written aside as 'notes.txt.save'\n");
    EXPECT_EQ(dir.read("notes.txt.save"), "b\n");
}

// A procedure of binary bytes (no letters: no command can be typed) ends.
TEST(Batch, BinaryProcedureEnds) {
    TempDir dir;
    std::string bytes;
    unsigned seed = 7;
    while (bytes.size() < 4000) {
        seed = seed * 1103515245u + 12345u;
        unsigned char b = (seed >> 16) & 0xFF;
        if (!((b | 0x20) >= 'a' && (b | 0x20) <= 'z') && b != '~') bytes += char(b);
    }
    BatchRun r = batch(dir, bytes);
    EXPECT_FALSE(r.status.timedOut) << r.err;
    EXPECT_EQ(r.status.signal, 0) << r.status;
    EXPECT_EQ(r.out, "");
}

// Without standard error, or with nobody reading it, messages are lost but the run is not:
// no SIGPIPE, the file is written, and the status still tells.
TEST(Batch, StandardErrorClosedOrBrokenLosesNothingElse) {
    for (auto how : {BatchOptions::closed, BatchOptions::broken}) {
        TempDir dir;
        dir.write("notes.txt", "a\n");
        dir.write("proc", "XX\nFEnotes.txt\nCHa|b\nOVnotes.txt\nGO\n");
        BatchRun r = runBatch({.args = {"-p", "proc"}, .cwd = dir.path(), .stderrAs = how});
        EXPECT_TRUE(r.status.exitedWith(1)) << r.status;
        EXPECT_EQ(dir.read("notes.txt"), "b\n");
    }
}

} // namespace

namespace {

// A successful write leaves a note on the help line that waits for nothing and stays until
// the next command has run.
TEST(WriteNote, SaveOverwriteJoinAndUpdateSayWhatWasWritten) {
    TempDir dir;
    dir.write("notes.txt", "one\ntwo\n");
    dir.write("log.txt", "");
    Kel k(dir, {"notes.txt"});
    ASSERT_TRUE(k.ready()) << k.pty.text();
    const int help = 22;
    struct Step {
        std::string keys, note;
    } steps[] = {
        {"ov*\r", "Written: notes.txt, 2 lines"},
        {"sacopy.txt|2\r", "Written: copy.txt, 1 line"},
        {"jolog.txt\r", "Written: log.txt, 2 lines"},
        {"up\r", "Written: notes.txt, 2 lines"},
    };
    for (const Step &s : steps) {
        ASSERT_TRUE(k.keys(s.keys));
        EXPECT_EQ(k.pty.row(help),
                  "------ " + s.note + " " + std::string(80 - 8 - s.note.size(), '-'))
            << s.keys;
    }
    ASSERT_TRUE(k.keys("en\r")); // the next command clears it
    EXPECT_EQ(k.pty.row(help), std::string(80, '-'));
    EXPECT_EQ(dir.read("copy.txt"), "two\n");
    EXPECT_EQ(dir.read("log.txt"), "one\ntwo\n");
    EXPECT_TRUE(dir.exists("notes.txt.bak"));
    EXPECT_TRUE(k.leave().exitedWith(0));
}

} // namespace
