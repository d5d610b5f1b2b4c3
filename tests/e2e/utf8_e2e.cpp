// Accented text on a UTF-8 terminal and in UTF-8 files: in a UTF-8 locale the screen
// shows each character of the editor's set in one cell, keys typed as UTF-8 type their
// character, and files are decoded and encoded back; in the C locale every byte goes
// in and out as it is.
#include "kel_session.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string CMD = ctrl('c');   // the command key
const std::string RIGHT = ctrl('x'); // cursor right
const std::string ENDLINE = "\x1b"
                            "C"; // ESC C: end of the line

// The French line of the tests, in UTF-8 and in the editor's 8-bit set.
const std::string FRENCH = "café naïve Ærø cœur l’été « ok » 10 €";
const std::string FRENCH8 =
    "caf\xe9 na\xefve \xc6r\xf8 c\x9cur l\x92\xe9t\xe9 \xab ok \xbb 10 \x80";

// Characters (not bytes) in a UTF-8 text.
int chars(const std::string &s) {
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// kel on a file in a terminal of the given locale; a UTF-8 locale gets a UTF-8 screen.
struct LocaleKel {
    PtyScreen pty;
    LocaleKel(const TempDir &dir, const std::string &file, const std::string &lang, int cols = 80)
        : pty({.args = {file},
               .cwd = dir.path(),
               .rows = 24,
               .cols = cols,
               .env = {"LANG=" + lang, "LC_ALL", "LC_CTYPE"},
               .utf8 = lang != "C"}) {}
    bool ready() { return pty.waitFor("Expecting") && pty.settle(); }
    bool keys(const std::string &k) {
        pty.type(k);
        return pty.settle();
    }
    std::string text(int row) { return pty.row(row).substr(2); } // after the line flags
};

TEST(Utf8, AUtf8FileShowsOneCellPerCharacterAndTypedLettersSaveAsUtf8) {
    TempDir dir;
    dir.write("fr.txt", FRENCH + "\n");
    LocaleKel k(dir, "fr.txt", "C.UTF-8");
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_EQ(k.text(2), FRENCH) << k.pty.text();
    ASSERT_TRUE(k.keys("\r")); // to the text, line 1 column 1
    for (int step = 1; step <= chars(FRENCH); step += 9) {
        EXPECT_EQ(k.pty.cursor(), (ScreenPos{2, 2 + step - 1})) << "before step " << step;
        std::string moves;
        for (int m = 0; m < 9; m++)
            moves += RIGHT;
        ASSERT_TRUE(k.keys(moves));
    }
    ASSERT_TRUE(k.keys(ENDLINE));
    EXPECT_EQ(k.pty.cursor(), (ScreenPos{2, 2 + chars(FRENCH)}));
    ASSERT_TRUE(k.keys(" éçœ€"));
    EXPECT_EQ(k.text(2), FRENCH + " éçœ€") << k.pty.text();
    EXPECT_EQ(k.pty.cursor(), (ScreenPos{2, 2 + chars(FRENCH) + 5}));
    ASSERT_TRUE(k.keys(CMD + "sa" + "out.txt\r"));
    EXPECT_EQ(dir.read("out.txt"), FRENCH + " éçœ€\n");
    ASSERT_TRUE(k.keys(CMD + "ov*\r")); // back into the file it came from, still UTF-8
    EXPECT_EQ(dir.read("fr.txt"), FRENCH + " éçœ€\n");
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
}

TEST(Utf8, ALatin1FileShowsRightAndSavesBackAsLatin1) {
    TempDir dir;
    const std::string latin1 = "caf\xe9 na\xefve \xc6r\xf8 \xab ok \xbb\n\\rR\xe9gion|\n";
    dir.write("l1.txt", latin1);
    LocaleKel k(dir, "l1.txt", "C.UTF-8");
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_EQ(k.text(2), "café naïve Ærø « ok »") << k.pty.text();
    EXPECT_FALSE(k.pty.contains("Read as bytes")) << "Latin-1 is no UTF-8 gone wrong";
    ASSERT_TRUE(k.keys("ov*\r"));
    EXPECT_EQ(dir.read("l1.txt"), latin1);
    ASSERT_TRUE(k.keys("\r" + ENDLINE + "ü")); // typed as UTF-8, saved as Latin-1
    ASSERT_TRUE(k.keys(CMD + "ov*\r"));
    EXPECT_EQ(dir.read("l1.txt"), "caf\xe9 na\xefve \xc6r\xf8 \xab ok \xbb\xfc\n\\rR\xe9gion|\n");
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
}

// Files kel must read as bytes, with the note, and write back byte for byte.
TEST(Utf8, FilesBeyondTheSetOrBrokenComeBackByteForByte) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"chinese", "你好 café\nplain\n"},
        {"mixed", "caf\xe9 and café\n"},        // Latin-1 and UTF-8 in one file
        {"cut", "café\nend \xc3"},              // a sequence cut at the end
        {"overlong", "caf\xc1\xa9 café\n"},     // é in two bytes too many
        {"high", "caf\xf5\x80\x80\x80 café\n"}, // a byte no sequence starts with
        {"ydiaeresis", "ÿ is 255 and café\n"},  // byte 255 never enters text
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        dir.write("f.txt", bytes);
        LocaleKel k(dir, "f.txt", "C.UTF-8");
        ASSERT_TRUE(k.ready()) << k.pty.text();
        EXPECT_TRUE(k.pty.contains("Read as bytes: characters beyond the editor's set"))
            << k.pty.text();
        ASSERT_TRUE(k.keys("ov*\r"));
        std::string want = bytes.back() == '\n' ? bytes : bytes + "\n"; // the last line ends
        EXPECT_EQ(dir.read("f.txt"), want);
        ASSERT_TRUE(k.keys("go\r"));
        EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
    }
}

TEST(Utf8, ABomStaysAsBytesOfTheFirstLineAndGoesBack) {
    TempDir dir;
    const std::string file = "\xef\xbb\xbf"
                             "café\nnaïve\n";
    dir.write("bom.txt", file);
    LocaleKel k(dir, "bom.txt", "C.UTF-8");
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_EQ(k.text(3), "naïve") << k.pty.text();
    ASSERT_TRUE(k.keys("ov*\r"));
    EXPECT_EQ(dir.read("bom.txt"), file);
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
}

TEST(Utf8, KeysBeyondTheSetRingAndBrokenOnesStoreNothing) {
    TempDir dir;
    dir.write("t.txt", "ab\n");
    LocaleKel k(dir, "t.txt", "C.UTF-8");
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("\r" + ENDLINE));
    int bells = k.pty.bells();
    ASSERT_TRUE(k.keys("😀"));
    EXPECT_EQ(k.pty.bells(), bells + 1);
    ASSERT_TRUE(k.keys("你"));
    EXPECT_EQ(k.pty.bells(), bells + 2);
    ASSERT_TRUE(k.keys("\xc3"));                             // cut at the end of the burst
    ASSERT_TRUE(k.keys("\xc1\xa9\xe0\x80\xa9\xed\xa0\x80")); // overlong, surrogate
    ASSERT_TRUE(k.keys("\xc3x")); // cut by a new character, which is typed
    ASSERT_TRUE(k.keys("é"));
    EXPECT_EQ(k.text(2), "abxé") << k.pty.text();
    ASSERT_TRUE(k.keys(CMD + "ov*\r"));
    EXPECT_EQ(dir.read("t.txt"), "abxé\n");
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
}

TEST(Utf8, TheStatusLineNamesTheEncodingWhereThereIsRoom) {
    TempDir dir;
    dir.write("u.txt", "été\n");
    dir.write("b.txt", "\xe9t\xe9\n");
    LocaleKel k(dir, "u.txt", "C.UTF-8", 100);
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_EQ(k.pty.row(0).substr(80), "UTF-8") << k.pty.text();
    ASSERT_TRUE(k.keys("feb.txt\r"));
    EXPECT_EQ(k.pty.row(0).substr(80), "8-bit") << k.pty.text();
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
}

// In the C locale the same files and keys are bytes, as they always were.
TEST(Utf8, TheCLocaleKeepsBytes) {
    TempDir dir;
    dir.write("fr.txt", FRENCH + "\n");
    dir.write("zh.txt", "你好\n");
    LocaleKel k(dir, "fr.txt", "C", 100);
    ASSERT_TRUE(k.ready()) << k.pty.text();
    EXPECT_EQ(k.text(2).substr(0, 6), "caf\xc3~ ") << "the UTF-8 bytes of é, one cell each";
    EXPECT_EQ(k.pty.row(0).size(), 74u) << "no encoding after \"View: TEXT\"";
    ASSERT_TRUE(k.keys("\r" + ENDLINE + "\xe9")); // the byte of ESC i: í
    ASSERT_TRUE(k.keys(CMD + "ov*\r"));
    EXPECT_EQ(dir.read("fr.txt"), FRENCH + "\xed\n");
    ASSERT_TRUE(k.keys("fezh.txt\r"));
    EXPECT_FALSE(k.pty.contains("Read as bytes")) << k.pty.text();
    ASSERT_TRUE(k.keys("ov*\r"));
    EXPECT_EQ(dir.read("zh.txt"), "你好\n");
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
}

TEST(Utf8, EditorOptionsTurnFileDecodingOffAndOn) {
    TempDir dir;
    dir.write("fr.txt", "été\n");
    LocaleKel k(dir, "fr.txt", "C");
    ASSERT_TRUE(k.ready()) << k.pty.text();
    ASSERT_TRUE(k.keys("ed12\r"
                       "fefr.txt\r")); // decoded in the C locale too
    EXPECT_EQ(k.text(2), "\xe9t\xe9") << k.pty.text();
    ASSERT_TRUE(k.keys("sacopy.txt\r"));
    EXPECT_EQ(dir.read("copy.txt"), "été\n") << "encoded back";
    ASSERT_TRUE(k.keys("ed11\r"
                       "fecopy.txt\r")); // bytes as they are
    EXPECT_EQ(k.text(2), "\xc3~t\xc3~") << k.pty.text();
    ASSERT_TRUE(k.keys("go\r"));
    EXPECT_TRUE(k.pty.finish().exitedWith(0)) << k.pty.text();
}

} // namespace
