// Text files and corefiles: the file checks of the file commands, the line reader
// and the line writer, and FETCH, INSERT, APPEND, SAVE, OVERWRITE and JOIN.
//
// A file line becomes one line of the store, built at the top of the arena by direct
// append. Line-kind markers at the start of a line ("\r" record, "\m" math, "\h" and
// "\a" kept kinds, "\l" alone a picture) set the kind and are written back with it.
// Writing a file never leaves it truncated: the text goes to a temporary file in the
// same folder, which then replaces the file with its mode and owner; where that is not
// possible the file is written in place in a way that is undone on failure.
#pragma once
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

#include "corutils.h"

extern FILE *fptr;            // the open file of the current transfer
extern int ioerr;             // 0 going on, 1 truncated or failed, 2 end of file, 3 bad picture
extern int linetype;          // kind of the line just read
extern int fetchstyle;        // 1 line-kind markers recognised, 2 every line is text
extern int octflag;           // 0 tabs expanded when reading, 1 kept as they are
extern int lfonly;            // 1 lines end in a line feed only, 0 in CR LF
extern struct stat fstat_buf; // status read by getfstat
extern int f_mode;            // its mode

// The checkers: a message and `del` 2 when the file cannot serve the command.
void fpr();     // can be read
void fprs();    // can be read, without a message
void fpw();     // exists and can be written (never truncated by the test)
void faw();     // a new file can be created; it is left in place, empty
void fpx();     // a regular file its owner may execute
int getfstat(); // status of curfile into fstat_buf and f_mode; 1 on success
int openread(); // descriptor of curfile for reading, -1 when it cannot be opened; a FIFO
                // without a writer reads as empty rather than waiting for one
const char *target(const char *name); // the corefile's own file for its name, else name
int refusedevice();       // a character device named by curfile: message, del 2, returns 1
FILE *openstream(int fd); // fd read through stdio, a waiting read ended by SIGTERM/SIGHUP

// Reading. A file that is UTF-8 holding only characters of the editor's set (charset.h)
// is decoded when read, and the corefile remembers to write it back encoded.
extern int coreenc[NCORE]; // by corefile: ENC_UTF8, ENC_BYTES, or ENC_NONE (the locale's)
int writesutf8();          // 1 when the current corefile is written as UTF-8
// All the bytes of fd (at most 64 arenas; *failed 1 when reading stopped early); the
// caller frees them. Null (and *failed 1) without memory.
unsigned char *readwhole(int fd, size_t *len, int *failed);
// The whole of fd (which it closes) as a stream in memory, decoded when it is UTF-8 of
// the set (keystroke files); null without memory.
FILE *opentext(int fd, int *failed);
int64_t gline(); // one file line at the top of the arena; returns its end offset
void skipline(); // read and drop one file line
void gfile();    // the read loop over the line range param[2] .. param[3]
void getfile();  // gfile, then report truncation
extern int (*recordcheck)(int first); // the record check of a read: recchk (tests replace it)
void fetchfile();                     // FETCH
void insrtfile();                     // INSERT
void appendfile();                    // APPEND

// A corefile whose read lost bytes (truncated, a line cut) or replaced byte 255 is
// marked with the files it read; writing over one of those takes a "y" typed by the
// person at the terminal (askperson, when set, answers instead: tests).
enum { LOST_CUT = 1, LOST_255 = 2 };
extern int (*askperson)(const char *question);
int mayoverwrite(const char *path); // 1 when the corefile may be written over path
int lostbytes();                    // the current corefile's mark: 0, LOST_CUT or LOST_255

// Writing.
void putl();         // the current line's characters and the line end, to fptr
void pline();        // the current line with its marker
void pfile();        // the line range of the current corefile to fptr
void putfile();      // the line range over curfile, reported; the corefile then counts as saved
void savefile();     // SAVE
void ovrwritefile(); // OVERWRITE
void join();         // JOIN

// Write every edited corefile aside before the editor is ended by a signal: a new
// file name.save (or name.save.1, ...; kel-core<N>.save when unnamed) in the file's
// folder, else the working folder, $HOME, $TMPDIR or /tmp; never over an existing
// name. Returns the exit message naming every copy, or null when nothing was edited.
const char *saveaside();
