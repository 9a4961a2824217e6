#!/usr/bin/env bash
# Runs every test: the normal build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer and a minute of random worlds in that build, then the fuzz targets for a
# bounded time, then the Windows build (mingw-w64) with its tests under wine. LWK_SKIP_WINDOWS=1 leaves the
# Windows part out. LWK_JOBS sets the number of build and test jobs (default: every core).
set -euo pipefail
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
    echo "usage: scripts/test.sh   (LWK_JOBS=N build and test jobs, LWK_SKIP_WINDOWS=1 no Windows part)"
    exit 0
fi
cd "$(dirname "$0")/.."
jobs=${LWK_JOBS:-$(nproc)}

LWK_WITH_FUZZ=1 scripts/setup.sh

echo "== normal build"
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs"
ctest --preset default -j"$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:allow_user_segv_handler=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset asan -j"$jobs"

echo "== random worlds under the sanitizers"
scripts/soak.sh 60 --asan --first-seed 1 --ticks 5000

if [[ -d fuzz ]] && ls fuzz/*.cpp >/dev/null 2>&1; then
    echo "== fuzz targets"
    scripts/fuzz.sh 20
fi

if [[ "${LWK_SKIP_WINDOWS:-0}" != 1 ]]; then
    echo "== Windows build and tests under wine"
    scripts/test-windows.sh
fi
echo "all tests passed"
