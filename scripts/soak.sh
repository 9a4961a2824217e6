#!/usr/bin/env bash
# Plays random worlds of consecutive seeds until the time is up, every check on, and prints the seeds, the
# ticks in each memory mode, every failure with its exit code and the command that reproduces it, the
# rules oracle's figures summed over the worlds, and the mod's worst tick of them all. Exits 1 when any world
# failed.
#
#   scripts/soak.sh SECONDS [--asan] [--first-seed N] [--ticks N]
#
# --asan plays them in the sanitizer build (build-asan/), the normal build (build/) otherwise; build it
# first. Without --first-seed the seeds start at one taken from the clock, so that each soak explores new
# worlds; a failing seed is kept with `lanternwick-sim --random-world SEED --ticks N --print-scenario`.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/soak.sh SECONDS [--asan] [--first-seed N] [--ticks N]" >&2
    exit 2
}
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
    echo "usage: scripts/soak.sh SECONDS [--asan] [--first-seed N] [--ticks N]"
    exit 0
fi
[[ $# -ge 1 && $1 =~ ^[0-9]+$ ]] || usage
seconds=$1
shift
build=build
seed=$(( $(date +%s%N) % 1000000000000 ))
ticks=20000
while [[ $# -gt 0 ]]; do
    case $1 in
    --asan) build=build-asan ;;
    --first-seed) [[ ${2:-} =~ ^[0-9]+$ ]] || usage; seed=$2; shift ;;
    --ticks) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage; ticks=$2; shift ;;
    *) usage ;;
    esac
    shift
done
sim=$build/bin/lanternwick-sim
if [[ ! -x $sim ]]; then
    echo "soak: $sim is missing; build it first (cmake --build --preset ${build#build-})" >&2
    exit 2
fi

# Runner child processes leave leak checking to the in-process tests (LeakSanitizer's exit-time tracer is
# not reliable in a loaded machine's child processes); every other sanitizer check stays on.
export ASAN_OPTIONS=detect_leaks=0:allow_user_segv_handler=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

out=$(mktemp)
trap 'rm -f "$out"' EXIT
end=$(( $(date +%s) + seconds ))
first=$seed
played=0
failures=0
declare -A mode_ticks=([packed]=0 [strict]=0)
declare -A oracle=([passes]=0 [running]=0 [down]=0 [judged]=0 [outlined]=0 [skipped]=0 [judged_down]=0 [sensor]=0
    [questions]=0 [silent]=0)
declare -A skips=()
worst_us=-1
worst_at=""
worst_line="mod's worst tick: ([0-9]+) us of its own processor time at tick ([0-9]+) \\(besides ([0-9]+) us in the game's"
oracle_line='rules oracle: ([0-9]+) passes, ([0-9]+) judged running, ([0-9]+) judged with outlines down; ([0-9]+) objects judged in running passes \(([0-9]+) to be outlined\), ([0-9]+) skipped \([0-9]+% judged\), ([0-9]+) judged with outlines down; ([0-9]+) sensor updates judged; ([0-9]+) pass periods'"'"' questions counted(; skipped as ([^;]*))?'
echo "soak: $sim, seeds from $first, $ticks ticks each, for ${seconds}s"
while (( $(date +%s) < end )); do
    status=0
    timeout 900 "$sim" --random-world "$seed" --ticks "$ticks" >"$out" 2>&1 || status=$?
    played=$(( played + 1 ))
    if [[ $(grep -m1 '^\[SIM\] options:' "$out") =~ memory\ (packed|strict) ]]; then
        mode_ticks[${BASH_REMATCH[1]}]=$(( mode_ticks[${BASH_REMATCH[1]}] + ticks ))
    fi
    if [[ $(grep -m1 'rules oracle:' "$out") =~ $oracle_line ]]; then
        i=1
        for key in passes running down judged outlined skipped judged_down sensor questions; do
            oracle[$key]=$(( oracle[$key] + BASH_REMATCH[i] ))
            i=$(( i + 1 ))
        done
        (( BASH_REMATCH[2] == 0 )) && oracle[silent]=$(( oracle[silent] + 1 ))
        IFS=',' read -ra reasons <<<"${BASH_REMATCH[11]}"
        for reason in "${reasons[@]}"; do
            [[ $reason =~ ^\ *(.*[^ ])\ ([0-9]+)$ ]] || continue
            skips[${BASH_REMATCH[1]}]=$(( ${skips[${BASH_REMATCH[1]}]:-0} + BASH_REMATCH[2] ))
        done
    fi
    if [[ $(grep -m1 "^\[SIM\] mod's worst tick:" "$out") =~ $worst_line ]] &&
        (( BASH_REMATCH[1] > worst_us )); then
        worst_us=${BASH_REMATCH[1]}
        worst_at="seed $seed, tick ${BASH_REMATCH[2]}, besides ${BASH_REMATCH[3]} us in the game's functions"
    fi
    if (( status != 0 )); then
        failures=$(( failures + 1 ))
        case $status in
        3) kind="a contract violation or unfreed arrays" ;;
        4) kind="the outcome checks" ;;
        5) kind="the rules oracle" ;;
        *) kind="a crash or an error" ;;
        esac
        echo "soak: seed $seed failed (exit $status, $kind):"
        grep -E '^(lanternwick-sim:|\[SIM\] crash)|ERROR: AddressSanitizer|runtime error' "$out" | head -20 | sed 's/^/    /'
        echo "    reproduce with: $sim --random-world $seed --ticks $ticks"
    fi
    seed=$(( seed + 1 ))
done
echo "soak: $played seeds ($first to $(( seed - 1 ))), $(( played * ticks )) ticks" \
    "(packed ${mode_ticks[packed]}, strict ${mode_ticks[strict]}), $failures failed"
seen=$(( oracle[judged] + oracle[skipped] ))
all=$(( oracle[judged] + oracle[judged_down] ))
echo "soak: rules oracle: ${oracle[passes]} passes, ${oracle[running]} judged running," \
    "${oracle[down]} judged with outlines down; ${oracle[judged]} objects judged in running passes" \
    "(${oracle[outlined]} to be outlined), ${oracle[skipped]} skipped" \
    "($(( seen == 0 ? 0 : oracle[judged] * 100 / seen ))% judged), ${oracle[judged_down]} judged with" \
    "outlines down; $(( all == 0 ? 0 : oracle[judged] * 100 / all ))% of all judgements made in running passes"
echo "soak: rules oracle: ${oracle[sensor]} sensor updates judged, ${oracle[questions]} pass periods'" \
    "questions counted; ${oracle[silent]} of $played worlds judged no running pass"
for reason in "${!skips[@]}"; do
    echo "soak: rules oracle: skipped as $reason: ${skips[$reason]}"
done | sort
if (( worst_us >= 0 )); then
    echo "soak: mod's worst tick: $worst_us us of its own processor time ($worst_at, by the wall clock)"
fi
(( failures == 0 ))
