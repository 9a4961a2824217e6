#!/usr/bin/env bash
# Builds the mod and the reference host, then runs the mod in a scenario (the default scene when none is
# given). Every argument goes to the runner, from where the script is run, so that paths stay as typed:
# scripts/run.sh --help lists them. LWK_JOBS sets the number of build jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs=${LWK_JOBS:-$(nproc)}
(
    cd "$root"
    scripts/setup.sh
    cmake --preset default >/dev/null
    cmake --build --preset default -j"$jobs" --target lanternwick-sim lanternwick_mod >/dev/null
)
exec "$root/build/bin/lanternwick-sim" "$@"
