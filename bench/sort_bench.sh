#!/bin/sh
# Whole-process time of SORT over 58,000 lines: kel (a procedure of FETCH, SORT by byte
# codes with a key longer than any line, OVERWRITE and GOODBYE) side by side with
# `LC_ALL=C sort` on a copy of the same file. The two results must be identical.
#
# Usage: bench/sort_bench.sh [path of the kel program] (default build/kel)
set -eu

KEL=$(realpath "${1:-build/kel}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK"

# 58,000 fixed lines of words, some Latin-1 letters, some lines repeated or prefixes of
# others, at most 80 characters.
python3 - <<'PY'
words = ["the", "cat", "sat", "on", "mat", "\xe9t\xe9", "Zoo", "zoo", "\xc9lise", "a",
         "dog", "in", "house", "_x", "~y", "12", "9", "garden", "where", "fine."]
seed, out = 4321, []
while len(out) < 58000:
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    n = 1 + (seed >> 16) % 12
    line = []
    for _ in range(n):
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        line.append(words[(seed >> 16) % len(words)])
    out.append(" ".join(line)[:80].rstrip())
    if (seed >> 8) % 17 == 0:
        out.append(out[-1] if (seed >> 4) % 2 else out[-1][: len(out[-1]) // 2].rstrip() or "x")
open("text.txt", "w", encoding="latin-1").write("\n".join(out[:58000]) + "\n")
PY
# Seconds (wall clock) that a command takes.
seconds() {
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

# The least of five runs of a command, in seconds: the machine may be shared.
best() {
    b=""
    for _ in 1 2 3 4 5; do
        t=$(seconds "$@")
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
    done
    echo "$b"
}

t_sort=$(best sh -c 'LC_ALL=C sort text.txt >sorted.txt')

# SKEY 0, then SORT ascending with a key of 1000 characters over every line; each run
# sorts a fresh copy.
printf 'FEkel.txt\nSK0\nSO0|1000\nOVkel.txt\nGO\n' >proc
t_kel=$(best sh -c "cp text.txt kel.txt && timeout 60 script -qec 'TERM=xterm $KEL -p proc' /dev/null")

printf 'sort %8.3f s\nkel  %8.3f s\n' "$t_sort" "$t_kel"
if cmp -s kel.txt sorted.txt; then
    printf 'kel/sort %.2f\n' "$(echo "$t_kel / $t_sort" | bc -l)"
else
    echo "kel's order differs from LC_ALL=C sort" >&2
    exit 1
fi
