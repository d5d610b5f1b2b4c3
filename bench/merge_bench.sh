#!/bin/sh
# Whole-process time of a merge of 10,000 records into letters: kel plays a procedure
# that fetches the records, loads a merge template and presses the merge-record key on
# each record in a counted loop, then saves corefile 16. The letters are checked
# against the same letters written by awk.
#
# Usage: bench/merge_bench.sh [path of the kel program] (default build/kel)
set -eu

KEL=$(realpath "${1:-build/kel}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK"

awk 'BEGIN { for (i = 1; i <= 10000; i++) printf "\\rName%d|Street %d|%d.%02d|\n", i, i % 97, i % 500, i % 100 }' >recs.txt
printf 'Dear #1,\nyour order to #2 comes to #3.\nThank you.\n' >letter.tpl

# Seconds (wall clock) that a command takes.
seconds() {
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

# "~" switches the brace notation: {$}n pushes a count, {<^} opens a loop and tests it,
# {[}F is the merge-record key, {K} moves down, {>%} closes the loop, {C} is command mode.
printf 'FErecs.txt\nTE2|letter.tpl\nOB1\n\n~{$}10000{<^}{[}~F~{K>%%}{C}~CO16\nSAkel.txt\nGO\n\n\n' >proc
t_kel=$(seconds timeout 120 script -qec "TERM=xterm $KEL -p proc" /dev/null)
t_awk=$(seconds sh -c "awk -F'|' 'BEGIN { print \"\" } { sub(/^\\\\r/, \"\", \$1); printf \"Dear %s,\\nyour order to %s comes to %s.\\nThank you.\\n\\n\", \$1, \$2, \$3 }' recs.txt >awk.txt")

printf 'kel %8.3f s\nawk %8.3f s\n' "$t_kel" "$t_awk"
if cmp -s kel.txt awk.txt; then
    echo "letters identical ($(wc -l <kel.txt) lines)"
else
    echo "kel's letters differ from awk's" >&2
    exit 1
fi
