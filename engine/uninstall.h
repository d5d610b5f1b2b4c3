// The engine file kinds: which are installed, what each removal takes with it, and the
// names of the files last read.
#pragma once

constexpr int NVFILES = 15;    // rows of vfile_table
constexpr int NFILENAMES = 59; // nembofilename slots, '@' to 'z'
constexpr int BITSTEXTLEN = 60;
constexpr int VNAMELEN = 48; // longest file or kind name the engine records

struct vfile_entry {
    const char *cmdletts;  // short name of the kind
    int filebits;          // installed kinds removed together with this one
    void (*uninstaller)(); // remove action
    void (*initializer)(); // initialise action
    char putvlett;         // letter under which the file name is recorded
};

extern const vfile_entry vfile_table[NVFILES];
extern int installed;                   // bit i-1 set when row i's kind is installed
extern char *nembofilename[NFILENAMES]; // file names by letter

void putnembofile(const char *string, int window); // show and record a file name
void uninstall(int files);                         // remove the installed kinds of files
void uninstall_n(int seq_num);                     // remove row seq_num's filebits
const char *bits_to_text(int bits);                // "AT, LE" or "none"
int text_to_bits(const char *text);                // kind names to bits, 0 on error
void initnembo();                                  // the engine's start-up
