// The editor's 8-bit character set, Windows-1252, and its UTF-8 form; the
// locale's choice between bytes and UTF-8 on the terminal and in files.
//
// Bytes 0x00-0x7F and 0xA0-0xFF are the characters of the same number (Latin-1);
// bytes 0x80-0x9F carry the characters of the table below, and its five undefined
// bytes stay controls, coded as U+0080-U+009F so that every byte has one character
// and comes back from it unchanged.
#pragma once
#include <cstddef>
#include <cstdint>

// clang-format off
// The character of each byte 0x80 to 0x9F; 0 where the set leaves the byte undefined.
constexpr char32_t cp1252high[32] = {
    // +0      +1      +2      +3      +4      +5      +6      +7
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80 € ‚ ƒ „ … † ‡
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      // 0x88 ˆ ‰ Š ‹ Œ Ž
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90 ‘ ’ “ ” • – —
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, // 0x98 ˜ ™ š › œ ž Ÿ
};
// clang-format on

// The character of byte b.
constexpr char32_t charof(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return b;
    return cp1252high[b - 0x80] ? cp1252high[b - 0x80] : b;
}

// The byte of character c, or -1 when the set has none.
constexpr int byteof(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
    for (int k = 0; k < 32; k++)
        if (cp1252high[k] ? cp1252high[k] == c : c == char32_t(0x80 + k)) return 0x80 + k;
    return -1;
}

// Whether byte b is one of the set's undefined bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D.
constexpr bool undefinedbyte(unsigned char b) {
    return b >= 0x80 && b < 0xA0 && !cp1252high[b - 0x80];
}

constexpr int UTF8MAX = 4;                           // longest UTF-8 sequence
constexpr unsigned char BOM[3] = {0xEF, 0xBB, 0xBF}; // U+FEFF, kept as bytes of a first line
constexpr int UTF8_SHORT = 0;   // utf8next: the sequence goes on past the bytes given
constexpr int UTF8_BROKEN = -1; // utf8next: not a valid sequence; its first byte is skipped

// The character the UTF-8 sequence at s (n bytes available) starts with, in *c:
// returns its length, UTF8_SHORT when the n bytes end inside it, UTF8_BROKEN for a
// stray continuation byte, an overlong form, a surrogate, a code above U+10FFFF or
// a byte that never starts one (0xC0, 0xC1, 0xF5-0xFF).
int utf8next(const unsigned char *s, size_t n, char32_t *c);

// The UTF-8 form of byte b's character into out (UTF8MAX bytes); returns its length.
int utf8put(unsigned char b, unsigned char *out);

// What a text turns out to be, looked at as UTF-8.
struct textscan {
    long multi = 0;  // valid sequences of two bytes or more
    long beyond = 0; // of those, characters the set lacks (or byte 255's, which text never holds)
    long broken = 0; // bytes that are no part of a valid sequence (a cut one at the end too)
    bool decodes() const { return multi > 0 && beyond == 0 && broken == 0; }
    bool noted() const { return multi > 0 && !decodes(); } // UTF-8 in it, read as bytes
};

// The next byte at or after s that is not ASCII, or end: eight bytes at a time, and 64
// at a time through a long run of ASCII.
const unsigned char *nextwide(const unsigned char *s, const unsigned char *end);

// A text looked at as UTF-8 while it arrives in parts: `more` looks at the bytes from
// `done` up to n; a sequence cut by the end of a part that is not the last waits there.
struct partscan {
    textscan seen;
    size_t done = 0; // bytes looked at
    void more(const unsigned char *s, size_t n, bool last);
};

// The n bytes of a whole text looked at as UTF-8 (a sequence cut at the end is broken).
textscan scantext(const unsigned char *s, size_t n);

// A text of n bytes that is UTF-8 of the set decoded in place; returns the new length.
// Call only when scantext says it decodes.
size_t decodetext(unsigned char *s, size_t n);

// The encodings. The locale's is found once at start-up.
enum { ENC_NONE = 0, ENC_BYTES = 1, ENC_UTF8 = 2 }; // ENC_NONE: not decided (the locale's)
extern int localeenc;                               // ENC_UTF8 in a UTF-8 locale, else ENC_BYTES
extern int filedecoding; // DECODE_LOCALE, DECODE_NEVER or DECODE_ALWAYS (EDITOR OPTION 11, 12)
enum { DECODE_LOCALE = 0, DECODE_NEVER = 1, DECODE_ALWAYS = 2 };

void charsetstart(); // the locale's character set, from the environment (LC_ALL, LC_CTYPE, LANG)
void usecharset(int enc); // the terminal's encoding: the screen's translation follows it
// Whether text files (textfile 1) or rule and keystroke files (0) are looked at as UTF-8.
bool detectutf8(bool textfile);
