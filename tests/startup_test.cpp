// Start-up: wrong use of the command line is answered before the terminal is
// touched, with a message between empty lines and status 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct result {
    std::string out;
    int status;
};

// Run kel with the given shell words, standard input closed; its output and status.
result runkel(const std::string &args) {
    std::string cmd = std::string(KEL_BINARY) + " " + args + " </dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return {"", -1};
    std::string out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    return {out, WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}

std::string framed(const std::string &text) { return "\n" + text + "\n\n"; }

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
                          "(3) For more help, see" +
                          B19 +
                          "\n"
                          "README.md beside the kel sources.";

TEST(Startup, WrongUseMessages) {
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
        {"-h", usage},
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
    for (const auto &c : cases) {
        result r = runkel(c.args);
        EXPECT_EQ(r.out, framed(c.text)) << "kel " << c.args.substr(0, 60);
        EXPECT_EQ(r.status, 0) << "kel " << c.args.substr(0, 60);
    }
}

} // namespace
