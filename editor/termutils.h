// The renderer: turns display commands into terminal output.
#pragma once

extern int textline, textcol; // the text cursor
extern int cmdlen;            // characters written on the command line after column 19
extern int errorsshown;       // error messages shown on the help line without a screen
extern int ruleerrors;        // rule-file errors written to standard error without a screen

void dutransmit(const char *command); // render one display command
void logline(const char *text);
void rule_message(
    const char *file, int line, const char *text,
    int error); // "file:line: text" // "kel: " and the text, trimmed, as one line on standard error
void termlost(); // forget where the terminal cursor is (after output outside the renderer)
