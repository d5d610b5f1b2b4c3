// Generation end to end: the French example's procedure generates 50 drill pairs and
// saves them; the file must equal the checked-in one, repeat on a second run, and show
// the agreement the grammar promises, checked here from the lexicon file and the
// regular endings without the engine. The engine's refusals reach the message line.
#include "pty_screen.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

const fs::path SOURCE = KEL_SOURCE_DIR;

std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A text with Latin-1 letters in UTF-8 (the lexicon) in the 8-bit set the drills are in.
std::string latin1(const std::string &utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); i++) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size())
            out += char((c & 0x03) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        else
            out += char(c);
    }
    return out;
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// What a word form can be: its category, and the values it allows of each feature
// (an empty set allows any).
struct Reading {
    std::string cat, lemma;
    std::set<std::string> gender, number, person;
};

// Word forms of the lexicon file: every entry's word, and every form of a regular
// verb (field 9 its stem) with the endings of the -er verbs.
class Forms {
  public:
    explicit Forms(const fs::path &lexicon) {
        for (const std::string &line : lines(latin1(slurp(lexicon)))) {
            if (line.empty() || line[0] != '"') continue;
            Words f = split(line, '|');
            if (f.size() < 8) continue;
            std::string lemma = f[7].substr(0, f[7].find(','));
            if (f.size() > 8 && f[1] == "V" && f[8].size() > 2)
                regular(f[8].substr(1, f[8].size() - 2), lemma);
            else
                add(f[0].substr(1, f[0].size() - 2), f[1], f[2], lemma);
        }
    }
    const std::vector<Reading> &of(const std::string &w) const {
        static const std::vector<Reading> none;
        auto it = forms_.find(w);
        return it == forms_.end() ? none : it->second;
    }
    bool is(const std::string &w, const std::string &cat) const {
        for (const Reading &r : of(w))
            if (r.cat == cat) return true;
        return false;
    }

  private:
    std::map<std::string, std::vector<Reading>> forms_;
    static Words split(const std::string &s, char sep) {
        Words out(1);
        for (char c : s)
            if (c == sep)
                out.emplace_back();
            else
                out.back() += c;
        return out;
    }
    void add(const std::string &word, const std::string &cat, const std::string &attrs,
             const std::string &lemma) {
        Reading r{cat, lemma, {}, {}, {}};
        for (std::string a : split(attrs, ',')) {
            a.erase(0, a.find_first_not_of(' '));
            if (a == "masc" || a == "fem") r.gender.insert(a);
            if (a == "sing" || a == "plur") r.number.insert(a);
            if (a == "first" || a == "second" || a == "third") r.person.insert(a);
        }
        forms_[word].push_back(r);
    }
    void regular(const std::string &stem, const std::string &lemma) {
        static const char *const endings[] = {"e",    "es",   "e",   "ons",   "ez",   "ent",
                                              "ais",  "ais",  "ait", "ions",  "iez",  "aient",
                                              "erai", "eras", "era", "erons", "erez", "eront"};
        static const char *const persons[] = {"first", "second", "third"};
        for (int i = 0; i < 18; i++) {
            std::string attrs = std::string(persons[i % 3]) + ", " + (i / 3 % 2 ? "plur" : "sing");
            add(stem + endings[i], "V", attrs, lemma);
        }
    }
};

bool vowelstart(const std::string &w) {
    static const std::string vowels = "aeiouh\xe9\xe8\xea\xe0\xe2\xee\xf4\xfb";
    return !w.empty() && vowels.find(w[0]) != std::string::npos;
}

// The words of a sentence: the full stop gone, the first letter small again, elided
// words ("l'", "d'", "j'") apart from the word they join.
Words words(std::string s) {
    if (!s.empty() && s.back() == '.') s.pop_back();
    unsigned char &c = (unsigned char &)s[0];
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE)) c += 32;
    Words out;
    std::istringstream in(s);
    for (std::string w; in >> w;) {
        size_t q = w.find('\'');
        if (q != std::string::npos && q + 1 < w.size()) {
            out.push_back(w.substr(0, q + 1));
            w = w.substr(q + 1);
        }
        out.push_back(w);
    }
    return out;
}

// Is w a member of a noun phrase (a determiner, noun or adjective, or a form the
// lexicon does not list, such as an elided or a before-vowel form)?
bool npword(const Forms &f, const std::string &w) {
    if (f.of(w).empty()) return w != "d'";
    return f.is(w, "DET") || f.is(w, "N") || f.is(w, "ADJ");
}

// The gender and number a run of noun-phrase words can share; empty when none.
std::string agreement(const Forms &f, const Words &np) {
    std::set<std::string> g{"masc", "fem"}, n{"sing", "plur"};
    for (size_t i = 0; i < np.size(); i++) {
        if (f.is(np[i], "DET") && i + 1 < np.size() && vowelstart(np[i + 1]))
            continue; // mon amie: the form a vowel asks for hides the determiner's own
        std::set<std::string> wg, wn;
        for (const Reading &r : f.of(np[i]))
            if (r.cat == "DET" || r.cat == "N" || r.cat == "ADJ") {
                wg.insert(r.gender.begin(), r.gender.end());
                wn.insert(r.number.begin(), r.number.end());
            }
        if (f.of(np[i]).empty()) continue; // an elided or before-vowel form
        std::set<std::string> ng, nn;
        for (const std::string &x : g)
            if (wg.count(x)) ng.insert(x);
        for (const std::string &x : n)
            if (wn.count(x)) nn.insert(x);
        g = ng;
        n = nn;
    }
    return g.empty() || n.empty() ? "" : *n.begin();
}

// Check one answer: every noun phrase agrees, the subject agrees with the verb.
// Returns "" or what is wrong.
std::string check(const Forms &f, const Words &w) {
    size_t i = 0;
    std::string person = "third", number;
    if (f.is(w[0], "PRON") || w[0] == "j'") {
        const Reading &r = w[0] == "j'" ? f.of("je")[0] : f.of(w[0])[0];
        person = *r.person.begin();
        number = *r.number.begin();
        i = 1;
    } else {
        Words np;
        while (i < w.size() && npword(f, w[i]) && !f.is(w[i], "V"))
            np.push_back(w[i++]);
        number = agreement(f, np);
        if (number.empty()) return "subject does not agree";
    }
    if (i >= w.size() || !f.is(w[i], "V")) return "no verb after the subject";
    bool ok = false;
    for (const Reading &r : f.of(w[i]))
        ok |= r.cat == "V" && r.person.count(person) && r.number.count(number);
    if (!ok) return "verb " + w[i] + " does not agree with " + person + " " + number;
    for (i++; i < w.size();) {
        Words np;
        while (i < w.size() && npword(f, w[i]))
            np.push_back(w[i++]);
        if (!np.empty() && agreement(f, np).empty()) return "object does not agree";
        if (np.empty()) i++;
    }
    return "";
}

// The question is the answer with the verb's infinitive in brackets.
std::string pairs(const Forms &f, const Words &q, const Words &a) {
    if (q.size() != a.size()) return "different lengths";
    for (size_t i = 0; i < q.size(); i++) {
        if (q[i] == a[i] || (q[i] == "je" && a[i] == "j'")) continue;
        std::string inf = q[i].size() > 2 && q[i][0] == '(' ? q[i].substr(1, q[i].size() - 2) : "";
        bool verb = false;
        for (const Reading &r : f.of(a[i]))
            verb |= r.cat == "V" && r.lemma == inf;
        if (!verb) return q[i] + " against " + a[i];
    }
    return "";
}

// Run the French procedure in a fresh folder; the saved drills.
std::string drills() {
    TempDir dir;
    fs::create_directory_symlink(SOURCE / "examples", fs::path(dir.path()) / "examples");
    PtyScreen kel({.args = {"-p", "examples/french.proc"}, .cwd = dir.path()});
    EXPECT_TRUE(
        kel.waitUntil([&] { return dir.exists("french-drills.txt"); }, PtyScreen::Ms(60000)))
        << kel.text();
    EXPECT_TRUE(kel.settle());
    for (const char *note :
         {"Expanding Root", "Question ", "Answer   ", "Processing Indirections", "Post Morphology"})
        EXPECT_NE(kel.output().find(note), std::string::npos) << note; // progress notes
    kel.type("GO\r\r\r\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
    return dir.exists("french-drills.txt") ? dir.read("french-drills.txt") : "";
}

TEST(GenerateE2E, FrenchDrillsAgreeAndRepeat) {
    std::string saved = drills();
    EXPECT_EQ(saved, slurp(SOURCE / "tests/e2e/french-drills.txt"));
    std::vector<std::string> l = lines(saved);
    ASSERT_EQ(l.size(), 101u);
    EXPECT_EQ(l[0], "");
    Forms forms(SOURCE / "examples/french/lexicon.txt");
    for (size_t i = 1; i + 1 < l.size(); i += 2) {
        Words q = words(l[i]), a = words(l[i + 1]);
        EXPECT_EQ(check(forms, a), "") << l[i + 1];
        EXPECT_EQ(pairs(forms, q, a), "") << l[i] << " / " << l[i + 1];
    }
    EXPECT_EQ(drills(), saved); // the same seed gives the same drills
}

// The message line (above the command line) without its frame of dashes.
std::string message(const PtyScreen &kel) {
    std::string m = kel.row(kel.rows() - 2);
    size_t a = m.find_first_not_of('-'), b = m.find_last_not_of('-');
    return a == std::string::npos ? "" : m.substr(a, b - a + 1);
}

TEST(GenerateE2E, RefusalsReachTheMessageLine) {
    TempDir dir;
    fs::create_directory_symlink(SOURCE / "examples", fs::path(dir.path()) / "examples");
    // Each procedure ends on a refusal, whose message waits for return; the test then
    // starts the next one from the command line.
    struct {
        const char *name, *keys, *message, *next;
    } steps[] = {
        {"r1", "\n~{[}~g", "There is no lexicon", "\r\x03"},
        {"r2",
         "ATexamples/french/attributes.txt\nTMexamples/french/terminals.txt\n"
         "LEexamples/french/lexicon.txt\n\n~{[}~g",
         "There is no ROOT rule", "\r\x03"},
        {"r3", "SYexamples/french/syntax.txt\nVD1\n", "No generated sentence", "\r"},
        {"r4", "\n~{[}~m99999999999999999999999999999999999999999999999999 ", "Integer too high",
         "\r\x03"},
        {"r5", "\n~{[}~m3 ", "sentence 3 does not exist", "\r\x03"},
        {"r6", "VE21|x\n", "Integer too high", "\r"},
    };
    for (auto &s : steps)
        dir.write(s.name, s.keys);
    PtyScreen kel({.args = {"-p", "r1"}, .cwd = dir.path()});
    for (size_t i = 0; i < std::size(steps); i++) {
        ASSERT_TRUE(kel.waitUntil([&] { return message(kel) == steps[i].message; }))
            << steps[i].name << "\n"
            << kel.text();
        ASSERT_TRUE(kel.settle());
        kel.type(steps[i].next);
        if (i + 1 < std::size(steps)) kel.type(std::string("PR") + steps[i + 1].name + "\r");
    }
    kel.type("GO\r\r\r\r");
    ExitStatus st = kel.finish();
    EXPECT_TRUE(st.exitedWith(0)) << st << kel.text();
}

} // namespace
