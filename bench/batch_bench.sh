#!/bin/sh
# Whole-process time of batch runs over a 3.5 MB text, without a terminal for anyone:
#   copy    kel -p (FETCH, SAVE, GOODBYE)     vim -es (:w copy)       sed -n 'w copy', cp
#           and the floor: bench/copy_floor.cpp reads, indexes and writes the lines (fsync)
#   utf8    the same copy of the text with French letters in UTF-8, kel in a UTF-8 locale
#           (decoded when read, encoded when written)
#   change  kel -p (FETCH, CHANGE the|THE,    vim -es (:%s/the/THE/g, sed -i s/the/THE/g
#           OVERWRITE, GOODBYE)               :wq)
# Each run is repeated and the median cpu time kept; the results must be identical.
#
# Usage: bench/batch_bench.sh [path of the kel program] [repeats] (default build/kel, 5)
set -eu

KEL=$(realpath "${1:-build/kel}")
FLOOR=$(dirname "$KEL")/bench/copy_floor
MAKETEXT=$(realpath "$(dirname "$0")/make_text.py")
REPEATS=${2:-5}
command -v vim >/dev/null || { echo "vim is needed (apt-get install vim)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK"

# A fixed English-like text of about 3.5 MB, lines of at most 72 characters.
python3 "$MAKETEXT" text.txt
printf 'FEtext.txt\nSAcopy.txt\nGO\n' >copy.proc
printf 'FEutf8.txt\nSAcopy.txt\nGO\n' >copyu.proc
sed 's/e /é /g; s/oe/œ/g; s/a /à /g' text.txt >utf8.txt
printf 'FEkel.txt\nCHthe|THE\nOVkel.txt\nGO\n' >change.proc

# The median cpu seconds (user + system of the program, from wait4) of REPEATS runs of a
# command; `prepare` runs before each. Wall-clock time would mostly measure the disk: kel
# and vim make their writes durable (fsync), cp and sed do not.
cpu() {
    python3 -c '
import os, sys
# posix_spawn, not fork: a forked child would run (and be charged for) this interpreter
# until its exec.
null = [(os.POSIX_SPAWN_OPEN, k, os.devnull, os.O_RDWR, 0) for k in (0, 1, 2)]
pid = os.posix_spawnp(sys.argv[1], sys.argv[1:], os.environ, file_actions=null)
_, status, ru = os.wait4(pid, 0)
print("%.6f" % (ru.ru_utime + ru.ru_stime))
sys.exit(1 if status else 0)' "$@"
}
best() {
    prepare=$1
    shift
    i=0
    : >times
    while [ "$i" -lt "$REPEATS" ]; do
        sh -c "$prepare"
        cpu "$@" >>times || { echo "failed: $*" >&2; exit 1; }
        i=$((i + 1))
    done
    sort -n times | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

# copy: the file read into the editor and written out unchanged.
c_kel=$(best 'rm -f copy.txt' "$KEL" -p copy.proc)
cp copy.txt kel-copy.txt
c_vim=$(best 'rm -f copy.txt' vim -es -i NONE -c 'w copy.txt' -c 'q' text.txt)
cp copy.txt vim-copy.txt
c_sed=$(best 'rm -f copy.txt' sed -n 'w copy.txt' text.txt)
cmp -s kel-copy.txt text.txt && cmp -s vim-copy.txt text.txt && cmp -s copy.txt text.txt ||
    { echo "the copies differ" >&2; exit 1; }
c_cp=$(best 'rm -f copy.txt' cp text.txt copy.txt)
c_floor=
if [ -x "$FLOOR" ]; then
    c_floor=$(best 'rm -f copy.txt' "$FLOOR" text.txt copy.txt)
    cmp -s copy.txt text.txt || { echo "the floor's copy differs" >&2; exit 1; }
fi

# utf8: the same with UTF-8 text, which kel decodes and encodes back.
u_kel=$(best 'rm -f copy.txt' env LANG=C.UTF-8 LC_ALL=C.UTF-8 "$KEL" -p copyu.proc)
cp copy.txt kel-copy.txt
u_vim=$(best 'rm -f copy.txt' vim -es -i NONE -c 'w copy.txt' -c 'q' utf8.txt)
cp copy.txt vim-copy.txt
u_cp=$(best 'rm -f copy.txt' cp utf8.txt copy.txt)
cmp -s kel-copy.txt utf8.txt && cmp -s vim-copy.txt utf8.txt && cmp -s copy.txt utf8.txt ||
    { echo "the UTF-8 copies differ" >&2; exit 1; }

# change: every "the" into "THE", written back over the file.
h_kel=$(best 'cp text.txt kel.txt' "$KEL" -p change.proc)
h_vim=$(best 'cp text.txt vim.txt' vim -es -i NONE -c '%s/the/THE/g' -c 'wq' vim.txt)
h_sed=$(best 'cp text.txt sed.txt' sed -i 's/the/THE/g' sed.txt)
cmp -s kel.txt sed.txt && cmp -s vim.txt sed.txt || { echo "the changes differ" >&2; exit 1; }

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
printf '%-7s %9s %9s %9s %8s %8s\n' run kel vim sed kel/vim kel/sed
printf '%-7s %8.3fs %8.3fs %8.3fs %8s %8s\n' copy "$c_kel" "$c_vim" "$c_sed" \
    "$(ratio "$c_kel" "$c_vim")" "$(ratio "$c_kel" "$c_sed")"
printf '%-7s %8.3fs %8.3fs %8.3fs %8s %8s (cp in the sed column, kel/cp)\n' copy "$c_kel" "$c_vim" \
    "$c_cp" "$(ratio "$c_kel" "$c_vim")" "$(ratio "$c_kel" "$c_cp")"
[ -z "$c_floor" ] || printf '%-7s %8.3fs %8.3fs %8.3fs %8s %8s (the floor in the sed column, kel/floor)\n' \
    copy "$c_kel" "$c_vim" "$c_floor" "$(ratio "$c_kel" "$c_vim")" "$(ratio "$c_kel" "$c_floor")"
printf '%-7s %8.3fs %8.3fs %8.3fs %8s %8s (cp in the sed column, kel/cp)\n' utf8 "$u_kel" "$u_vim" \
    "$u_cp" "$(ratio "$u_kel" "$u_vim")" "$(ratio "$u_kel" "$u_cp")"
printf '%-7s %8.3fs %8.3fs %8.3fs %8s %8s\n' change "$h_kel" "$h_vim" "$h_sed" \
    "$(ratio "$h_kel" "$h_vim")" "$(ratio "$h_kel" "$h_sed")"
