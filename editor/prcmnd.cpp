// Command mode: the command loop and the entry of a command name.
#include "prcmnd.h"
#include "commands.h"
#include "display.h"
#include "getparam.h"
#include "globals.h"
#include "kelutils.h"
#include "linutils.h"
#include "scrin.h"
#include "scrout.h"
#include "termutils.h"
#include "proc.h"
#include "input_base.h"
#include "nembo.h"

// When set, runcmd consults it after the parameters are read; an answer of 0 sets del to 2, so the
// checker and operation are skipped and the result becomes 0.
int (*cmdguard)(int row) = nullptr;

// Next key of the name, the command cursor shown while waiting.
static void namekey() {
    cmdcur();
    fetchchar();
    rmcmdcur();
}

// Row whose name starts with the two letters, or -1 when none does.
static int lookup(char a, char b) {
    // Only the first two letters are compared, so when two rows share them the lower row wins.
    for (int row = 0; row < NCMDS; row++)
        if (commands[row].name[0] == a && commands[row].name[1] == b) return row;
    return -1;
}

int getcmnd() {
    prmptpar(0);
    int oldtransb = transb;
    // transb is 1 only while the name is typed; each exit below restores the old value.
    transb = 1;
    char typed[2] = {0, 0};
    int pos = 0;
    while (pos < 2) {
        namekey();
        // A return as the first key gives -1, which ends prcmnd's loop.
        if (keysgone() || (pos == 0 && type == 1)) { // return first, or the keys have gone
            transb = oldtransb;
            return -1;
        }
        if (type == 3 || type == 4) {
            typed[pos++] = holdch;
            putcmdlett((unsigned char)holdch);
        } else if (pos == 1 && type == 5) {
            backspace();
            pos = 0;
        }
    }
    transb = oldtransb;
    int row = lookup(typed[0], typed[1]);
    if (row < 0) {
        ibeep();
        diserr("Invalid Command Request");
        return -2;
    }
    // The rest of the name is echoed after the two typed letters, then a blank.
    for (const char *rest = commands[row].name + 2; *rest; rest++)
        putcmdlett(*rest);
    putcmdlett(' ');
    return row;
}

void runcmd(int row) {
    if (row < 0 || row >= NCMDS) return;
    const CMDSPEC &cmd = commands[row];
    if (full && (cmd.sideffects & CS_F)) {
        diserr("files full; command ignored");
        if (!(cmd.sideffects & CS_R)) setresult(0);
        return;
    }
    if ((cmd.sideffects & CS_W) && cc().edited) progress("Warning: corefile not saved");
    if (cmd.prompt && cmd.prompt[0]) screennote(cmd.prompt);
    cmdptr = row;
    getparam();
    if (del != 2 && cmdguard && !cmdguard(row)) del = 2;
    if (del != 2 && cmd.checker) cmd.checker();
    // The count is compared afterwards so the summary reloads only when the operation read rules.
    int reads = rule_reads;
    if (del != 2 && cmd.cmdop) cmd.cmdop();
    if (rule_reads != reads) loadsummary();
    // Rows with CS_R set their own result.
    if (!(cmd.sideffects & CS_R)) setresult(del != 2 ? 1 : 0);
    fixcursor();
    display();
    if ((cmd.sideffects & CS_L) && cc().header && cc().lnptr) cc().curline = linenum(cc().lnptr);
    // Space is collected when avail has passed hiaddr or no header reserve is left, but not once
    // the files are full.
    if ((avail > hiaddr || reserve == nullptr) && !full) garbage();
    putstats();
    if (cmd.sideffects & CS_N) putfname();
}

void prcmnd() {
    int oldmode = mode;
    mode = 0;
    for (;;) {
        int row = getcmnd();
        if (row >= 0) runcmd(row);
        clearhelp();
        dutransmit("$Cx");
        shadow_ptr = 0;
        shadow_cmdline[0] = 0;
        // An unknown name (-2) keeps the loop going; a command that changes mode ends it.
        if (row == -1 || mode != 0) break;
    }
    mode = oldmode;
    prmptpar(mode);
}
