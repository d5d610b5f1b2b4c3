// Operations and services whose modules are not built yet: each does nothing
// (weak, so a module that defines one takes its place).
#include "ops.h"
#include "corutils.h"
#include "linutils.h"
#include "utilptr.h"
#include "kelutils.h"
#include "editor.h"
#include "scrin.h"
#include "scrout.h"
#include "termutils.h"
#include "display.h"
#include "terminal.h"
#include "sys_linux.h"
#include "syshandler.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"
#define PENDING __attribute__((weak))

PENDING void noop() {}
PENDING void curleft() {}
PENDING void curright() {}
PENDING void downline() {}
PENDING void upline() {}
PENDING void up_page() {}
PENDING void downpage() {}
PENDING void retrn() {}
PENDING void begline() {}
PENDING void endline() {}
PENDING void xnextword() {}
PENDING void xprevword() {}
PENDING void xnextnumx() {}
PENDING void downfield() {}
PENDING void upfield() {}
PENDING void downrec() {}
PENDING void uprec() {}
PENDING void leftm() {}
PENDING void rightm() {}
PENDING void upm() {}
PENDING void downm() {}
PENDING void greencur() {}
PENDING void downrow() {}
PENDING void uprow() {}
PENDING void bldtxt() {}
PENDING void inmode() {}
PENDING void nuline() {}
PENDING void manynulines() {}
PENDING void flipchar() {}
PENDING void repchar() {}
PENDING void repline() {}
PENDING void splitline() {}
PENDING void joinline() {}
PENDING void copytxt() {}
PENDING void rubtxt() {}
PENDING void deline() {}
PENDING void delword() {}
PENDING void delwordend() {}
PENDING void rectxt() {}
PENDING void recword() {}
PENDING void tabcur() {}
PENDING void tabset() {}
PENDING void uclcsw() {}
PENDING void silent() {}
PENDING void wildtxt() {}
PENDING void prcmnd() {}
PENDING void makestars() {}
PENDING void deleteblock() {}
PENDING void recover() {}
PENDING void copyop() {}
PENDING void nembo_moveblock() {}
PENDING void nembo_sleep() {}
PENDING void makecstars() {}
PENDING void deleterect() {}
PENDING void insertrect() {}
PENDING void copyrect() {}
PENDING void insertcols() {}
PENDING void overwrect() {}
PENDING void cpclrrect() {}
PENDING void cpclrovrect() {}
PENDING void clearallstars() {}
PENDING void marleft() {}
PENDING void maright() {}
PENDING void flushleft() {}
PENDING void flushright() {}
PENDING void fcenter() {}
PENDING void falign() {}
PENDING void ldenter() {}
PENDING void ldexit() {}
PENDING void lddelin() {}
PENDING void lddelout() {}
PENDING void ldleft() {}
PENDING void ldright() {}
PENDING void ldup() {}
PENDING void lddown() {}
PENDING void find() {}
PENDING void resfind() {}
PENDING void resnumber() {}
PENDING void rescheck() {}
PENDING void extchk() {}
PENDING void scantext() {}
PENDING void reformat() {}
PENDING void bldrec() {}
PENDING void rubrec() {}
PENDING void recrec() {}
PENDING void recfield() {}
PENDING void rubfield() {}
PENDING void copyfield() {}
PENDING void wildrec() {}
PENDING void viewterm() {}
PENDING void mrgexp() {}
PENDING void mrgtext() {}
PENDING void mrgassign() {}
PENDING void mrgrec() {}
PENDING void compute0() {}
PENDING void reginc() {}
PENDING void regclear() {}
PENDING void regdis() {}
PENDING void regshow() {}
PENDING void generate() {}
PENDING void vcompsingle() {}
PENDING void vglobpre() {}
PENDING void resumelx() {}
PENDING void vcompare() {}
PENDING void disp_sent() {}
PENDING void vnewcompare() {}
PENDING void venummorph() {}
PENDING void vmakepre() {}
PENDING void bldmath() {}
PENDING void rubmath() {}
PENDING void recmath() {}
PENDING void preview() {}
PENDING void instabrow() {}
PENDING void instabcol() {}
PENDING void grops() {}
PENDING void rubgraph() {}
PENDING void pickpoint() {}
PENDING void picleft() {}
PENDING void picright() {}
PENDING void picup() {}
PENDING void picdown() {}
PENDING void remember() {}
PENDING void droppoint() {}
PENDING void nextitem() {}
PENDING void addpic() {}
PENDING void previtem() {}
PENDING void show() {}
PENDING void initcore() {}
PENDING void initfile() {}
PENDING void removefile() {}
PENDING void clrfile() {}
PENDING void detrfile() {}
PENDING void nmeset() {}
PENDING LINE * allochdr() { return nullptr; }
PENDING void allocln(int32_t object, int32_t length) {}
PENDING void linkphys() {}
PENDING void insline() {}
PENDING void makeobject() {}
PENDING void removeline() {}
PENDING int distance(LINE *l1, LINE *l2) { return 0; }
PENDING int64_t curptr() { return 0; }
PENDING int64_t endptr() { return 0; }
PENDING void cadd(unsigned char chr) {}
PENDING void cinsert(int num) {}
PENDING void cremove(int num) {}
PENDING void extline() {}
PENDING void detrline() {}
PENDING int findnb() { return 0; }
PENDING void erasefield() {}
PENDING void rctrunc() {}
PENDING int locatefield(LINE *line, int n) { return 0; }
PENDING void shiftline() {}
PENDING void setptr() {}
PENDING int peepc() { return 0; }
PENDING void nextc() {}
PENDING void prevc() {}
PENDING void setcur() {}
PENDING void garbage() {}
PENDING void editor() {}
PENDING void fetchchar() {}
PENDING void pushfn(const char *text) {}
PENDING void gcr() {}
PENDING int gnum() { return 0; }
PENDING void glett() {}
PENDING void putch(int letter) {}
PENDING void putstg(long index, int count, int linenumber) {}
PENDING void putstring(const char *string, int window) {}
PENDING void putresult() {}
PENDING void putfloat() {}
PENDING void putbool() {}
PENDING void clearhelp() {}
PENDING int diserr(const char *errmsg) { return 0; }
PENDING void progress(const char *msg) {}
PENDING void gendis() {}
PENDING void putstats() {}
PENDING void putfname() {}
PENDING void txtcur() {}
PENDING void rmtxtcur() {}
PENDING void cmdcur() {}
PENDING void rmcmdcur() {}
PENDING void clrtextzone() {}
PENDING void postcur(int column, int row) {}
PENDING void restorecursor() {}
PENDING void ibeep() {}
PENDING void backspace() {}
PENDING void putcmdlett(int ch) {}
PENDING void scrclear() {}
PENDING void dutransmit(const char *command) {}
PENDING void display() {}
PENDING void distxt() {}
PENDING void wrline(LINE *line, int row) {}
PENDING void wrtext(LINE *line, int row) {}
PENDING void discur() {}
PENDING void fixcursor() {}
PENDING void stermpars() {}
PENDING int getwindsize() { return 0; }
PENDING void physterm() {}
PENDING void initerm() {}
PENDING void reseterm() {}
PENDING int kelgetc() { return 0; }
PENDING void setsig() {}
PENDING void handlesignals() {}

// Declared in pending.h.
#include "pending.h"
PENDING int charkind[256];
PENDING int crinsert = 1;
PENDING void mwd() {}
PENDING void wrwholescreen() {}
PENDING void advfile(int n) {}
PENDING void gotobottom() {}
PENDING int lmargin = 1, rmargin = 72;
PENDING void savechar(int ch) {}
PENDING void prtabs() {}
PENDING int tabcol(int column) { return 0; }
PENDING char curfile[NAMELEN + 1];
PENDING int param[25];
PENDING void prmptpar(int ptype) {}
PENDING void delstar() {}
PENDING void clrstars() {}
PENDING int numfields = 1;
PENDING void disrec() {}
PENDING void disgraph() {}
PENDING void dismath() {}
PENDING void proccontrol(int code) {}
PENDING void resumeprog() {}
PENDING void suspendprog() {}
PENDING void killprog() {}
PENDING void ackprog() {}
PENDING int childpid = 0;
PENDING void initnembo() {}
PENDING void recordcursor() {}
PENDING int vl_result[20];
PENDING int loopdepth = 0;
PENDING double numstack[25];
PENDING int ni = 1;
PENDING int fperror = 0;
PENDING int64_t boolcheck = 0;
PENDING int64_t boolerror = 0;
PENDING int numchecks = 0;
PENDING int voluntary = 0;
PENDING int writetemplate(int wron) { return 0; }

// Declared in pending.h for the command table.
#include "commands.h"
PENDING void setresult(int value) {}
PENDING std::array<char, NTABS> tabs = {
    0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
    0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1,
    0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0,
    0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
    0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
PENDING int fetchstyle = 1, octflag = 0, lfonly = 1;
PENDING int hyphlevel = 0, jmode = 0;
PENDING void fpr() { cmdunavail(); }
PENDING void fpw() { cmdunavail(); }
PENDING void faw() { cmdunavail(); }
PENDING void fpx() { cmdunavail(); }
PENDING void findchk() { cmdunavail(); }
PENDING void sortchk() { cmdunavail(); }
PENDING void changechk() { cmdunavail(); }
PENDING void swautowrap() { cmdunavail(); }
PENDING void decimaltab() { cmdunavail(); }
PENDING void fetchfile() { cmdunavail(); }
PENDING void ovrwritefile() { cmdunavail(); }
PENDING void join() { cmdunavail(); }
PENDING void deletefile() { cmdunavail(); }
PENDING void sort() { cmdunavail(); }
PENDING void savefile() { cmdunavail(); }
PENDING void appendfile() { cmdunavail(); }
PENDING void insrtfile() { cmdunavail(); }
PENDING void setspecs() { cmdunavail(); }
PENDING void loadfile() { cmdunavail(); }
PENDING void evaluate() { cmdunavail(); }
PENDING void view() { cmdunavail(); }
PENDING void runprog() { cmdunavail(); }
PENDING void calsys() { cmdunavail(); }
PENDING void changedir() { cmdunavail(); }
PENDING void ask() { cmdunavail(); }
PENDING void emit() { cmdunavail(); }
PENDING void skey() { cmdunavail(); }
PENDING void swinput() { cmdunavail(); }
PENDING void vreadattr() { cmdunavail(); }
PENDING void vreadsyn() { cmdunavail(); }
PENDING void vreadmorph() { cmdunavail(); }
PENDING void vreadlex() { cmdunavail(); }
PENDING void vreadtables() { cmdunavail(); }
PENDING void vreadterm() { cmdunavail(); }
PENDING void vreaduser() { cmdunavail(); }
PENDING void vreadipa() { cmdunavail(); }
PENDING void vreadmerror() { cmdunavail(); }
PENDING void vreadsem() { cmdunavail(); }
PENDING void vreadtag() { cmdunavail(); }
PENDING void vreadtrans() { cmdunavail(); }
PENDING void rm_vfiles() { cmdunavail(); }
PENDING void lextrans() { cmdunavail(); }
PENDING void addlex() { cmdunavail(); }
PENDING void setmorphpasses() { cmdunavail(); }
PENDING void vdisplay() { cmdunavail(); }
PENDING void vfreq() { cmdunavail(); }
PENDING void vroot() { cmdunavail(); }
PENDING void rnset() { cmdunavail(); }
PENDING void rnprint() { cmdunavail(); }
PENDING void testinput() { cmdunavail(); }
PENDING void verrorinput() { cmdunavail(); }
PENDING void vstoretree() { cmdunavail(); }
PENDING void vrestoretree() { cmdunavail(); }
PENDING void vtalk() { cmdunavail(); }
PENDING void seterrorscores() { cmdunavail(); }
PENDING void perrorscore() { cmdunavail(); }
PENDING void change() { cmdunavail(); }
PENDING void directory() { cmdunavail(); }
PENDING void list() { cmdunavail(); }
PENDING void newname() { cmdunavail(); }
PENDING void update() { cmdunavail(); }
PENDING char unified[NCAPTURES][CAPTURELEN];
PENDING int unify(const char *pattern, long sindex, int pterm, int slen) { return 0; }
PENDING void copywild() {}
PENDING char picstring[NAMELEN + 1];
PENDING void dump_syntax() {}
PENDING void clear_mrules() {}
PENDING void init_mrules() {}
PENDING void clear_tables() {}
PENDING void clear_terminals() {}
PENDING void clearlexicon() {}
PENDING void clear_phon_tables() {}
PENDING void clear_mrdata() {}
PENDING void clear_tag_tables() {}
PENDING void purge_lt_rules() {}
PENDING void initialize_lt_rules() {}
PENDING void clear_GP() {}
PENDING void add_built_in() {}
PENDING int MState = 0;
PENDING const unsigned char *add_attachments(treenode *node, const unsigned char *text,
                                             int rule_kind) {
    return text;
}
PENDING void fill_word(treenode *leaf) {}
PENDING treenode *ilt_create_lsps(const char *iltptr) { return nullptr; }
PENDING void scan_ilts() {}
PENDING void flatten(treenode *node) {}
