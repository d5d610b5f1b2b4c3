// The edit operations that the key table dispatches to, grouped by the module
// that owns each. Every operation takes and returns nothing: it reads and writes
// the globals and leaves a request for the display in `redisplay`.
#pragma once

void noop(); // the empty operation

// cursors: cursor motion in the text, record and math views
void curleft();
void curright();
void downline();
void upline();
void up_page();
void downpage();
void retrn();
void begline();
void endline();
void xnextword();
void xprevword();
void xnextnumx();
void downfield();
void upfield();
void downrec();
void uprec();
void leftm();
void rightm();
void upm();
void downm();
void greencur();
void downrow();
void uprow();

// build, rubout, tabs: text entry and deletion
void bldtxt();
void inmode();
void nuline();
void manynulines();
void flipchar();
void repchar();
void repline();
void splitline();
void joinline();
void copytxt();
void rubtxt();
void deline();
void delword();
void delwordend();
void rectxt();
void recword();
void tabcur();
void tabset();

// scrin: key translation and procedures
void uclcsw();
void silent();
void wildtxt();

// prcmnd: command mode
void prcmnd();

// stars: starred blocks
void makestars();
void deleteblock(); // the block delete operation (code 27)
void recover();
void copyop();
void nembo_moveblock();
void nembo_sleep();

// cstars: rectangles
void makecstars();
void deleterect();
void insertrect();
void copyrect();
void insertcols();
void overwrect();
void cpclrrect();
void cpclrovrect();
void clearallstars();

// centre: alignment, margin keys and line drawing
void marleft();
void maright();
void flushleft();
void flushright();
void fcenter();
void falign();
void ldenter();
void ldexit();
void lddelin();
void lddelout();
void ldleft();
void ldright();
void ldup();
void lddown();

// scan: find and change, checks, statistics
void find();
void resfind();
void resnumber();
void rescheck();
void extchk();
void scantext();

// reformat
void reformat();

// templates and view: records and view pages
void bldrec();
void rubrec();
void recrec();
void recfield();
void rubfield();
void copyfield();
void wildrec();
void viewterm();

// merger
void mrgexp();
void mrgtext();
void mrgassign();
void mrgrec();

// compute: calculator and registers
void compute0();
void reginc();
void regclear();
void regdis();
void regshow();

// nembo: the engine's edit operations
void generate();
void vcompsingle();
void vglobpre();
void resumelx();
void vcompare();
void disp_sent();
void vnewcompare();
void venummorph();
void vmakepre();

// math objects (no item structure in this system)
void bldmath();
void rubmath();
void recmath();
void preview();
void instabrow();
void instabcol();

// pictures (not supported: every operation does nothing)
void grops();
void rubgraph();
void pickpoint();
void picleft();
void picright();
void picup();
void picdown();
void remember();
void droppoint();
void nextitem();
void addpic();
void previtem();

// diagnostic dump of the corefile to a test file
void show();
