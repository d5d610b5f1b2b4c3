// The renderer: turns display commands into terminal output.
#pragma once

extern int textline, textcol; // the text cursor
extern int cmdlen;            // characters written on the command line after column 19

void dutransmit(const char *command); // render one display command
void termlost(); // forget where the terminal cursor is (after output outside the renderer)
