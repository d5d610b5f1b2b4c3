// Signal handling: the handlers only record the signal; the main flow acts on it.
#pragma once

void setsig();         // install the handlers
void handlesignals();  // carry out what the recorded signals ask (redraw, suspend, ...)
