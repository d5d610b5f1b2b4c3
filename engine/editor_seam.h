// The editor as the engine reaches it. The engine prepares each line of output at
// the free end of the editor's text arena and has it adopted as the last line of a
// corefile; a few commands also speak on the message line. The editor implements these.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The free end of the arena, where a line is prepared, and the bytes up to the
// arena's end in *room; null (room 0) when there is no free end.
unsigned char *store_freeend(int64_t *room);
void store_tidy(); // collect the arena when the free end has passed its threshold
// Room for a line of len bytes prepared at the free end of the arena for corefile cr;
// a collection may move it. Returns the text's place, or null when the store is full.
unsigned char *store_makeroom(int cr, int len);
// The prepared len bytes become the last line of corefile cr, its current line.
void store_adopt(int cr, int linetype, int len);
int store_corefiles(); // the number of corefiles
int store_current();   // the corefile in view

int driver_running();                        // 1 while a driver program runs
int driver_send(const char *bytes, int len); // to the running driver, flushed; 1 when sent

int diserr(const char *errmsg);       // a message on the message line; waits for a key
void progress(const char *msg);       // a message on the message line without waiting
void dutransmit(const char *command); // one display command to the screen
// A message a rule file caused, at line (0: none) of file, for whoever reads the
// editor's error output; error is 1 for an error, 0 for a warning.
void rule_message(const char *file, int line, const char *text, int error);

// A file's text of len bytes that is UTF-8 holding only characters of the editor's
// 8-bit set, decoded into that set in place; returns the new length (len when the
// text stays as it is: ASCII, another encoding, or decoding turned off).
size_t text_fromutf8(unsigned char *text, size_t len);
// A stream reading the len bytes of text, a malloc'd buffer it owns and frees when
// closed; null (the text freed) without memory.
FILE *text_stream(unsigned char *text, size_t len);
