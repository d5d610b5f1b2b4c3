// The driver program and the other children: the two pipes between the editor
// and a driver, its suspension, resumption and end, and the shell escape.
#pragma once
#include <cstddef>
#include <cstdio>

extern int progstate;   // 0 no program, 1 running, 2 suspended
extern int childpid;    // process id of the driver, 0 when none
extern int voluntary;   // 1 when the suspension was asked for by the input stream
extern int progtrans;   // 1: ASK answers also go to the driver
extern int kelinput;    // editor's read end of the driver's output, -1 when none
extern FILE *keloutput; // write stream on the driver's input, null when none
extern int progstall;   // milliseconds a write may wait for a driver that does not read
extern int progbroken;  // 1 once a write to the driver failed; the next check ends it

constexpr char COMMANDFLAG[] = "-c";
constexpr char SHORTDIR[] = "ls";
constexpr char LONGDIR[] = "ls -l";
constexpr char TOPDIR[] = "ls ..";

// Commands.
void runprog();   // RUN: start the program named by curfile as the driver
void swinput();   // SWITCH: param[1] 0 keyboard and suspend, 1 driver, 2 keyboard and end
void emit();      // EMIT: a line range to the driver, ended by "$$$"
void calsys();    // SHELL, UNIX SHELL: run sysstring through the shell
void changedir(); // CDIRECTORY
void directory(); // DIRECTORY

// Program control.
int setpipe();       // start the driver on two pipes; 1 when both streams are open
void suspendprog();  // stop the driver
void resumeprog();   // continue the stopped driver; acknowledge a voluntary stop
void acknowledge();  // one line feed to the running driver
void ackprog();      // the acknowledge key
void killprog();     // end the driver, reap it, input back to the keyboard
void endprog();      // end the driver gently: SIGTERM, then SIGKILL after ENDWAIT ms
void progwatch();    // a quiet driver whose process has ended is ended in the editor too
void keyboardback(); // the interrupt: the driver stopped, the keyboard back to the terminal

constexpr int ENDWAIT = 500;    // ms a driver has to end after SIGTERM
constexpr int DRIVERIDLE = 200; // ms of a driver's silence before its process is looked at
int progsend(const char *bytes, size_t n); // write and flush to the driver; 1 when sent
void askreply(const char *text); // an ASK answer to a running driver; nothing when none runs
int progcheck();                 // end the driver after a failed write; 1 if ended
void reapchildren();             // collect the listing programs that have ended
void watchchild(int pid);        // collect this child once it ends (at once when no room is left)
