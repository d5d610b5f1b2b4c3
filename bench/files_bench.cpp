// Whole-process cost of reading and writing a 3.5 MB, 60,000-line file: kel started
// on the file in a pseudo-terminal (start-up FETCH), then OVERWRITE and GOODBYE typed,
// side by side with `vim -es` opening and writing the same file. Each run reports the
// peak resident memory of the program (ru_maxrss of the child, in kB).
//
// kel is found beside this program's build folder (build/kel), or through $KEL.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int NLINES = 60000;

std::string workdir; // the temporary folder holding big.txt
std::string original;

// The test file: 60,000 lines of varied words, about 3.5 MB.
std::string makefile() {
    static const char *words[] = {"alpha", "brick", "cello", "delta", "ember", "fjord",
                                  "gamut", "hazel", "ivory", "joust", "kayak", "lemon",
                                  "mango", "nylon", "oasis", "pixel", "quartz"};
    std::string s;
    s.reserve(3600000);
    unsigned r = 12345;
    for (int n = 0; n < NLINES; n++) {
        size_t start = s.size();
        s += std::to_string(n);
        size_t len = 48 + (r >> 8) % 15;
        while (s.size() - start < len) {
            r = r * 1103515245u + 12345u;
            s += ' ';
            s += words[(r >> 16) % 17];
        }
        s += '\n';
    }
    return s;
}

void setup() {
    if (!workdir.empty()) return;
    char tmpl[] = "/tmp/kelbench-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    workdir = tmpl;
    original = makefile();
    std::fprintf(stderr, "file: %zu bytes, %d lines\n", original.size(), NLINES);
}

void putfile() {
    FILE *f = fopen((workdir + "/big.txt").c_str(), "wb");
    fwrite(original.data(), 1, original.size(), f);
    fclose(f);
}

std::string kelpath() {
    if (const char *k = getenv("KEL")) return k;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "kel";
    self[n] = '\0';
    std::string dir(self);
    dir.resize(dir.rfind('/'));
    return dir + "/../kel";
}

struct Run {
    double seconds;
    long maxrss; // kB
};

// Wait for the child, with its resource use.
Run reap(pid_t pid, std::chrono::steady_clock::time_point start) {
    int st;
    struct rusage ru;
    wait4(pid, &st, 0, &ru);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {s, ru.ru_maxrss};
}

// kel on big.txt in a 24x80 pseudo-terminal; once its first screen is drawn the keys
// are typed, and the run ends when kel has ended.
Run runkel(const std::string &keys) {
    static const std::string kel = kelpath();
    struct winsize ws = {24, 80, 0, 0};
    int master;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        if (chdir(workdir.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm", 1);
        execl(kel.c_str(), "kel", "big.txt", static_cast<char *>(nullptr));
        _exit(127);
    }
    std::string seen;
    char buf[65536];
    bool typed = false;
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break; // EIO once kel has ended
        if (typed) continue;
        seen.append(buf, size_t(n));
        if (seen.find("Expecting") != std::string::npos) {
            ssize_t w = write(master, keys.data(), keys.size());
            (void)w;
            typed = true;
        }
    }
    close(master);
    return reap(pid, start);
}

// vim in silent Ex mode, no user settings, no swap file.
Run runvim(const char *cmd) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workdir.c_str()) != 0) _exit(127);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execlp("vim", "vim", "-es", "-u", "NONE", "-i", "NONE", "-n", "-c", cmd, "big.txt",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    return reap(pid, start);
}

template <class F> void measure(benchmark::State &state, F run) {
    setup();
    long rss = 0;
    for (auto _ : state) {
        state.PauseTiming();
        putfile();
        state.ResumeTiming();
        Run r = run();
        state.SetIterationTime(r.seconds);
        rss = std::max(rss, r.maxrss);
    }
    state.counters["maxrss_kB"] = double(rss);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(original.size()));
}

// kel: start-up with the FETCH of the file, then GOODBYE.
void BM_KelFetch(benchmark::State &state) {
    measure(state, [] { return runkel("go\r"); });
}
// kel: FETCH, OVERWRITE of the whole file, GOODBYE.
void BM_KelFetchSave(benchmark::State &state) {
    measure(state, [] { return runkel("ov*\rgo\r"); });
    FILE *f = fopen((workdir + "/big.txt").c_str(), "rb");
    std::string back(original.size() + 1, '\0');
    back.resize(fread(back.data(), 1, back.size(), f));
    fclose(f);
    if (back != original) state.SkipWithError("the file written differs from the one read");
}
// vim -es: open, quit.
void BM_VimOpen(benchmark::State &state) {
    measure(state, [] { return runvim("q"); });
}
// vim -es: open, write, quit.
void BM_VimOpenWrite(benchmark::State &state) {
    measure(state, [] { return runvim("wq"); });
}

BENCHMARK(BM_KelFetch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KelFetchSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_VimOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_VimOpenWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
