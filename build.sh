#!/usr/bin/env bash
# ./build.sh run   installs, builds the optimised player and runs it on the built-in sample content
# ./build.sh test  installs, builds and runs every test (ASan+UBSan, TSan for concurrency suites,
#                  a plain optimised build for what cannot run under a sanitizer, and a short run
#                  of every fuzz target)
# ./build.sh bench builds the benchmarks (optimised) without running them
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)

./setup.sh

# Share compiler-cache entries between checkouts of the tree (worktrees, CI's fresh clone).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

configure() # <dir> <sanitizer> <build type> [extra cmake args]
{
    local dir=$1 sanitize=$2 type=$3
    shift 3
    cmake -S "$root" -B "$dir" -G Ninja -DOVRIN_SANITIZE="$sanitize" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
}

passed=0
failed=0
run_tests() # <dir> <sanitizer> <build type>
{
    configure "$1" "$2" "$3"
    cmake --build "$1" --target ovrin_tests -j "$jobs"
    local count
    count=$(ctest --test-dir "$1" -N | sed -n 's/^Total Tests: //p')
    [[ "${count:-0}" -gt 0 ]] || return 0
    local status=0
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 300 | tee "$1/ctest.log" || status=$?
    local summary
    summary=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$1/ctest.log" | tail -1)
    local bad total
    bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
    passed=$((passed + ${total:-0} - ${bad:-0}))
    failed=$((failed + ${bad:-0}))
    [[ $status -eq 0 ]] || failures+=("$1")
}
failures=()

# Each fuzz target runs briefly from its seed corpus (if any); a crash or leak fails the run.
run_fuzz() # <dir>
{
    CC=clang CXX=clang++ configure "$1" fuzz RelWithDebInfo
    cmake --build "$1" --target ovrin_fuzz -j "$jobs"
    local target corpus
    while read -r target corpus; do
        [[ -n "$target" ]] || continue
        local work="$1/corpus/$target"
        mkdir -p "$work"
        local seeds=()
        [[ -d "$corpus" ]] && seeds=("$corpus")
        if "$1/bin/$target" -max_total_time="${OVRIN_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -timeout=10 \
            "$work" "${seeds[@]}" >"$1/$target.log" 2>&1; then
            passed=$((passed + 1))
            echo "fuzz $target: clean"
        else
            failed=$((failed + 1))
            failures+=("$target")
            tail -40 "$1/$target.log"
        fi
    done <"$1/fuzz-targets.txt"
}

case "${1:-}" in
run)
    configure build/release none Release -DOVRIN_BUILD_TESTS=OFF
    cmake --build build/release -j "$jobs"
    rm -rf build/release/SampleBundle
    ./build/release/bin/WriteSampleDataFolder build/release/SampleBundle
    OVRIN_BUNDLE_PATH="$root/build/release/SampleBundle" ./build/release/bin/OvrinPlayer
    ;;
test)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
    export TSAN_OPTIONS=halt_on_error=1 GTEST_COLOR=no
    run_tests build/asan address Debug
    run_tests build/tsan thread RelWithDebInfo
    run_tests build/plain none RelWithDebInfo
    run_fuzz build/fuzz
    echo "tests: $passed passed, $failed failed"
    [[ ${#failures[@]} -eq 0 ]] || { echo "failing builds: ${failures[*]}" >&2; exit 1; }
    ;;
bench)
    configure build/bench none Release -DOVRIN_BUILD_TESTS=OFF -DOVRIN_BUILD_BENCH=ON
    cmake --build build/bench -j "$jobs"
    ;;
*)
    echo "usage: ./build.sh run|test|bench" >&2
    exit 2
    ;;
esac
