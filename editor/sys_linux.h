// The keyboard stream: raw bytes from standard input or from a driver program.
#pragma once

extern int inptr; // file descriptor the keys are read from

int kelgetc();   // next byte 0 to 255, or -1 at the end of the stream
int personkey(); // a key typed at the terminal from now on, past procedures and drivers;
                 // -1 when standard input is no terminal
