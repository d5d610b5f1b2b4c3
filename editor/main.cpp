// Start-up: argument checks, initialisation and the start-up keystrokes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "corutils.h"
#include "display.h"
#include "dxio.h"
#include "editor.h"
#include "file.h"
#include "globals.h"
#include "pending.h"
#include "templates.h"
#include "scrin.h"
#include "scrout.h"
#include "sys_linux.h"
#include "syshandler.h"
#include "terminal.h"
#include "termutils.h"
#include "getparam.h"
#include "charset.h"
#include "uninstall.h"

constexpr int CALLLEN = 48;  // longest start-up keystroke string
constexpr int PARFETCH = 64; // "FE" or "NA", a name of up to 48 bytes, CR

const char start_up[] = "\003";     // command mode
const char fcall_prefix[] = "PR";   // PROCEDURE
const char dcall_prefix[] = "RU./"; // RUN a program of the current directory
const char dpath_prefix[] = "RU";   // RUN a program named by its full path
char fcall[CALLLEN + 1];
char dcall[CALLLEN + 1];
char parfetch[PARFETCH];

#define B19 "                   " // the trailing blanks of some usage lines
const char help[] = "To start kel, use one of the following:\n"
                    "\tkel <filename>" B19 "\n"
                    "\tkel -p <procedurefilename>\n"
                    "\tkel -d <driverfilename>" B19 "\n"
                    "\n"
                    "Notes:" B19 "\n"
                    "(1) You MUST provide the exact path to <driverfilename> if" B19 "\n"
                    "it is not in the current directory." B19 "\n"
                    "\n"
                    "(2) To use dukel, replace kel by dukel." B19 "\n"
                    "\n"
                    "(3) In a UTF-8 locale accented text is shown, typed and kept as\n"
                    "UTF-8 (EDITOR OPTION 11: files as bytes, 12: UTF-8 in any locale).\n"
                    "\n"
                    "(4) For more help, see" B19 "\n"
                    "the manual page kel(1), or README.md beside the kel sources.";
#undef B19

constexpr int USAGE_FAILED = 2; // exit status of a wrong use of the command line
constexpr int START_FAILED = 1; // exit status when kel cannot run here

const char toomany[] = "Too many arguments. Type kel -h for details.";
const char nodriver[] = "You need to give the name of the driver file. Type kel -h for details.";
const char noproc[] = "You need to give the name of the procedure file. Type kel -h for details.";

// What the command line asks kel to start with.
enum { START_PLAIN, START_FILE, START_PROC, START_DRIVER };
static int startkind = START_PLAIN;
static const char *startname = nullptr; // the file to edit (START_FILE)

// The usage text between empty lines on standard output, status 0.
[[noreturn]] static void usage() {
    printf("\n%s\n\n", help);
    exit(0);
}

// A wrong use of the command line: the message between empty lines on standard error.
[[noreturn]] static void usagefail(const char *text) {
    fprintf(stderr, "\n%s\n\n", text);
    exit(USAGE_FAILED);
}

// An argument that looks like an option and is none; control bytes are shown as "?".
[[noreturn]] static void unknown(const char *arg) {
    fputs("\nUnknown option ", stderr);
    for (const char *p = arg; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        fputc(c < 32 || c == 127 ? '?' : c, stderr);
    }
    fputs(". Type kel -h for details.\n\n", stderr);
    exit(USAGE_FAILED);
}

// 1 when every byte of the name is one a file-name parameter accepts, so that
// queuing it as keystrokes types exactly the name and nothing else.
static int goodname(const char *name) {
    if (*name == '\0' || *name == '*') return 0;
    for (const char *p = name; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  strchr("-./_~", c) != nullptr;
        if (!ok) return 0;
    }
    return 1;
}

// Build prefix + name + CR into buf (CALLLEN + 1 bytes), or refuse the name.
static void buildcall(char *buf, const char *prefix, const char *name, const char *what) {
    static char msg[160];
    if (strlen(prefix) + strlen(name) + 1 > CALLLEN) {
        snprintf(msg, sizeof msg,
                 "The %s file name is too long (at most %zu characters). Type kel -h for details.",
                 what, CALLLEN - strlen(prefix) - 1);
        usagefail(msg);
    }
    if (!goodname(name)) {
        snprintf(msg, sizeof msg,
                 "The %s file name may hold only letters, digits and - . / _ ~ "
                 "(not a leading *). Type kel -h for details.",
                 what);
        usagefail(msg);
    }
    size_t np = strlen(prefix), nn = strlen(name); // np + nn + 2 <= CALLLEN + 1
    memcpy(buf, prefix, np);
    memcpy(buf + np, name, nn);
    buf[np + nn] = '\r';
    buf[np + nn + 1] = '\0';
}

static bool is(const char *a, const char *b) { return strcmp(a, b) == 0; }

// The options that must come first: -h, --help, --version, -p and -d.
static void firstoption(int argc, char **argv) {
    const char *a = argv[1];
    if (is(a, "-h") || is(a, "--help") || is(a, "--version")) {
        if (argc > 2) usagefail(toomany);
        if (a[2] != 'v') usage();
        printf("kel %s\n", KEL_VERSION);
        exit(0);
    }
    bool proc = is(a, "-p");
    if (!proc && !is(a, "-d")) unknown(a);
    if (argc > 3) usagefail(toomany);
    if (argc == 2) usagefail(proc ? noproc : nodriver);
    if (proc) {
        buildcall(fcall, fcall_prefix, argv[2], "procedure");
        startkind = START_PROC;
    } else { // "./" before a full path would make it relative
        buildcall(dcall, argv[2][0] == '/' ? dpath_prefix : dcall_prefix, argv[2], "driver");
        startkind = START_DRIVER;
    }
}

// The argument checks: a wrong use gives a message on standard error and status 2
// before the terminal is touched. "--" ends the options, so the name after it may
// start with "-".
static void checkargs(int argc, char **argv) {
    fparnum = argc;
    fparam1 = argc > 1 ? argv[1] : nullptr;
    fparam2 = argc > 2 ? argv[2] : nullptr;
    fparam3 = argc > 3 ? argv[3] : nullptr;
    fparam4 = argc > 4 ? argv[4] : nullptr;
    int first = argc > 1 && is(argv[1], "--") ? 2 : 1; // the first file name
    if (first == 1 && argc > 1 && argv[1][0] == '-') return firstoption(argc, argv);
    if (argc - first > 2) usagefail(toomany);
    for (int i = first + 1; i < argc && first == 1; i++)
        if (argv[i][0] == '-') unknown(argv[i]);
    if (argc - first == 1) { // two names start with nothing queued
        startkind = START_FILE;
        startname = argv[first];
    }
}

// Queue FETCH for the file named on the command line, or NAME when it cannot be
// read. A name that is too long or holds bytes a file name cannot have would be
// typed as other keys: nothing is queued and the help line says why.
void getfpar() {
    const char *name = startname;
    if (strlen(name) > NAMELEN || !goodname(name)) {
        progress(" File name refused: at most 48 letters, digits and - . / _ ~ ");
        return;
    }
    snprintf(curfile, sizeof curfile, "%s", name);
    int fd = open(name, O_RDONLY);
    if (fd >= 0) close(fd);
    snprintf(parfetch, sizeof parfetch, "%s%s\r", fd >= 0 ? "FE" : "NA", name);
    pushfn(parfetch);
}

// The text store, the terminal (unless there is none) and the engine, in the order
// they depend on.
static void initall() {
    initcore();
    writetemplate(0); // the default record layout, not drawn
    if (!batch) {
        stermpars();
        getwindsize();
        physterm();
        initerm();
        termio.flush(); // the set-up sequences reach the terminal before anything else
    }
    inptr = STDIN_FILENO;
    setsig();
    initnembo();
    gendis();
    discur();
}

// The end of the run: edits nobody could answer for written aside, the terminal back as
// it was found, and the exit status. Without a screen the status is 1, and the last line
// on standard error says why, when an error message was shown or input ended first.
static int finish() {
    const char *where = kbdeof ? saveaside() : nullptr;
    reseterm();
    if (!batch) {
        scrclear();
        if (where) printf("%s", where);
        return 0;
    }
    if (where) fputs(where, stderr);
    if (kbdeof) {
        logline("input ended before GOODBYE");
        return 1;
    }
    if (errorsshown == 0 && ruleerrors == 0) return 0;
    char messages[40] = "", rules[40] = "", why[100];
    if (errorsshown)
        snprintf(messages, sizeof messages, "%d error message%s", errorsshown,
                 errorsshown == 1 ? "" : "s");
    if (ruleerrors)
        snprintf(rules, sizeof rules, "%d error%s in rule files", ruleerrors,
                 ruleerrors == 1 ? "" : "s");
    snprintf(why, sizeof why, "ended by GOODBYE after %s%s%s", messages,
             errorsshown && ruleerrors ? " and " : "", rules);
    logline(why);
    return 1;
}

// Descriptors 0 to 2 found closed are opened on the null device, so that no file or pipe
// kel opens later takes their place (and receives its messages or is read as keys).
static void keepstdfds() {
    for (int fd = 0; fd < 3; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        int nul = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (nul >= 0 && nul != fd) {
            dup2(nul, fd);
            close(nul);
        }
    }
}

int main(int argc, char **argv) {
    keepstdfds();
    checkargs(argc, argv);
    charsetstart();
    bool scripted = startkind == START_PROC || startkind == START_DRIVER;
    if (!scripted && !isatty(STDIN_FILENO)) {
        fputs("kel: standard input is not a terminal\n", stderr);
        return START_FAILED;
    }
    if (scripted && !isatty(STDOUT_FILENO)) batchterm(); // a script's run: no screen
    initall();
    if (startkind == START_DRIVER)
        pushfn(dcall);
    else if (startkind == START_PROC)
        pushfn(fcall);
    else if (startkind == START_FILE)
        getfpar();
    pushfn(start_up); // read first: the editor starts in command mode
    editor();
    endprog(); // a driver does not outlive the editor
    return finish();
}
