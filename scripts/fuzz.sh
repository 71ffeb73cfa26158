#!/usr/bin/env bash
# Builds the calendar's fuzz target with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for a bounded time:
#     scripts/fuzz.sh [SECONDS] [libFuzzer options...]        (60 seconds by default)
# The seeds in tests/fuzz/corpus stay as they are; what the run finds is kept in
# build-fuzz/corpus, and a failing input in build-fuzz/artifacts.
# FUZZ_TARGET=calfile fuzzes the calendar-file document instead, from the seeds in
# tests/fuzz/calfile/corpus; what it finds goes to build-fuzz/calfile-corpus.
# FUZZ_SANITIZERS=undefined builds in build-fuzz-undefined without AddressSanitizer (1.6
# times the executions a second here), for long runs; it shares the found corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/install-deps.sh

# A static library keeps the whole calendar in the one instrumented program. The image
# device's per-pixel loops go uninstrumented (tests/fuzz/coverage.ignorelist says why).
flags="-fsanitize-coverage-ignorelist=$PWD/tests/fuzz/coverage.ignorelist"
build=build-fuzz
asan=ON
linkflags=
if [ "${FUZZ_SANITIZERS:-}" = undefined ]; then
    build=build-fuzz-undefined
    asan=OFF
    linkflags="-fsanitize=undefined"
    flags="$flags $linkflags -fno-sanitize-recover=undefined"
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=OFF -DYEARCAL_FUZZ=ON -DYEARCAL_SANITIZE=$asan \
    "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$linkflags" >/dev/null
target=yearcal-fuzz
found=build-fuzz/corpus
seeds=tests/fuzz/corpus
max_len=256
if [ "${FUZZ_TARGET:-}" = calfile ]; then
    target=yearcal-calfile-fuzz
    found=build-fuzz/calfile-corpus
    seeds=tests/fuzz/calfile/corpus
    max_len=8192
fi
# Only the target and the libraries it links: the rest of the project is not fuzzed.
cmake --build "$build" --target "$target" -j "$(nproc)"

mkdir -p "$found" build-fuzz/artifacts
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A calendar input uses at most about 200 bytes (32 operations); longer ones only repeat
# that. A calendar file needs room for a few components.
"$build"/tests/fuzz/"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/ "$@" \
    "$found" "$seeds"
