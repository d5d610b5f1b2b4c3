// The character set: the Windows-1252 table, the UTF-8 decoder and encoder, and the
// whole-text scan that decides whether a file is decoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset.h"

namespace {

// The UTF-8 form of byte b.
std::string encoded(unsigned char b) {
    // utf8put writes at most UTF8MAX bytes and returns how many.
    unsigned char u[UTF8MAX];
    int n = utf8put(b, u);
    return std::string(reinterpret_cast<char *>(u), size_t(n));
}

// utf8next on a string: the length it gives and the character.
std::pair<int, char32_t> next(const std::string &s) {
    char32_t c = 0;
    int n = utf8next(reinterpret_cast<const unsigned char *>(s.data()), s.size(), &c);
    // The character is reported only for a positive length; the error results come back with 0.
    return {n, n > 0 ? c : 0};
}

// Bytes below 0x80 encode to one byte and the others to two or three by the size of their
// character; decoding gives back that length and character, and byteof leads back to the byte.
TEST(Charset, EveryByteComesBackFromItsUtf8Form) {
    for (int b = 0; b < 256; b++) {
        SCOPED_TRACE(b);
        std::string u = encoded(static_cast<unsigned char>(b));
        EXPECT_EQ(u.size(), b < 0x80                                        ? 1u
                            : charof(static_cast<unsigned char>(b)) < 0x800 ? 2u
                                                                            : 3u);
        auto [n, c] = next(u);
        EXPECT_EQ(n, int(u.size()));
        EXPECT_EQ(c, charof(static_cast<unsigned char>(b)));
        EXPECT_EQ(byteof(c), b);
    }
}

// Bytes 0x80 to 0x9F follow Windows-1252; the ones it leaves undefined are their own code, so they
// stay C1 controls.
TEST(Charset, TheHighControlsHoldTheCharactersFrenchNeeds) {
    const struct {
        unsigned char byte;
        const char *utf8;
    } rows[] = {
        {0x80, "€"}, {0x85, "…"}, {0x8C, "Œ"}, {0x91, "‘"},      {0x92, "’"},
        {0x93, "“"}, {0x94, "”"}, {0x96, "–"}, {0x97, "—"},      {0x9C, "œ"},
        {0x9F, "Ÿ"}, {0xAB, "«"}, {0xE9, "é"}, {0xA0, "\u00a0"}, {0xFF, "ÿ"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(encoded(r.byte), r.utf8) << int(r.byte);
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) { // undefined: stay controls
        EXPECT_TRUE(undefinedbyte(b));
        EXPECT_EQ(charof(b), char32_t(b));
    }
    EXPECT_FALSE(undefinedbyte(0x80));
    EXPECT_FALSE(undefinedbyte(0xA0));
}

// Codes next to the set's characters but outside it have no byte, such as 0x151 beside Œ at 0x152.
// The C1 codes 0x80 and 0x9F have none because those bytes hold € and Ÿ, while an undefined byte's
// code, like 0x81, maps back to it.
TEST(Charset, CharactersJustOutsideTheSetHaveNoByte) {
    for (char32_t c : {char32_t(0x80), char32_t(0x9F), char32_t(0x100), char32_t(0x152 - 1),
                       char32_t(0x154), char32_t(0x20AB), char32_t(0x20AD), char32_t(0x2121),
                       char32_t(0x2123), char32_t(0x4F60), char32_t(0x1F600)})
        EXPECT_EQ(byteof(c), -1) << std::hex << uint32_t(c);
    EXPECT_EQ(byteof(0x152), 0x8C);
    EXPECT_EQ(byteof(0x81), 0x81); // an undefined byte's own code
}

// A sequence cut at the text's end gives UTF8_SHORT, so a caller can wait for more; every other
// fault gives UTF8_BROKEN: a stray continuation, a non-continuation inside, overlong forms,
// surrogates, code points past U+10FFFF and lead bytes F5 to FF.
TEST(Charset, TheDecoderRefusesWhatIsNotUtf8) {
    const struct {
        const char *name;
        std::string bytes;
        int result;
    } rows[] = {
        {"ascii", "a", 1},
        {"two", "\xc3\xa9", 2},
        {"three", "\xe2\x82\xac", 3},
        {"four", "\xf0\x9f\x98\x80", 4},
        {"largest", "\xf4\x8f\xbf\xbf", 4},
        {"cut two", "\xc3", UTF8_SHORT},
        {"cut three", "\xe2\x82", UTF8_SHORT},
        {"cut four", "\xf0\x9f\x98", UTF8_SHORT},
        {"stray continuation", "\xa9", UTF8_BROKEN},
        {"continuation missing", "\xc3x", UTF8_BROKEN},
        {"overlong C0", "\xc0\xaf", UTF8_BROKEN},
        {"overlong C1", "\xc1\xa9", UTF8_BROKEN},
        {"overlong three", "\xe0\x80\xaf", UTF8_BROKEN},
        {"overlong four", "\xf0\x80\x80\xaf", UTF8_BROKEN},
        {"surrogate low", "\xed\xa0\x80", UTF8_BROKEN},
        {"surrogate high", "\xed\xbf\xbf", UTF8_BROKEN},
        {"above U+10FFFF", "\xf4\x90\x80\x80", UTF8_BROKEN},
        {"F5", "\xf5\x80\x80\x80", UTF8_BROKEN},
        {"FF", "\xff", UTF8_BROKEN},
        {"FE", "\xfe", UTF8_BROKEN},
    };
    for (const auto &r : rows)
        EXPECT_EQ(next(r.bytes).first, r.result) << r.name;
}

// Plain ASCII needs no decoding; a text with valid multibyte UTF-8 decodes only when its
// characters all have bytes. Noted marks multibyte UTF-8 in a text left as bytes, whether through
// a character beyond the set, a stray Latin-1 byte or a sequence cut at the end; a text holding ÿ
// is left and noted too. NUL and undefined bytes decode like any other.
TEST(Charset, AWholeTextDecodesOnlyWhenItIsUtf8OfTheSet) {
    const struct {
        const char *name;
        std::string in;
        bool decodes;
        bool noted; // read as bytes although it holds UTF-8
        std::string out;
    } rows[] = {
        {"ascii", "plain text\n", false, false, "plain text\n"},
        {"french", "cœur l’été 10 €\n", true, false, "c\x9cur l\x92\xe9t\xe9 10 \x80\n"},
        {"latin-1", "caf\xe9\n", false, false, "caf\xe9\n"},
        {"chinese", "你好 été", false, true, "你好 été"},
        {"mixed", "caf\xe9 été", false, true, "caf\xe9 été"},
        {"cut at the end", "été\xc3", false, true, "été\xc3"},
        {"y diaeresis", "ÿ été", false, true, "ÿ été"},
        {"nul", std::string("é\0e", 4), true, false, std::string("\xe9\0e", 3)},
        {"undefined byte", "\xc2\x81", true, false, "\x81"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        std::string s = r.in;
        auto *p = reinterpret_cast<unsigned char *>(s.data());
        textscan t = scantext(p, s.size());
        EXPECT_EQ(t.decodes(), r.decodes);
        EXPECT_EQ(t.noted(), r.noted);
        // decodetext rewrites the bytes in place and returns the shorter length.
        if (t.decodes()) s.resize(decodetext(p, s.size()));
        EXPECT_EQ(s, r.out);
    }
}

// A text looked at in parts, cut anywhere (inside a sequence too), is seen as it is whole.
TEST(Charset, ATextLookedAtInPartsIsSeenAsWhole) {
    const std::string texts[] = {"cœur l’été 10 € et ça\n", "你好 été\xc3", "caf\xe9 été",
                                 std::string(70, 'a') + "é" + std::string(70, 'b') + "\xe2\x82"};
    for (const std::string &text : texts) {
        auto *p = reinterpret_cast<const unsigned char *>(text.data());
        textscan whole = scantext(p, text.size());
        for (size_t cut = 0; cut <= text.size(); cut++) {
            // Each first cut is paired with later cuts seven bytes apart, a repeat of the same end
            // included, and the last call with true ends the text; the counts must match the whole
            // scan and done must reach the end, so a sequence split between calls is carried over,
            // not counted as broken.
            for (size_t cut2 = cut; cut2 <= text.size(); cut2 += 7) {
                partscan part;
                part.more(p, cut, false);
                part.more(p, cut2, false);
                part.more(p, text.size(), true);
                ASSERT_EQ(part.seen.multi, whole.multi)
                    << text << " cut at " << cut << ", " << cut2;
                ASSERT_EQ(part.seen.beyond, whole.beyond) << text << " cut at " << cut;
                ASSERT_EQ(part.seen.broken, whole.broken) << text << " cut at " << cut;
                ASSERT_EQ(part.done, text.size());
            }
        }
    }
}

} // namespace
