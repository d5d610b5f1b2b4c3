#!/bin/sh
# Whole-process time of reformatting every paragraph of a 3.5 MB text at margins 1 and 72:
# kel (a procedure that reformats paragraph after paragraph in a counted loop, clearing
# corefile 0 every 500 paragraphs since the replaced lines are kept there) side by side
# with fmt -w 72 on a copy of the same file. Both must keep the same words in the same
# order, and kel's lines may pass 72 columns only when they hold one over-long word.
#
# Usage: bench/reformat_bench.sh [path of the kel program] (default build/kel)
set -eu

KEL=$(realpath "${1:-build/kel}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK"

# 6000 paragraphs of ragged lines (12 to 100 columns), each starting with "Start" and
# followed by an empty line; now and then a word longer than a line.
PARAS=6000
BATCH=500
python3 - "$PARAS" <<'PY'
import sys
paras = int(sys.argv[1])
words = ["the", "cat", "sat", "on", "mat", "and", "then", "there", "was", "a", "dog",
         "in", "other", "house", "of", "their", "garden", "where", "weather", "is", "fine.",
         "reformatting", "paragraphs,", "justification", "hyphenation;", "x"]
seed, out = 12345, []
def rnd(n):
    global seed
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    return (seed >> 16) % n
for p in range(paras):
    ws = ["Start"] + [words[rnd(len(words))] for _ in range(95)]
    if rnd(50) == 0:
        ws[40] = "w" * 90
    width, line, lines = 12 + rnd(89), "", []
    for w in ws:
        if line and len(line) + 1 + len(w) > width:
            lines.append(line)
            line, width = "", 12 + rnd(89)
        line = line + " " + w if line else w
    lines.append(line)
    out.append("\n".join(lines))
open("text.txt", "w").write("\n\n".join(out) + "\n")
PY
cp text.txt kel.txt
cp text.txt fmt.txt

# Seconds (wall clock) that a command takes.
seconds() {
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

t_fmt=$(seconds sh -c 'fmt -w 72 fmt.txt >fmt.out')

# The procedure: silent screen; an outer loop of PARAS/BATCH rounds, each an inner loop
# of BATCH reformats (^R) and finds of the next "Start" line (^N), then CLEAR of corefile
# 0. Each count lives on its own result level; the finds and commands use a level of
# their own, so they leave the counts alone. "~" switches the brace notation.
{
    printf 'FEkel.txt\nSC2|Start\n\n~{[}~z'
    printf '~{$}~%d~{<^$}~%d~{<^$}~0~{RN%%>%%$}~0~{C}~CO0\nCL\nCO1\n\n~{%%>%%}~' \
        $((PARAS / BATCH)) "$BATCH"
    printf '~{C}~OVkel.txt\nGO\n'
} >proc
t_kel=$(seconds timeout 300 script -qec "TERM=xterm $KEL -p proc" /dev/null)

tr -s ' \n' '\n\n' <text.txt >words.in
tr -s ' \n' '\n\n' <kel.txt >words.kel
tr -s ' \n' '\n\n' <fmt.out >words.fmt
printf 'fmt %8.3f s\nkel %8.3f s\n' "$t_fmt" "$t_kel"
cmp -s words.in words.fmt || echo "fmt changed the words" >&2
if ! cmp -s words.in words.kel; then
    echo "kel did not keep the words in order (reformat, loops or OVERWRITE missing?)" >&2
    exit 1
fi
long=$(awk 'length > 72 && index($0, " ") > 0' kel.txt | wc -l)
if [ "$long" -ne 0 ]; then
    echo "kel left $long lines over 72 columns that hold more than one word" >&2
    exit 1
fi
printf 'kel/fmt %.2f\n' "$(echo "$t_kel / $t_fmt" | bc -l)"
