// The display-command emitters. Each formats one command with a bound and hands
// it to the renderer; none writes to the terminal itself (except `scrclear`).
#include "scrout.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "corutils.h"
#include "display.h"
#include "file.h"
#include "globals.h"
#include "charset.h"
#include "compute.h"
#include "float.h"
#include "pending.h"
#include "templates.h"
#include "scrin.h"
#include "terminal.h"
#include "termutils.h"
#include "getparam.h"
#include "proc.h"
#include "scan.h"
#include "tabs.h"

char dumsg[DUMSGLEN];
char shadow_cmdline[SHADOWLEN];
int shadow_ptr = 0;
int bhelp = 0;
int oldcore = -1, oldline = -1, oldcol = -1, oldlncnt = -1, oldcoreview = -1;
int visible = 1;
const int kel_version = 1;
int outtran[256];
const char views[8][9] = {"TEXT    ", "RECORD  ", "RECORD  ", "GRAPHICS",
                          "GRAPHICS", "MATH    ", "MATH    ", "VIEWTAB "};
const char fullmsg[9] = "FULL    ";

// Start values of `outtran`: ranges of codes and how they are shown.
constexpr int SELF = -1; // shown as itself
static constexpr struct {
    int from, to, shown;
} tranranges[] = {
    // codes      shown
    {0, 14, 126},    {19, 19, 126},  {31, 31, 126},   {127, 172, 126},  {174, 191, 126},
    {255, 255, 126}, {173, 173, 45}, {32, 126, SELF}, {192, 254, SELF},
};
static constexpr int tranpairs[][2] = {
    // code shown
    {15, 238}, {16, 229}, {17, 243}, {18, 247}, {20, 232}, {21, 246}, {22, 227}, {23, 195},
    {24, 196}, {25, 194}, {26, 193}, {27, 211}, {28, 206}, {29, 197}, {30, 215},
};

void resetouttran() {
    for (const auto &r : tranranges)
        for (int c = r.from; c <= r.to; c++)
            outtran[c] = r.shown == SELF ? c : r.shown;
    for (const auto &p : tranpairs)
        outtran[p[0]] = p[1];
    if (localeenc != ENC_UTF8) return;
    for (int c = 128; c < 192; c++) // a UTF-8 terminal shows every character of the set
        if (!undefinedbyte(static_cast<unsigned char>(c)) && c != 173) outtran[c] = c;
}

// Fills `outtran` before main runs, so that the table holds its start values from the first key.
static const int outtranready = (resetouttran(), 1);

// A byte as shown on the screen; never NUL, which would end the command.
static char shown(int c) {
    int s = outtran[c & 0xFF] & 0xFF;
    return s ? char(s) : '~';
}

// Formats one command and renders it. A private buffer keeps a caller's text in
// `dumsg` intact (callers may pass `dumsg` itself as a message).
__attribute__((format(printf, 1, 2))) static void send(const char *fmt, ...) {
    char buf[DUMSGLEN];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    dutransmit(buf);
}

dcmd &dcmd::add(const char *s) {
    while (s && *s && n < DUMSGLEN - 1)
        buf[n++] = *s++;
    buf[n] = 0;
    return *this;
}

dcmd &dcmd::ch(int c) {
    if (n < DUMSGLEN - 1) buf[n++] = char(c);
    buf[n] = 0;
    return *this;
}

dcmd &dcmd::num(long v, int width) {
    char digits[24];
    int k = 0;
    unsigned long u = v < 0 ? 0UL - (unsigned long)v : (unsigned long)v;
    do
        digits[k++] = char('0' + u % 10);
    while ((u /= 10) != 0);
    if (v < 0) digits[k++] = '-';
    for (int pad = width - k; pad > 0; pad--)
        ch(' ');
    while (k > 0)
        ch(digits[--k]);
    return *this;
}

void dcmd::send() { dutransmit(buf); }

void putch(int letter) { dcmd("$c").ch(shown(letter)).send(); }

void putstg(long index, int count, int linenumber) {
    char buf[DUMSGLEN];
    dcmd head("$TL");
    const char *h = head.num(linenumber).ch(',').text();
    int n = int(strlen(h));
    memcpy(buf, h, size_t(n));
    if (index < 0 || index > ARENASIZE || count < 0) count = 0;
    if (count > ARENASIZE - index) count = int(ARENASIZE - index);
    if (count > DUMSGLEN - 1 - n) count = DUMSGLEN - 1 - n;
    for (int i = 0; i < count; i++)
        buf[n + i] = shown(textbase[index + i]);
    buf[n + count] = 0;
    dutransmit(buf);
}

void putstring(const char *string, int window) { send("$m%c%s", window, string ? string : ""); }

void putresult() { send(kel_version == 1 ? "$miRES %d" : "$mi%d", curresult()); }

void fmtfloat(double v, char *out, int size) {
    snprintf(out, size, "%.8g", v);
    for (char *p = out; *p; p++)
        if (*p == 'e') *p = '\'';
}

void putfloat() {
    char val[40];
    if (fperror == 0) {
        fmtfloat(numstack[ni >= 0 && ni < NSTACK ? ni : 0], val, sizeof val);
        snprintf(fpresult, sizeof fpresult, "%.20s", val);
        send(kel_version == 1 ? "$mfFP %s" : "$mf%s", val);
    } else if (fperror != 3) { // a field beyond the line's fields shows nothing
        send("$mf%s", fperror == 2 ? "FP Overflow Error" : "FP Syntax Error");
    }
}

// The low len bits of num as "1" and "0", the most significant first.
static void bitstring(int64_t num, int len, char *out) {
    if (len > 32) len = 32;
    if (len < 0) len = 0;
    for (int i = 0; i < len; i++)
        out[i] = (num >> (len - 1 - i)) & 1 ? '1' : '0';
    out[len] = 0;
}

void putbool() {
    char bits[33];
    if (boolerror) {
        bitstring(boolerror, numchecks, bits);
        send("$mbERR %s", bits);
        gcr();
    }
    bitstring(boolcheck, numchecks, bits);
    send("$mbCH %s", bits);
}

void clearhelp() {
    if (bhelp == 1) send("$mh");
    bhelp = bhelp == 2 ? 1 : 0; // a lasting note survives one clearing
}

// A message shown while another one waits (a key read during the wait raised it) cannot
// have the keys the first one waits for: it is shown, does not wait, and its operation is
// abandoned. So messages never nest, whatever the keys.
static int msgwaiting = 0;

int diserr(const char *errmsg) {
    send("$me%s", errmsg ? errmsg : "");
    if (msgwaiting) {
        bhelp = 1;
        return del = 2;
    }
    msgwaiting = 1;
    send("$e+");
    gcr();
    send("$e-");
    msgwaiting = 0;
    bhelp = 1;
    clearhelp();
    return del;
}

void progress(const char *msg) {
    send("$mh%s", msg ? msg : "");
    bhelp = 1;
}

void screennote(const char *msg) {
    send("$ms%s", msg ? msg : "");
    bhelp = 1;
}

void lastingnote(const char *msg) {
    screennote(msg);
    bhelp = 2;
}

void lastingprogress(const char *msg) {
    progress(msg);
    bhelp = 2;
}

static int oldenc = -1; // the encoding sent to the status line; -1: send it again
static void putenc();

void putstats() {
    if (!visible) return;
    const COREFILE &c = cc();
    if (corenum != oldcore) dcmd("$mw").num(oldcore = corenum, 2).send();
    if (c.curline != oldline) dcmd("$mr").num(oldline = c.curline, 5).send();
    if (c.curcol != oldcol) dcmd("$mc").num(oldcol = c.curcol, 5).send();
    if (c.lncount != oldlncnt) dcmd("$ml").num(oldlncnt = c.lncount).send();
    if (!full) {
        if (c.viewtype != oldcoreview && c.viewtype >= 0 && c.viewtype < 8)
            dcmd("$mv").add(views[oldcoreview = c.viewtype]).send();
    } else if (oldcoreview != -2) {
        dcmd("$mv").add(fullmsg).send();
        oldcoreview = -2;
    }
    putenc();
}

// On a UTF-8 terminal, the encoding the current corefile is written in.
static void putenc() {
    if (localeenc != ENC_UTF8) return;
    int enc = writesutf8() ? ENC_UTF8 : ENC_BYTES;
    if (enc != oldenc) send("$mu%s", (oldenc = enc) == ENC_UTF8 ? "UTF-8" : "8-bit");
}

void putfname() { send("$mn%.*s", NAMELEN, cc().filname); }

// The partly typed command, as echoed so far.
static int shadowlen() {
    return shadow_ptr < 0 ? 0 : shadow_ptr > SHADOWLEN - 1 ? SHADOWLEN - 1 : shadow_ptr;
}

void gendis() {
    oldcore = oldline = oldcol = oldlncnt = oldcoreview = oldenc = -1;
    send("$X");
    send("$W");
    bhelp = 1;
    clearhelp();
    putstats();
    putfname();
    prtabs();
    prmptpar(mode);
    if (cc().viewtype == 2) writetemplate(1);
    redisplay = RD_ALL;
    display();
    if (mode == 0) {
        send("$Cx");
        send("$CL%.*s", shadowlen(), shadow_cmdline);
    }
}

void txtcur() { dutransmit("$+"); }
void rmtxtcur() { dutransmit("$-"); }
void cmdcur() { dutransmit("$C+"); }
void rmcmdcur() { dutransmit("$C-"); }
void clrtextzone() { dutransmit("$Tx"); }
void postcur(int column, int row) { dcmd("$p").num(row).ch(',').num(column).send(); }
void restorecursor() { dutransmit(mode == 0 ? "$C+" : "$+"); }
void ibeep() { dutransmit("$b"); }

void backspace() {
    dutransmit("$Cb");
    int n = shadowlen();
    if (n > 0) shadow_cmdline[--n] = 0;
    shadow_ptr = n;
}

void putcmdlett(int ch) {
    dcmd("$Cc").ch(ch & 0xFF).send();
    int n = shadowlen();
    if (n < SHADOWLEN - 1) shadow_cmdline[n++] = char(ch);
    shadow_cmdline[n] = 0;
    shadow_ptr = n;
}

void shadowappend(const char *text) {
    int n = shadowlen();
    while (text && *text && n < SHADOWLEN - 1)
        shadow_cmdline[n++] = *text++;
    shadow_cmdline[n] = 0;
    shadow_ptr = n;
}

void scrclear() {
    termio.clear();
    termio.flush();
    termlost();
}
