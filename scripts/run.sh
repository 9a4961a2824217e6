#!/usr/bin/env bash
# Builds the mod and the reference host, then runs the mod in a scenario (the default scene when none is
# given). Every argument goes to the runner: scripts/run.sh --help lists them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target lanternwick-sim lanternwick_mod >/dev/null
exec build/bin/lanternwick-sim "$@"
