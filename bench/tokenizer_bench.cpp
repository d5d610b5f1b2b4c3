// Tokenizing a 5 MB rule file, compared with a plain read of the same file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "input_base.h"
#include "kelutils.h"
#include "misc.h"

// A 5 MB rule file of rules, comments, quotes and a macro, written once.
static const std::string &rulefile() {
    static std::string path;
    if (!path.empty()) return path;
    char tmpl[] = "/tmp/keltokXXXXXX";
    int fd = mkstemp(tmpl);
    path = tmpl;
    atexit([] { unlink(path.c_str()); });
    FILE *f = fdopen(fd, "wb");
    fputs("%define AGR GENDER.NUMBER\n", f);
    const char *rule = "RULE NP_%d _makes_ DET(%%AGR) ADJ(masc.sing) N(%%AGR) "
                       "{agreement inside the noun phrase} \"le chat\" | PRIORITY 10\n";
    long written = 0;
    for (int i = 0; written < 5 * 1024 * 1024; i++)
        written += fprintf(f, rule, i);
    fclose(f);
    return path;
}

static void BM_TokenizeRuleFile(benchmark::State &state) {
    const std::string &path = rulefile();
    resetstore();
    long tokens = 0;
    for (auto _ : state) {
        openfile(path.c_str(), 0);
        while (v_peep() != T_EOF) {
            v_next();
            tokens++;
        }
        state.PauseTiming();
        resetstore(); // the "Finished reading" lines
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * long(std::filesystem::file_size(path)));
    state.counters["tokens"] = double(tokens) / double(state.iterations());
}
BENCHMARK(BM_TokenizeRuleFile)->Unit(benchmark::kMillisecond);

// The same file read byte by byte through the same buffered stream calls.
static void BM_PlainReadRuleFile(benchmark::State &state) {
    const std::string &path = rulefile();
    for (auto _ : state) {
        FILE *f = fopen(path.c_str(), "rb");
        long sum = 0;
        for (int c = fgetc(f); c != EOF; c = fgetc(f))
            sum += c;
        fclose(f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * long(std::filesystem::file_size(path)));
}
BENCHMARK(BM_PlainReadRuleFile)->Unit(benchmark::kMillisecond);
