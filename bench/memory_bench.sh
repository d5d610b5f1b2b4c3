#!/bin/sh
# Peak resident memory (kB) of opening the 3.5 MB text and leaving, kel side by side with
# vim, both in a pseudo-terminal through script, measured by GNU time on the editor
# itself; and of CHANGE the|THE with OVERWRITE against vim's :%s and :w.
#
# Usage: bench/memory_bench.sh [path of the kel program] (default build/kel)
set -eu

KEL=$(realpath "${1:-build/kel}")
MAKETEXT=$(realpath "$(dirname "$0")/make_text.py")
command -v vim >/dev/null || { echo "vim is needed (apt-get install vim)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is needed (apt-get install time)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK"
python3 "$MAKETEXT" text.txt

printf 'FEtext.txt\nGO\n' >open.kel
printf 'FEkel.txt\nCHthe|THE\nOVkel.txt\nGO\n' >change.kel
printf ':q!\n' >open.vim
printf ':%%s/the/THE/g\n:wq\n' >change.vim

# Peak kB of one run: the editor's own, written by GNU time into peak.
peak() {
    script -qec "TERM=xterm /usr/bin/time -f %M -o peak $*" /dev/null >/dev/null 2>&1 || true
    cat peak
}
cp text.txt kel.txt
k_open=$(peak "$KEL -p open.kel")
v_open=$(peak "vim -N -u NONE -i NONE -n -s open.vim text.txt")
k_change=$(peak "$KEL -p change.kel")
cp text.txt vim.txt
v_change=$(peak "vim -N -u NONE -i NONE -n -s change.vim vim.txt")
cmp -s kel.txt vim.txt || echo "kel and vim changed the file differently" >&2
printf '%-8s %9s %9s\n' run 'kel kB' 'vim kB'
printf '%-8s %9s %9s\n' open "$k_open" "$v_open" change "$k_change" "$v_change"
