#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for its share of a total time budget in seconds
# (default 60), starting from the seed inputs in fuzz/corpus/<target>/. Inputs the fuzzer finds go to
# build-fuzz/corpus/<target>/, a crashing input to build-fuzz/artifacts/. Exits non-zero on a crash.
# LWK_JOBS sets the number of build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == -h || ${1:-} == --help ]]; then
    echo "usage: scripts/fuzz.sh [seconds]   (LWK_JOBS=N build jobs)"
    exit 0
fi
budget=${1:-60}
if ! [[ "$budget" =~ ^[0-9]+$ ]] || ((budget < 1)); then
    echo "usage: scripts/fuzz.sh [seconds]" >&2
    exit 2
fi

LWK_WITH_FUZZ=1 scripts/setup.sh
targets=(settings_line_fuzz settings_file_fuzz key_name_fuzz)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${LWK_JOBS:-$(nproc)}" --target "${targets[@]}" >/dev/null

share=$((budget / ${#targets[@]}))
((share >= 1)) || share=1
mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
    echo "fuzz: $target for ${share}s"
    mkdir -p "build-fuzz/corpus/$target"
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build-fuzz/bin/$target" -max_total_time="$share" -print_final_stats=0 \
        -artifact_prefix="build-fuzz/artifacts/$target-" \
        "build-fuzz/corpus/$target" "fuzz/corpus/$target" 2>"build-fuzz/$target.log" || {
        echo "fuzz: $target failed; see build-fuzz/$target.log and build-fuzz/artifacts/" >&2
        tail -n 30 "build-fuzz/$target.log" >&2
        exit 1
    }
done
echo "fuzz: no crash"
