// Driver programs for end-to-end tests: shell scripts written into a test's folder.
#pragma once
#include "pty_screen.h"
#include <cstdio>
#include <string>
#include <sys/stat.h>

// Writes an executable shell script.
inline void script(const TempDir &dir, const std::string &name, const std::string &body) {
    dir.write(name, "#!/bin/sh\n" + body + "\n");
    chmod(dir.file(name).c_str(), 0755);
}

// printf's octal form of every byte, so keys pass through the script unchanged.
inline std::string keys(const std::string &bytes) {
    std::string out = "printf '";
    char buf[8];
    for (unsigned char c : bytes) {
        snprintf(buf, sizeof buf, "\\%03o", c);
        out += buf;
    }
    return out + "'";
}
