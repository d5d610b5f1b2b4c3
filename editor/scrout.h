// The display-command emitters: every screen change leaves here as a "$" command.
#pragma once

constexpr int DUMSGLEN = 1000; // the shared command buffer
constexpr int SHADOWLEN = 200; // the echo of the command line

extern char dumsg[DUMSGLEN];
extern char shadow_cmdline[SHADOWLEN];
extern int shadow_ptr;
extern int bhelp; // 1 while the help line holds a message, 2 a lasting note
extern int oldcore, oldline, oldcol, oldlncnt, oldcoreview; // status last sent
extern int visible;                                         // 0 drops every display command
extern const int kel_version;
extern int outtran[256]; // character translation on the way to the screen
extern const char views[8][9];
extern const char fullmsg[9];

void putch(int letter);                             // "$c": echo at the text cursor
void putstg(long index, int count, int linenumber); // "$TL": one text line
void putstring(const char *string, int window);     // "$m": any message field
void putresult();                                   // "$miRES %d"
void putfloat();                                    // calculator result
void putbool();                                     // boolean check result
void clearhelp();                                   // erase the help-line message
int diserr(const char *errmsg);                     // message, wait, return del
void progress(const char *msg);                     // message without waiting
void screennote(const char *msg);      // a note for the screen only (a command's prompt)
void lastingnote(const char *msg);     // a screen note kept until the next command ends
void lastingprogress(const char *msg); // a progress note kept until the next command ends
void gendis();                         // full redraw
void putstats();                       // changed status fields
void putfname();                       // file name field
void txtcur();
void rmtxtcur();
void cmdcur();
void rmcmdcur();
void clrtextzone();
void postcur(int column, int row);
void restorecursor();
void ibeep();
void backspace();
void putcmdlett(int ch);
void scrclear();

// A display command put together piece by piece, without a format string: the emitters
// that run on every key use it. Pieces that would not fit are cut.
class dcmd {
  public:
    explicit dcmd(const char *head) { add(head); }
    dcmd &add(const char *s);          // text
    dcmd &ch(int c);                   // one byte
    dcmd &num(long v, int width = 0);  // decimal, right-aligned in width columns
    const char *text() { return buf; } // the command so far
    void send();                       // to the renderer

  private:
    char buf[DUMSGLEN];
    int n = 0;
};

void resetouttran();                          // `outtran` back to its start values
void shadowappend(const char *text);          // add text to `shadow_cmdline` (bounded)
void fmtfloat(double v, char *out, int size); // "%.8g" with every "e" shown as "'"
