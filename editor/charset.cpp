// The character set and its UTF-8 form. See charset.h.
#include "charset.h"

#include <algorithm>
#include <bit>
#include <clocale>
#include <cstring>
#include <langinfo.h>

#include "editor_seam.h"
#include "scrout.h"

// Until charsetstart or usecharset runs, the terminal counts as bytes, and file decoding follows
// the locale as detectutf8 reads it.
int localeenc = ENC_BYTES;
int filedecoding = DECODE_LOCALE;

// Whether b continues a sequence (10xxxxxx).
static bool cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length and smallest code of a sequence by its first byte; 0 for a byte that starts none.
static int seqlen(unsigned char b, char32_t *least) {
    // 0xC0 and 0xC1 never start a sequence, because they could only give an overlong form of a
    // code below 0x80; `least` lets utf8next reject the overlong three- and four-byte forms, so E0
    // 80 80 decodes to 0, which is below 0x800, and is broken.
    if (b >= 0xC2 && b <= 0xDF) return *least = 0x80, 2;
    if (b >= 0xE0 && b <= 0xEF) return *least = 0x800, 3;
    if (b >= 0xF0 && b <= 0xF4) return *least = 0x10000, 4;
    return 0;
}

int utf8next(const unsigned char *s, size_t n, char32_t *c) {
    if (n == 0) return UTF8_SHORT;
    if (s[0] < 0x80) return *c = s[0], 1;
    char32_t least = 0;
    int len = seqlen(s[0], &least);
    if (len == 0) return UTF8_BROKEN;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For C3 A9, v starts as 0x03 and becomes 0x03 << 6 | 0x29 = 0xE9.
    char32_t v = s[0] & (0x7F >> len);
    for (int k = 1; k < len; k++) {
        // n is checked before s[k] is read, so a sequence is short only when every byte before the
        // cut was a continuation byte.
        if (size_t(k) >= n) return UTF8_SHORT;
        if (!cont(s[k])) return UTF8_BROKEN;
        v = v << 6 | (s[k] & 0x3F);
    }
    if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return UTF8_BROKEN;
    *c = v;
    return len;
}

// Every value charof gives is below 0x10000 (the table's largest is 0x2122), so at most three
// bytes are written; byte 0x80, U+20AC, becomes E2 82 AC.
int utf8put(unsigned char b, unsigned char *out) {
    char32_t c = charof(b);
    if (c < 0x80) return out[0] = static_cast<unsigned char>(c), 1;
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | c >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<unsigned char>(0xE0 | c >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
}

// memcpy reads a word with no alignment needed. On a little-endian machine the lowest set high bit
// belongs to the first wide byte, so 0x800000 gives countr_zero 23, and 23 >> 3 points two bytes
// on. Elsewhere the byte loop at the end finds it.
const unsigned char *nextwide(const unsigned char *s, const unsigned char *end) {
    constexpr uint64_t HIGH = 0x8080808080808080ULL;
    while (s + 8 <= end) {
        uint64_t w;
        memcpy(&w, s, 8);
        if (uint64_t high = w & HIGH) {
            if constexpr (std::endian::native == std::endian::little)
                return s + (std::countr_zero(high) >> 3);
            break;
        }
        s += 8;
        while (s + 64 <= end) {
            uint64_t v[8];
            memcpy(v, s, 64);
            if ((v[0] | v[1] | v[2] | v[3] | v[4] | v[5] | v[6] | v[7]) & HIGH) break;
            s += 64;
        }
    }
    while (s < end && *s < 0x80)
        s++;
    return s;
}

// Counting resumes at `done`, so bytes of earlier parts are not counted twice. A bad byte is
// skipped alone, so each stray continuation byte after it counts as broken too.
void partscan::more(const unsigned char *s, size_t n, bool last) {
    const unsigned char *end = s + n, *p = nextwide(s + done, end);
    for (; p < end; p = nextwide(p, end)) {
        char32_t c = 0;
        int len = utf8next(p, size_t(end - p), &c);
        if (len == UTF8_SHORT && !last) break;
        if (len <= 0) {
            seen.broken++;
            p++;
            continue;
        }
        seen.multi++;
        int b = byteof(c);
        if (b < 0 || b == 0xFF) seen.beyond++;
        p += len;
    }
    // After a break on a cut sequence, p is still at that sequence's first byte, so the next call
    // reads it again with more bytes.
    done = size_t(std::min(p, end) - s);
}

textscan scantext(const unsigned char *s, size_t n) {
    partscan t;
    t.more(s, n, true);
    return t.seen;
}

// Each sequence of len bytes yields one byte, so out never passes p; memmove is needed because the
// ASCII runs move left over bytes they overlap.
size_t decodetext(unsigned char *s, size_t n) {
    const unsigned char *end = s + n;
    const unsigned char *p = nextwide(s, end);
    unsigned char *out = s + (p - s);
    while (p < end) {
        char32_t c = 0;
        int len = utf8next(p, size_t(end - p), &c);
        int b = len > 0 ? byteof(c) : -1;
        *out++ = static_cast<unsigned char>(b >= 0 ? b : *p);
        p += len > 0 ? len : 1;
        const unsigned char *ascii = nextwide(p, end);
        memmove(out, p, size_t(ascii - p));
        out += ascii - p;
        p = ascii;
    }
    return size_t(out - s);
}

// The codeset is compared before the locale goes back to "C". Only the spellings "UTF-8" and
// "utf8" choose UTF-8.
void charsetstart() {
    setlocale(LC_CTYPE, "");
    const char *set = nl_langinfo(CODESET);
    bool utf8 = set && (strcmp(set, "UTF-8") == 0 || strcmp(set, "utf8") == 0);
    setlocale(LC_CTYPE, "C"); // the editor's own byte handling never follows the locale
    usecharset(utf8 ? ENC_UTF8 : ENC_BYTES);
}

void usecharset(int enc) {
    localeenc = enc;
    resetouttran();
}

// DECODE_NEVER wins over everything. Otherwise rule and keystroke files are always looked at, and
// text files only under DECODE_ALWAYS or in a UTF-8 locale.
bool detectutf8(bool textfile) {
    if (filedecoding == DECODE_NEVER) return false;
    return filedecoding == DECODE_ALWAYS || !textfile || localeenc == ENC_UTF8;
}

// The length stays as given unless the text has a multibyte sequence and nothing broken or beyond
// the set.
size_t text_fromutf8(unsigned char *text, size_t len) {
    if (!detectutf8(false) || !scantext(text, len).decodes()) return len;
    return decodetext(text, len);
}
