// The keyboard stream: raw bytes from standard input or from a driver program.
#pragma once

extern int inptr; // file descriptor the keys are read from

// Next byte 0 to 255, or -1 at the end of the stream. On a UTF-8 terminal a character
// of the editor's set comes as KEY_TYPED + its byte; one beyond it rings the bell and,
// like a broken sequence, gives KEY_NONE.
int kelgetc();
int personkey(); // a key typed at the terminal from now on, past procedures and drivers;
                 // -1 when standard input is no terminal
