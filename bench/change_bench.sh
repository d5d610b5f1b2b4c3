#!/bin/sh
# Whole-process time of CHANGE of every "the" into "THE" over a 3.5 MB text: kel (driven
# by a procedure of FETCH, CHANGE, OVERWRITE and GOODBYE lines) side by side with
# vim -es and sed on copies of the same file. The three results must be identical.
#
# Usage: bench/change_bench.sh [path of the kel program] (default build/kel)
set -eu

KEL=$(realpath "${1:-build/kel}")
MAKETEXT=$(realpath "$(dirname "$0")/make_text.py")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK"

# A fixed English-like text of about 3.5 MB, lines of at most 72 characters.
python3 "$MAKETEXT" text.txt
cp text.txt kel.txt
cp text.txt vim.txt
cp text.txt sed.txt

# Seconds (wall clock) that a command takes.
seconds() {
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

t_sed=$(seconds sh -c 'sed -i "s/the/THE/g" sed.txt')
t_vim=$(seconds vim -es -c '%s/the/THE/g' -c wq vim.txt)

# The procedure types the commands in command mode; its line ends become returns.
printf 'FEkel.txt\nCHthe|THE\nOVkel.txt\nGO\n' >proc
t_kel=$(seconds timeout 60 script -qec "TERM=xterm $KEL -p proc" /dev/null)

cmp -s sed.txt vim.txt || echo "vim and sed differ" >&2
printf 'sed %8.3f s\nvim %8.3f s\nkel %8.3f s\n' "$t_sed" "$t_vim" "$t_kel"
if cmp -s kel.txt sed.txt; then
    printf 'kel/vim %.2f\nkel/sed %.2f\n' "$(echo "$t_kel / $t_vim" | bc -l)" \
        "$(echo "$t_kel / $t_sed" | bc -l)"
else
    echo "kel did not produce the changed file (FETCH, OVERWRITE or procedures missing?)" >&2
    exit 1
fi
