// Start-up: argument checks, initialisation and the start-up keystrokes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "corutils.h"
#include "display.h"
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
#include "getparam.h"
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
                    "(3) For more help, see" B19 "\n"
                    "README.md beside the kel sources.";
#undef B19

// Print a start-up message between empty lines and end with status 0.
[[noreturn]] static void quit(const char *text) {
    printf("\n%s\n\n", text);
    exit(0);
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
        quit(msg);
    }
    if (!goodname(name)) {
        snprintf(msg, sizeof msg,
                 "The %s file name may hold only letters, digits and - . / _ ~ "
                 "(not a leading *). Type kel -h for details.",
                 what);
        quit(msg);
    }
    size_t np = strlen(prefix), nn = strlen(name); // np + nn + 2 <= CALLLEN + 1
    memcpy(buf, prefix, np);
    memcpy(buf + np, name, nn);
    buf[np + nn] = '\r';
    buf[np + nn + 1] = '\0';
}

// The argument checks: wrong use prints a message and ends with status 0
// before the terminal is touched.
static void checkargs(int argc, char **argv) {
    fparnum = argc;
    fparam1 = argc > 1 ? argv[1] : nullptr;
    fparam2 = argc > 2 ? argv[2] : nullptr;
    fparam3 = argc > 3 ? argv[3] : nullptr;
    fparam4 = argc > 4 ? argv[4] : nullptr;
    if (argc > 3) quit("Too many arguments. Type kel -h for details.");
    if (argc == 2) {
        if (strcmp(fparam1, "-h") == 0) quit(help);
        if (strcmp(fparam1, "-d") == 0)
            quit("You need to give the name of the driver file. Type kel -h for details.");
        if (strcmp(fparam1, "-p") == 0)
            quit("You need to give the name of the procedure file. Type kel -h for details.");
    }
    if (argc == 3 && strcmp(fparam1, "-d") == 0) // "./" before a full path would make it relative
        buildcall(dcall, fparam2[0] == '/' ? dpath_prefix : dcall_prefix, fparam2, "driver");
    if (argc == 3 && strcmp(fparam1, "-p") == 0)
        buildcall(fcall, fcall_prefix, fparam2, "procedure");
}

// Queue FETCH for the file named on the command line, or NAME when it cannot be
// read. A name that is too long or holds bytes a file name cannot have would be
// typed as other keys: nothing is queued and the help line says why.
void getfpar() {
    const char *name = fparam1;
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

// The text store, the terminal and the engine, in the order they depend on.
static void initall() {
    initcore();
    writetemplate(0); // the default record layout, not drawn
    stermpars();
    getwindsize();
    physterm();
    initerm();
    termio.flush(); // the set-up sequences reach the terminal before anything else
    inptr = STDIN_FILENO;
    setsig();
    initnembo();
    gendis();
    discur();
}

int main(int argc, char **argv) {
    checkargs(argc, argv);
    initall();
    if (argc == 3 && strcmp(fparam1, "-d") == 0)
        pushfn(dcall);
    else if (argc == 3 && strcmp(fparam1, "-p") == 0)
        pushfn(fcall);
    else if (argc == 2)
        getfpar();
    pushfn(start_up); // read first: the editor starts in command mode
    editor();
    // Nobody can answer GOODBYE's warnings once the keyboard has ended: keep the edits.
    const char *where = kbdeof ? saveaside() : nullptr;
    reseterm();
    scrclear();
    if (where) printf("%s", where);
    return 0;
}
