#!/bin/sh
# Whole-process time of keys that move through a 3.5 MB text, kel side by side with vim,
# each run the same way (in a pseudo-terminal through script, screen shown):
#   open        open the file and leave
#   find N      find "weather", then N find-next keys (kel ^N, vim n)
#   up N        go to the last line, then N cursor-up keys (kel ^Z, vim k)
# The cost of the keys is a run's time less the time of "open"; linear cost means that
# 20,000 find-next keys cost about twice 10,000, and that an up key costs the same
# whether it is pressed 1,000 or 2,000 lines from the end. Each run is repeated and
# the fastest time kept.
#
# Usage: bench/motion_bench.sh [path of the kel program] [repeats] (default build/kel, 3)
set -eu

KEL=$(realpath "${1:-build/kel}")
MAKETEXT=$(realpath "$(dirname "$0")/make_text.py")
REPEATS=${2:-3}
command -v vim >/dev/null || { echo "vim is needed (apt-get install vim)" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
cd "$WORK"
python3 "$MAKETEXT" text.txt

# The fastest wall-clock seconds of REPEATS runs of a command.
best() {
    b=
    i=0
    while [ "$i" -lt "$REPEATS" ]; do
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" -eq 1 ]; then b=$t; fi
        i=$((i + 1))
    done
    echo "$b"
}

# kel: a procedure in command mode; a counted loop plays the key n times, the finds
# on a result level of their own.
kelproc() { # name, command lines before the loop, key, count
    {
        printf "FEtext.txt\\n$2\\n"
        printf '~{$}~%d~{<^$}~0~{%s%%>%%C}~GO\n' "$4" "$3"
    } >"$1.kel"
}
kelproc open '' '' 0
kelproc find10 'SC0|weather\n' 'N' 10000
kelproc find20 'SC0|weather\n' 'N' 20000
kelproc up1 'EN\n' 'Z' 1000
kelproc up2 'EN\n' 'Z' 2000
runkel() { script -qec "TERM=xterm $KEL -p $1.kel" /dev/null; }

# vim: the same keys from a script file, without any settings file.
vimkeys() { # name, keys before, key, count
    {
        printf "$2"
        i=0
        while [ "$i" -lt "$4" ]; do printf '%s' "$3"; i=$((i + 1)); done
        printf ':q!\n'
    } >"$1.vim"
}
vimkeys open '' '' 0
vimkeys find10 '/weather\n' 'n' 10000
vimkeys find20 '/weather\n' 'n' 20000
vimkeys up1 'G' 'k' 1000
vimkeys up2 'G' 'k' 2000
runvim() { script -qec "TERM=xterm vim -N -u NONE -i NONE -n -s $1.vim text.txt" /dev/null; }

printf '%-8s %9s %9s\n' run kel vim
for run in open find10 find20 up1 up2; do
    k=$(best runkel "$run")
    v=$(best runvim "$run")
    eval "k_$run=$k v_$run=$v"
    printf '%-8s %9.3f %9.3f\n' "$run" "$k" "$v"
done
net() { echo "$1 - $2" | bc -l; }
ratio() { echo "$1 / $2" | bc -l; }
kf10=$(net "$k_find10" "$k_open") kf20=$(net "$k_find20" "$k_open")
vf10=$(net "$v_find10" "$v_open") vf20=$(net "$v_find20" "$v_open")
ku1=$(net "$k_up1" "$k_open") ku2=$(net "$k_up2" "$k_open")
printf 'find: 20,000 / 10,000 keys   kel %.2f   vim %.2f\n' \
    "$(ratio "$kf20" "$kf10")" "$(ratio "$vf20" "$vf10")"
printf 'find: 10,000 keys kel/vim %.2f\n' "$(ratio "$kf10" "$vf10")"
printf 'up: ms a key, 1,000 keys %.3f   2,000 keys %.3f   (vim %.3f)\n' \
    "$(echo "$ku1" | bc -l)" "$(echo "$ku2 / 2" | bc -l)" \
    "$(echo "$(net "$v_up1" "$v_open")" | bc -l)"
