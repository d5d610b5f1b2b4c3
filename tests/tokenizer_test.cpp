// The rule-file tokenizer on small fixture files.
#include "engine_fixture.h"
#include <cstring>
#include "misc.h"
#include "getparam.h"

// Messages go through the fixture's log, named by file_operation ("test input"). v_stat starts at
// 0 so each test sees only its own error status.
class Tokenizer : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        file_operation = "test input";
        v_stat = 0;
    }
    // Every token of the file up to end of input, as tok2str gives it.
    std::vector<std::string> tokens(const std::string &path, int lfr = 0) {
        std::vector<std::string> out;
        openfile(path.c_str(), lfr);
        // Reading stops at T_EOF or after 100000 tokens, so a tokenizer that loops still lets the
        // test end. lfr 1 delivers line ends as tokens, as LineModeDeliversNewlines shows.
        for (int guard = 0; v_peep() != T_EOF && guard < 100000; guard++) {
            out.push_back(tok2str(v_peep()));
            v_next();
        }
        return out;
    }
    std::vector<std::string> run(const std::string &text, int lfr = 0) {
        // The text is written to the fixture's directory under one fixed name, so each call
        // replaces the previous file.
        return tokens(write("r.txt", text), lfr);
    }
    std::string finished(const std::string &path, int n) {
        // Builds the exact message logged when a file has been read, for example "... from file
        // '<path>' [2 lines.]".
        return "Finished reading test input from file '" + path + "' [" + std::to_string(n) +
               " lines.]";
    }
};

using V = std::vector<std::string>;

TEST_F(Tokenizer, KeywordsIdentifiersAndCharacters) {
    struct {
        const char *text;
        V expected;
    } cases[] = {
        {"rule RULE Rule", {"token: RULE", "token: RULE", "identifier: Rule"}},
        {"a%b % _and_ _rhs_ _in_",
         {"identifier: a%b", "token: %", "token: PRIORITY", "token: _makes_", "token: _pre_"}},
        {"INHERIT choose select TRANSFORMATION _ilt_ _is_",
         {"token: INHERIT", "token: CHOOSE", "token: SELECT", "token: TRANSFORMATION",
          "token: _ilt_", "token: _is_"}},
        {"x(12,y)|",
         {"identifier: x", "char '('", "identifier: 12", "char ','", "identifier: y", "char ')'",
          "char '|'"}},
        {"\xe9t\xe9 \xc7"
         "a",
         {"identifier: \xe9t\xe9", "identifier: \xc7"
                                   "a"}},
        {"\"a b\"", {"quote", "char 'a'", "char ' '", "char 'b'", "quote"}},
        {"a{ comment }b\r\tc", {"identifier: a", "identifier: b", "identifier: c"}},
    };
    // Keywords match only in all-lower or all-upper case ("Rule" stays an identifier). _and_,
    // _rhs_ and _in_ come out as PRIORITY, _makes_ and _pre_. A lone % is a token, but inside a
    // word it is part of the identifier. Digits and bytes above 127 form identifiers. A quote
    // gives one char token per byte, {...} is skipped, and tab and CR separate words.
    for (auto &c : cases)
        EXPECT_EQ(run(c.text), c.expected) << c.text;
}

TEST_F(Tokenizer, EmptyFileEndsAtOnceWithItsMessage) {
    std::string path = write("empty", "");
    // An empty file gives no tokens and only the closing message, with 0 lines.
    EXPECT_TRUE(tokens(path).empty());
    EXPECT_EQ(log(), V{finished(path, 0)});
}

TEST_F(Tokenizer, TstinputListsTokensAndCountsLines) {
    std::string path = write("t", "A (b, 12)\n");
    strcpy(curfile, path.c_str());
    // testinput reads curfile and logs each token, then the closing message and "end of input".
    // The trailing newline makes the count 1 line, and file_operation is cleared afterwards.
    testinput();
    EXPECT_EQ(log(), (V{"identifier: A", "char '('", "identifier: b", "char ','", "identifier: 12",
                        "char ')'", "linefeed", finished(path, 1), "end of input"}));
    EXPECT_STREQ(file_operation, "");
}

TEST_F(Tokenizer, MissingFileGivesAnErrorAndEndOfInput) {
    std::string path = (dir / "none").string();
    // openfile returns 0 for a missing file, logs one error and sets v_stat to 1. The stream stays
    // at T_EOF even after v_next.
    EXPECT_EQ(openfile(path.c_str(), 0), 0);
    EXPECT_EQ(v_peep(), T_EOF);
    v_next();
    EXPECT_EQ(v_peep(), T_EOF);
    EXPECT_EQ(v_stat, 1);
    EXPECT_EQ(log(), V{"ERROR test input  unable to open file:  " + path + " "});
}

TEST_F(Tokenizer, LongIdentifierIsCutWithOneErrorPerExtraCharacter) {
    std::string id(45, 'k');
    // Identifiers keep 39 bytes, so 45 'k' give one error for each of the 6 dropped bytes, and the
    // next word is read normally.
    EXPECT_EQ(run(id + " z"), (V{"identifier: " + id.substr(0, 39), "identifier: z"}));
    EXPECT_EQ(count("ERROR test input  identifier truncated:  " + id.substr(0, 39) + " "), 6);
}

TEST_F(Tokenizer, WarningsNameTheCharacterAndTheState) {
    using namespace std::string_literals;
    struct {
        std::string text;
        int lfr;
        V expected;
        const char *warning;
    } cases[] = {
        {"a } b",
         0,
         {"identifier: a", "char '}'", "identifier: b"},
         "test input warning: } outside quotes/comments"},
        {"\"x\ty\"",
         0,
         {"quote", "char 'x'", "char 'y'", "quote"},
         "test input warning: tab within quotes"},
        {"\"x\ry\"",
         0,
         {"quote", "char 'x'", "char 'y'", "quote"},
         "test input warning: CR within quotes"},
        {"\"a|\"",
         0,
         {"quote", "char 'a'", "char '|'", "quote"},
         "test input warning: | within quotes"},
        {"\"ab\nc",
         1,
         {"quote", "char 'a'", "char 'b'", "linefeed", "identifier: c"},
         "test input warning: new line within quotes"},
        {"\"ab", 0, {"quote", "char 'a'", "char 'b'"}, "test input warning: EOF within quotes"},
        {"{ a { b", 0, {}, "test input warning: { within comments"},
        {"{ a\nb } c", 1, {"identifier: c"}, "test input warning: new line within comments"},
        {"{ never closed", 0, {}, "test input warning: EOF within comments"},
        {"a\0b"s, 0, {"identifier: ab"}, "test input warning: NUL outside quotes/comments"},
        {"a\xff"
         "b",
         0,
         {"identifier: ab"},
         "test input warning: byte 255 outside quotes/comments"},
        // control bytes would pose as token codes: %INCLUDE, an identifier, end of input,
        // _ilt_, %define
        {"a\x01 b",
         0,
         {"identifier: a", "identifier: b"},
         "test input warning: byte 1 outside quotes/comments"},
        {"\x03", 0, {}, "test input warning: byte 3 outside quotes/comments"},
        {"\"a\x04\" b",
         0,
         {"quote", "char 'a'", "quote", "identifier: b"},
         "test input warning: byte 4 within quotes"},
        {"\"\x0c\"", 0, {"quote", "quote"}, "test input warning: byte 12 within quotes"},
        {"{\x12} x", 0, {"identifier: x"}, "test input warning: byte 18 within comments"},
    };
    for (auto &c : cases) {
        lines.clear();
        // lines is cleared before each case, so count sees only this case's messages. Each case
        // must give its tokens and exactly one warning. NUL and byte 255 are dropped, joining a
        // and b into "ab".
        EXPECT_EQ(run(c.text, c.lfr), c.expected) << c.text;
        EXPECT_EQ(count(c.warning), 1) << c.text;
    }
}

TEST_F(Tokenizer, LongQuotesAndCommentsAreReported) {
    // The warnings fire at 80 bytes of quoted text and 301 bytes of comment. 79 and 299 pass with
    // no message.
    run("\"" + std::string(80, 'q') + "\" {" + std::string(301, 'c') + "}");
    EXPECT_EQ(count("ERROR test input  warning: very long quoted string  "), 1);
    EXPECT_EQ(count("ERROR test input  warning: very long comment  "), 1);
    lines.clear();
    run("\"" + std::string(79, 'q') + "\" {" + std::string(299, 'c') + "}");
    EXPECT_EQ(lines.size(), 1u); // only the closing message
}

TEST_F(Tokenizer, IncludeReadsTheFileInPlace) {
    std::string inc = write("inc", "b c\n");
    std::string main = write("main", "a %INCLUDE \"" + inc + "\" d\ne\n");
    // The included file's tokens come between a and d, and its closing message is logged before
    // the including file's.
    EXPECT_EQ(tokens(main), (V{"identifier: a", "identifier: b", "identifier: c", "identifier: d",
                               "identifier: e"}));
    EXPECT_EQ(log(), (V{finished(inc, 1), finished(main, 2)}));
    EXPECT_EQ(v_stat, 0);
}

TEST_F(Tokenizer, IncludeFailuresAreReportedAndReadingGoesOn) {
    std::string missing = (dir / "missing").string();
    struct {
        std::string text;
        V expected;
        std::string error;
        int lines;
    } cases[] = {
        {"%INCLUDE \"" + missing + "\"x", {"identifier: x"}, missing, 0},
        {"%include \"abc", {}, "abc", 0},              // no closing quote before the end
        {"%INCLUDE abc\nz", {"identifier: z"}, "", 1}, // no quote on the line
        {"%INCLUDE\n\"q\"", {"quote", "char 'q'", "quote"}, "", 1},
        {"%INCLUDE \"/dev/zero\" x", {"identifier: x"}, "/dev/zero", 0}, // not a plain file
    };
    for (auto &c : cases) {
        lines.clear();
        v_stat = 0;
        std::string path = write("r.txt", c.text);
        EXPECT_EQ(tokens(path), c.expected) << c.text;
        // Each failure logs one "unable to open" with the name it took, which is empty when no
        // quote follows on the line. The rest of the file is still read, and v_stat becomes 1.
        EXPECT_EQ(count("ERROR test input  unable to open file:  " + c.error + " "), 1) << c.text;
        EXPECT_EQ(count(finished(path, c.lines)), 1) << c.text;
        EXPECT_EQ(v_stat, 1);
    }
}

TEST_F(Tokenizer, SelfInclusionStopsAtTheDepthLimit) {
    std::string path = (dir / "self").string();
    write("self", "x %INCLUDE \"" + path + "\" y\n");
    V got = tokens(path);
    // The file includes itself, so each of six levels gives x and y (12 tokens) before the depth
    // error. Each level logs its closing message, and the file stack ends empty (fsptr -1).
    EXPECT_EQ(got.size(), 12u); // x and y at each of the six levels
    EXPECT_EQ(count("ERROR test input  inclusion depth too great  " + path + " "), 1);
    EXPECT_EQ(count(finished(path, 1)), 6);
    EXPECT_EQ(fsptr, -1);
}

TEST_F(Tokenizer, MacrosExpandAndStayBounded) {
    struct {
        std::string text;
        V expected;
        int lines;
    } cases[] = {
        {"%define G hello world\n%G x\n",
         {"identifier: hello", "identifier: world", "identifier: x"},
         2},
        {"%define A 1\n%define A 2\n%A\n", {"identifier: 2"}, 3},
        {"%define Q (\"q\")\n%Q\n", {"char '('", "quote", "char 'q'", "quote", "char ')'"}, 2},
        // A name that ends its line defines an empty macro; the next line is read.
        {"%define E\nbar %E baz\n", {"identifier: bar", "identifier: baz"}, 2},
        {"%define R %R \n%R end\n", {"identifier: end"}, 2},
        {"%define X %Y \n%define Y %X \n%X end\n", {"identifier: end"}, 3},
        // A text that ends by naming its own macro replaces itself instead of nesting.
        {"%define R %R\n%R end\n", {"identifier: end"}, 2},
        {"%define X %Y\n%define Y %X\n%X end\n", {"identifier: end"}, 3},
        // ... also when each round delivers a token.
        {"%define R '%R\n%R\n", V(MAXEXPANSIONS, "char '''"), 2},
        {"%define L " + std::string(1200, 'm') + "\n%L\n",
         {"identifier: " + std::string(39, 'm')},
         2},
        {"%unknown", {"identifier: %unknown"}, 0},
    };
    for (auto &c : cases) {
        lines.clear();
        std::string path = write("r.txt", c.text);
        // The macro dictionary is freed after each file. A later %define of the same name wins,
        // and self-naming macros end with the following tokens read normally. The quote-char case
        // stops after MAXEXPANSIONS rounds. A 1200-byte text is cut to 39 bytes like any
        // identifier, and an unknown %name stays an identifier.
        EXPECT_EQ(tokens(path), c.expected) << c.text;
        EXPECT_EQ(count(finished(path, c.lines)), 1) << c.text;
        EXPECT_EQ(macrodict, nullptr);
    }
    lines.clear();
    run("%define R %R\n%R end\n");
    // A direct self-expansion is reported once, by name.
    EXPECT_EQ(count("ERROR test input  Macro expands into itself:  %R "), 1);
}

TEST_F(Tokenizer, LineModeDeliversNewlines) {
    // In line mode each newline is a linefeed token, blank lines included; otherwise newlines only
    // separate words.
    EXPECT_EQ(run("a\n\nb", 1), (V{"identifier: a", "linefeed", "linefeed", "identifier: b"}));
    EXPECT_EQ(run("a\n\nb", 0), (V{"identifier: a", "identifier: b"}));
}

// Arbitrary bytes never hang the tokenizer: every file ends in end of input.
TEST_F(Tokenizer, ArbitraryBytesAlwaysReachTheEnd) {
    // sizeof counts the terminating NUL as well.
    const char alphabet[] = "ab%_ \n\t\r\"{}|()<>,.0\xff\xe9";
    // A fixed seed makes every run read the same 200 files, so a failure repeats.
    reseed(77);
    for (int f = 0; f < 200; f++) {
        std::string text;
        int n = getrandom(300);
        for (int i = 0; i < n; i++)
            text += alphabet[getrandom(sizeof alphabet)];
        // About one file in four starts with a macro that names itself.
        if (getrandom(4) == 0) text = "%define M %M " + text;
        lines.clear();
        openfile(write("r.txt", text).c_str(), getrandom(2));
        int steps = 0;
        while (v_peep() != T_EOF && steps < 100000) {
            v_next();
            steps++;
        }
        ASSERT_LT(steps, 100000) << f;
        // fsptr back at -1 shows that every opened file was closed off.
        EXPECT_EQ(fsptr, -1);
    }
}
