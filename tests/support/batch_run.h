// Runs a program without a terminal, as a script or a CI job would: standard input from
// bytes, the null device, a given descriptor or closed; standard output and standard
// error captured; a deadline after which the program is killed.
//
//     TempDir dir;
//     dir.write("proc", "FEnotes.txt\nGO\n");
//     BatchRun r = runBatch({.args = {"-p", "proc"}, .cwd = dir.path()});
//     EXPECT_TRUE(r.status.exitedWith(0)) << r.err;
//
// The program gets a clean environment without TERM (PATH=/usr/bin:/bin, plus
// Options::env).
#pragma once

#include "pty_screen.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct BatchRun {
    std::string out, err;
    ExitStatus status;
};

struct BatchOptions {
    std::string program = KEL_BINARY;
    std::vector<std::string> args{};
    std::string cwd{};
    std::string input{}; // bytes on standard input, through a pipe
    int stdinfd = -2;    // -2: `input`; -1: standard input closed; else this descriptor
    enum { keep, closed, broken } stderrAs = keep; // closed, or a pipe nobody reads
    std::vector<std::string> env{};                // extra "NAME=value" entries
    int timeoutMs = 20000;
};

namespace batchdetail {
// Reads what is there from fd into s; false at its end.
inline bool drain(int fd, std::string &s) {
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) s.append(buf, size_t(n));
    return n > 0 || (n < 0 && errno == EINTR);
}
} // namespace batchdetail

inline BatchRun runBatch(const BatchOptions &o) {
    BatchRun r;
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) return r;
    pid_t pid = fork();
    if (pid == 0) {
        if (o.stdinfd == -2)
            dup2(in[0], 0);
        else if (o.stdinfd == -1)
            close(0);
        else
            dup2(o.stdinfd, 0);
        dup2(out[1], 1);
        if (o.stderrAs == BatchOptions::closed)
            close(2);
        else
            dup2(err[1], 2);
        for (int fd = 3; fd < 256; fd++)
            close(fd);
        if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
        std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/tmp"};
        env.insert(env.end(), o.env.begin(), o.env.end());
        std::vector<char *> argv{const_cast<char *>(o.program.c_str())}, envp;
        for (const std::string &a : o.args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string &e : env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        signal(SIGPIPE, SIG_DFL);
        execve(o.program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK); // a child of the program may hold the pipes open
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    if (o.stderrAs == BatchOptions::broken) { // nobody will read what the program writes
        close(err[0]);
        err[0] = -1;
    }
    signal(SIGPIPE, SIG_IGN);
    if (o.stdinfd == -2 && !o.input.empty()) {
        ssize_t w = write(in[1], o.input.data(), o.input.size()); // small: fits the pipe
        (void)w;
    }
    close(in[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.timeoutMs);
    bool outopen = true, erropen = err[0] >= 0;
    int wst = 0;
    bool ended = false;
    while (!ended) {
        pollfd fds[2] = {{outopen ? out[0] : -1, POLLIN, 0}, {erropen ? err[0] : -1, POLLIN, 0}};
        poll(fds, 2, 20);
        if (fds[0].revents) outopen = batchdetail::drain(out[0], r.out);
        if (fds[1].revents) erropen = batchdetail::drain(err[0], r.err);
        if (!outopen && !erropen)
            ended = waitpid(pid, &wst, WNOHANG) == pid;
        else if (waitpid(pid, &wst, WNOHANG) == pid) {
            ended = true;
            while (outopen && batchdetail::drain(out[0], r.out)) {
            }
            while (erropen && batchdetail::drain(err[0], r.err)) {
            }
        }
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wst, 0);
            r.status.timedOut = true;
            ended = true;
        }
    }
    close(out[0]);
    if (err[0] >= 0) close(err[0]);
    if (!r.status.timedOut) {
        if (WIFEXITED(wst)) r.status.code = WEXITSTATUS(wst);
        if (WIFSIGNALED(wst)) r.status.signal = WTERMSIG(wst);
    }
    return r;
}
