// Tree storage: the trees of the last generation and their lookups written out as
// text (into the corefile in view or down the pipe to the driver), read back from a
// stored file, and one sentence sent to the driver.
#pragma once
#include <string>

constexpr int NSLOTS = 23;        // recoveredstrings: 0 ROOT, 1..20 the roots, 22 OLDROOT
constexpr int OLDSLOT = 22;       // the slot of OLDROOT
constexpr int OLDNUMBER = 999999; // the number OLDROOT is stored under
constexpr int SLOTLINES = 1024;   // lines one slot holds
constexpr int TREELINELEN = 4096; // a collected line: 4095 characters and the terminator
constexpr const char RECOVERCAUSE[] = "Unable to recover tree. Cause:";

extern std::string signature; // path from the top to the node being written: 'S' son, 'R' sibling
extern int xmit;              // destination of the store in progress: 0 corefile, 1 driver
extern char *recoveredstrings[NSLOTS][SLOTLINES]; // owned lines read back, null after the last
extern int nodetorecover; // the slot being read, -1 when lines are not collected
extern int nodecounter;   // lines read into it so far

// Write the trees in a style (0 leaf lists, 1 full trees, 2 indented trees) to a
// destination (0 the corefile in view, 1 the driver).
void store(int style, int destination);
void restorenode(const char *filename); // RECOVER: trees, lookups and sentences from a file
void talk(int rootnumber);              // VTALK: "START", the sentence, "END" to the driver
// Send the line prepared at the arena's free end: to a running driver when xmit is 1,
// else into the corefile in view. Returns 1 when it went out.
int transmit();
int there_has_been_no_generation(); // 1 while no tree of ROOT or of roots 1..20 exists
