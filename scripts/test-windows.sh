#!/usr/bin/env bash
# Cross-builds the Windows x86-64 side with mingw-w64 and runs the test suite and the default scenario
# under wine, headless. Exits non-zero when the build, a test or the scenario fails. LWK_JOBS sets the
# number of build and test jobs (default: every core).
set -euo pipefail
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
    echo "usage: scripts/test-windows.sh   (LWK_JOBS=N build and test jobs)"
    exit 0
fi
cd "$(dirname "$0")/.."
jobs=${LWK_JOBS:-$(nproc)}

LWK_WITH_WINDOWS=1 scripts/setup.sh

echo "== Windows build (mingw-w64)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"

# A wine prefix of its own, no display, no debugger on a crash (so a crash gives a plain exit code).
export WINEPREFIX="${WINEPREFIX:-$PWD/build-windows/wine-prefix}"
export WINEDEBUG=-all WINEDLLOVERRIDES=winedbg.exe=d
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    wineboot --init >/dev/null 2>&1
    wineserver -w # until the new prefix is written out
fi
# One wine server for every test process, so that each starts fast; stopped on the way out. (It answers
# 2 when a server for this prefix is already running, which serves as well.)
wineserver -p || true
trap 'wineserver -k 2>/dev/null || true' EXIT
# Wine's own background processes start with the first program and live on with the server; started here,
# away from ctest, so that none of them holds a test's output open.
wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || true

echo "== tests under wine"
ctest --preset windows -j"$jobs"

echo "== default scenario under wine"
wine build-windows/bin/lanternwick-sim.exe >build-windows/default-scenario.log 2>&1 || {
    status=$?
    cat build-windows/default-scenario.log
    echo "default scenario failed under wine (exit $status)" >&2
    exit 1
}
tail -n 1 build-windows/default-scenario.log

echo "all Windows tests passed"
