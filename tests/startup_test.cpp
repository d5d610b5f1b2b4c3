// Start-up: wrong use of the command line is answered before the terminal is
// touched, with a message between empty lines on standard error and status 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct result {
    std::string out, err;
    int status;
};

// Run kel with the given shell words, standard input on the null device; what it wrote
// to standard output and to standard error, and its status.
result runkel(const std::string &args) {
    // The name ends in XXXXXX as mkstemp requires; it creates the file, and only the name is kept,
    // for the shell redirection of standard error below.
    char errname[] = "/tmp/kel-startup-XXXXXX";
    int fd = mkstemp(errname);
    // A status of -1 matches no expected status, so a failure to make the file fails every check
    // instead of stopping the test.
    if (fd < 0) return {"", "", -1};
    close(fd);
    // The arguments go into the shell command unquoted, so a case can use shell quoting and
    // $(printf ...) to pass control bytes, spaces or an empty word. Standard input comes from
    // /dev/null, so kel never has a terminal on it.
    std::string cmd = std::string(KEL_BINARY) + " " + args + " </dev/null 2>" + errname;
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return {"", "", -1};
    std::string out;
    char buf[512];
    size_t n;
    // Standard output is read to its end before pclose, so the child cannot block on a full pipe.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // pclose waits for the child and gives its wait status; a child that did not exit normally is
    // reported as -1.
    int st = pclose(p);
    std::ostringstream err;
    // Standard error is read only after pclose, when the child has finished writing the file.
    err << std::ifstream(errname).rdbuf();
    unlink(errname);
    return {out, err.str(), WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}

// An empty line before the text and one after it: "abc" becomes "\nabc\n\n".
std::string framed(const std::string &text) { return "\n" + text + "\n\n"; }

// Several usage lines end in these nineteen spaces, and the help output is compared byte for byte.
const std::string B19(19, ' ');
const std::string usage = "To start kel, use one of the following:\n"
                          "\tkel <filename>" +
                          B19 +
                          "\n"
                          "\tkel -p <procedurefilename>\n"
                          "\tkel -d <driverfilename>" +
                          B19 +
                          "\n"
                          "\n"
                          "Notes:" +
                          B19 +
                          "\n"
                          "(1) You MUST provide the exact path to <driverfilename> if" +
                          B19 +
                          "\n"
                          "it is not in the current directory." +
                          B19 +
                          "\n"
                          "\n"
                          "(2) To use dukel, replace kel by dukel." +
                          B19 +
                          "\n"
                          "\n"
                          "(3) In a UTF-8 locale accented text is shown, typed and kept as\n"
                          "UTF-8 (EDITOR OPTION 11: files as bytes, 12: UTF-8 in any locale).\n"
                          "\n"
                          "(4) For more help, see" +
                          B19 +
                          "\n"
                          "the manual page kel(1), or README.md beside the kel sources.";

TEST(Startup, WrongUseMessages) {
    // 46 is one past the limit of 45 named in tooprec; likewise 44 for the driver name against 43.
    const std::string longproc(46, 'p'); // "PR" + 46 + CR is one more than fits
    const std::string longdrv(44, 'd');  // "RU./" + 44 + CR likewise
    const std::string tooprec = "The procedure file name is too long (at most 45 characters). "
                                "Type kel -h for details.";
    const std::string toodrv = "The driver file name is too long (at most 43 characters). "
                               "Type kel -h for details.";
    const std::string badproc = "The procedure file name may hold only letters, digits and - . / "
                                "_ ~ (not a leading *). Type kel -h for details.";
    const std::string baddrv = "The driver file name may hold only letters, digits and - . / "
                               "_ ~ (not a leading *). Type kel -h for details.";
    struct usecase {
        std::string args, text;
    } cases[] = {
        {"a b c", "Too many arguments. Type kel -h for details."},
        {"-p x y z", "Too many arguments. Type kel -h for details."},
        {"-d", "You need to give the name of the driver file. Type kel -h for details."},
        {"-p", "You need to give the name of the procedure file. Type kel -h for details."},
        {"-p " + longproc, tooprec},
        {"-d " + longdrv, toodrv},
        {"-p " + std::string(4000, 'q'), tooprec},
        {"-p \"$(printf 'x\\rSHrm\\r')\"", badproc},
        {"-p \"$(printf 'a\\003b')\"", badproc},
        {"-d \"$(printf 'a\\033b')\"", baddrv},
        {"-p 'a\\|b'", badproc},
        {"-p 'a b'", badproc},
        {"-p '*x'", badproc},
        {"-p \"$(printf 'caf\\351')\"", badproc},
        {"-d ''", baddrv},
    };
    // Every case checks all three: the framed message on standard error, nothing on standard
    // output and status 2. The label is cut to 60 characters, which keeps the 4000-byte argument
    // out of the failure message.
    for (const auto &c : cases) {
        result r = runkel(c.args);
        EXPECT_EQ(r.err, framed(c.text)) << "kel " << c.args.substr(0, 60);
        EXPECT_EQ(r.out, "") << "kel " << c.args.substr(0, 60);
        EXPECT_EQ(r.status, 2) << "kel " << c.args.substr(0, 60);
    }
}

// The conventions of the command line: help and version on standard output with status 0,
// "--" before a name that starts with "-", anything else that looks like an option refused.
TEST(Startup, OptionsHelpVersionAndUnknown) {
    // Misuse is framed and gives status 2, help and version go to standard output with status 0,
    // and "not a terminal" is a bare line with status 1.
    const std::string unknown = " Type kel -h for details.";
    struct optcase {
        std::string args, out, err;
        int status;
    } cases[] = {
        {"-h", framed(usage), "", 0},
        {"--help", framed(usage), "", 0},
        {"--version", "kel " KEL_VERSION "\n", "", 0},
        {"--help extra", "", framed("Too many arguments. Type kel -h for details."), 2},
        {"--version extra", "", framed("Too many arguments. Type kel -h for details."), 2},
        {"-x", "", framed("Unknown option -x." + unknown), 2},
        {"-", "", framed("Unknown option -." + unknown), 2},
        {"---", "", framed("Unknown option ---." + unknown), 2},
        {"--verbose", "", framed("Unknown option --verbose." + unknown), 2},
        {"notes.txt -x", "", framed("Unknown option -x." + unknown), 2},
        {"\"$(printf -- '-\033[2J\351')\"", "", framed("Unknown option -?[2J\351." + unknown), 2},
        {"-" + std::string(4096, 'z'), "",
         framed("Unknown option -" + std::string(4096, 'z') + "." + unknown), 2},
        {"-- -a -b -c", "", framed("Too many arguments. Type kel -h for details."), 2},
        // Not a terminal on standard input, and nothing to run instead of a user.
        {"notes.txt", "", "kel: standard input is not a terminal\n", 1},
        {"-- -notes.txt", "", "kel: standard input is not a terminal\n", 1},
        {"", "", "kel: standard input is not a terminal\n", 1},
        {"''", "", "kel: standard input is not a terminal\n", 1},
    };
    // In the escape case, the expected message shows the ESC byte as '?' while the following byte
    // \351 is kept as it is; the 4096-byte option is echoed in full.
    for (const auto &c : cases) {
        result r = runkel(c.args);
        EXPECT_EQ(r.out, c.out) << "kel " << c.args.substr(0, 60);
        EXPECT_EQ(r.err, c.err) << "kel " << c.args.substr(0, 60);
        EXPECT_EQ(r.status, c.status) << "kel " << c.args.substr(0, 60);
    }
}

} // namespace
