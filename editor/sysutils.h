// The file management commands: DELETE, NEWNAME, UPDATE and LIST.
#pragma once
#include <cstddef>

extern int listpid; // the listing program started last, 0 before any

void deletefile(); // DELETE: remove the file named by curfile
void newname();    // NEWNAME: curfile renamed to targetstring, asking before replacing a file
void update();     // UPDATE: the corefile's file kept as "name.bak", the corefile saved as name
void list();       // LIST: hand a line range of a file to the listing program

int movename(const char *from, const char *to);   // rename, copying across file systems; 0 done
int copyrename(const char *from, const char *to); // copy, then remove the original; 0 done
// The listing program beside the editor, else where an installation puts it, else "list".
void findlister(char *path, size_t size);
