// The grammar tutorial's steps, each run as the tutorial says (kel -p run.proc in the
// step's folder, here a copy of it, without a screen): every load note and every file
// the step writes must be what its expected-* files show, so the tutorial cannot drift
// from the program.
#include "batch_run.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string tutorial = std::string(KEL_EXAMPLES) + "/tutorial";

std::vector<std::string> entries(const std::string &path) {
    std::vector<std::string> out;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The load notes and rule-file messages among a run's standard error lines.
std::string notes(const std::string &err) {
    std::istringstream in(err);
    std::string line, out;
    auto ends = [&](const std::string &e) {
        return line.size() >= e.size() && line.compare(line.size() - e.size(), e.size(), e) == 0;
    };
    while (std::getline(in, line))
        if (line.rfind("kel: ", 0) != 0 || ends(" errors") || ends(" error") ||
            ends("CO7 shows the log"))
            out += line + "\n";
    return out;
}

TEST(Tutorial, EveryStepRunsAsTheTutorialShows) {
    std::vector<std::string> steps = entries(tutorial);
    ASSERT_GE(steps.size(), 8u);
    for (const std::string &step : steps) {
        const std::string src = tutorial + "/" + step;
        TempDir dir;
        std::vector<std::string> expected;
        for (const std::string &f : entries(src))
            if (f.rfind("expected-", 0) == 0)
                expected.push_back(f);
            else
                dir.write(f, slurp(src + "/" + f));
        BatchRun r = runBatch({.args = {"-p", "run.proc"}, .cwd = dir.path()});
        EXPECT_TRUE(r.status.exitedWith(0)) << step << ": " << r.status << "\n" << r.err;
        for (const std::string &f : expected) {
            std::string want = slurp(src + "/" + f), made = f.substr(9);
            if (made == "notes.txt")
                EXPECT_EQ(notes(r.err), want) << step;
            else
                EXPECT_EQ(dir.exists(made) ? dir.read(made) : "(missing)", want)
                    << step << ": " << made;
        }
    }
}

// The French drill set: 20 drills from one seed, a prepared answer to each (right, wrong
// agreement, a missing word, a misspelling) scored in turn; the saved drills and reports
// are those of the last run checked in, and each report is the one of its own answer.
TEST(Tutorial, FrenchDrillSetIsGeneratedAndEveryAnswerScored) {
    const std::string french = std::string(KEL_EXAMPLES) + "/french";
    TempDir dir;
    for (const std::string &f : entries(french))
        dir.write(f, slurp(french + "/" + f));
    BatchRun r = runBatch({.args = {"-p", "drills.proc"}, .cwd = dir.path(), .timeoutMs = 60000});
    ASSERT_TRUE(r.status.exitedWith(0)) << r.status << "\n" << r.err;
    EXPECT_EQ(notes(r.err).find("ERROR"), std::string::npos) << r.err;
    const std::string e2e = std::string(KEL_SOURCE_DIR) + "/tests/e2e/";
    EXPECT_EQ(dir.read("drills.txt"), slurp(e2e + "french-drill-set.txt"));
    const std::string reports = dir.read("reports.txt");
    EXPECT_EQ(reports, slurp(e2e + "french-drill-reports.txt"));
    std::istringstream answers(slurp(french + "/learners.txt")), rep(reports);
    std::vector<std::string> responses;
    for (std::string line; std::getline(rep, line);)
        if (line.rfind("RESPONSE : ", 0) == 0) responses.push_back(line.substr(11));
    std::vector<std::string> given;
    for (std::string line; std::getline(answers, line);)
        given.push_back(line);
    EXPECT_EQ(given.size(), 20u);
    EXPECT_EQ(responses, given);
}

} // namespace
