#!/usr/bin/env python3
"""Writes the benchmarks' fixed English-like text of about 3.5 MB, lines of at most 72
characters, into the file named by the first argument (text.txt by default)."""
import sys

words = ["the", "cat", "sat", "on", "mat", "and", "then", "there", "was", "a", "dog",
         "in", "other", "house", "of", "their", "garden", "where", "weather", "is", "fine."]
seed, total, line, out = 12345, 0, "", []
while total < 3500000:
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    w = words[(seed >> 16) % len(words)]
    if len(line) + 1 + len(w) > 72:
        out.append(line)
        total += len(line) + 1
        line = ""
    line = line + " " + w if line else w
open(sys.argv[1] if len(sys.argv) > 1 else "text.txt", "w").write("\n".join(out) + "\n")
