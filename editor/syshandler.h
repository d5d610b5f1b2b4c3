// Signal handling: the handlers only record the signal; the main flow acts on it.
#pragma once

void setsig();        // install the handlers
void handlesignals(); // carry out what the recorded signals ask (redraw, suspend, ...)
int sigwakefd();      // read end of the pipe the handlers write to; -1 before setsig
int takeinterrupt();  // 1 (and forget it) when an interrupt is recorded
void takequit();      // a recorded SIGTERM or SIGHUP: copies written aside, then the end
void setfpehook(void (*hook)(int));   // the calculator's recovery from an arithmetic fault
void forcedredraw(bool bell = false); // a full redraw even while silent, the bell on request
