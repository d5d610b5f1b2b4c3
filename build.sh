#!/usr/bin/env bash
# Builds kel and its tests.
#   ./build.sh start [file]  build, then start the editor on file, named from the current
#                            folder (on examples/welcome.txt by default)
#   ./build.sh test          build everything and run every test
#   ./build.sh asan          build and run the tests with AddressSanitizer and UBSan
#   ./build.sh fuzz [runs]   fuzz the engine's rule-file readers, a fixed number of runs from a
#                            fixed seed, so that a run repeats (clang)
set -euo pipefail
caller=$PWD # a file named to `start` is found from here
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libbenchmark-dev libvterm-dev
          groff-base)

# Installs the Debian packages that are missing, when we may.
install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    else
        echo "missing Debian packages: ${missing[*]} (run as root to install them)" >&2
        exit 1
    fi
}

# configure DIR [cmake options...]
configure() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

cmd=${1:-test}
[ "$cmd" = fuzz ] && packages+=(clang libclang-rt-14-dev)
install_missing
case "$cmd" in
start)
    configure build
    ninja -C build kel
    [ $# -ge 2 ] || exec build/kel examples/welcome.txt
    kel=$PWD/build/kel
    cd "$caller" # the file, and what is saved beside it, are the caller's
    exec "$kel" -- "$2"
    ;;
test)
    configure build
    ninja -C build
    ctest --test-dir build --output-on-failure -j2
    ;;
asan)
    configure build-asan -DKEL_SANITIZE=ON -DKEL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    ninja -C build-asan
    ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build-asan --output-on-failure -j2
    ;;
fuzz)
    CC=clang CXX=clang++ configure build-fuzz -DKEL_FUZZ=ON -DKEL_BENCH=OFF
    ninja -C build-fuzz engine_fuzz
    rm -rf build-fuzz/corpus && mkdir -p build-fuzz/corpus
    build-fuzz/fuzz/engine_fuzz -seed=1 -runs="${2:-15000}" -max_total_time=300 -max_len=4096 \
        -timeout=30 build-fuzz/corpus tests/fuzz_corpus
    ;;
*)
    echo "usage: $0 start [file] | test | asan | fuzz [runs]" >&2
    exit 2
    ;;
esac
