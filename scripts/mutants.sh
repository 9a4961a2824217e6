#!/usr/bin/env bash
# A mutation score for the test net: plants faults of the kind a refactoring makes in the mod's sources, one
# at a time, rebuilds only the mod's library with it and plays the kept scenarios, the default scene and
# random worlds against it with the unmutated runner, stopping at the first play that fails. Prints, per
# fault, what caught it or that it survived, and at the end "caught C of T". Long: not part of CI.
#
#   scripts/mutants.sh [--list FILE] [--worlds N] [--ticks N] [--only NAME] [--jobs N]
#
# The faults are data (tests/mutants/mutants.txt by default; its head describes the format). The sources are
# never patched in place: the tracked files are copied to build-mutants/src (LWK_MUTANTS_DIR overrides the
# folder), which has its own build in build/ inside it; the runner is built there once, unmutated, before any
# fault is planted.
# Before the faults, the unmutated mod plays the same set: a net that fails it gives no score.
#
# Exit: 0 with a score, whatever it is; 1 when the unmutated mod fails a play; 2 on misuse, a broken list
# (text not found or not unique, a missing field) or a fault that does not compile.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    cat <<'EOF'
usage: scripts/mutants.sh [--list FILE] [--worlds N] [--ticks N] [--only NAME] [--jobs N]

Plants each fault of the list in a private copy of the sources, one at a time, rebuilds only the mod's
library, and plays against it, stopping at the first failure: the kept scenarios (tests/scenarios), the
default scene, then random worlds of seeds 1..N.

  --list FILE   the faults (default: tests/mutants/mutants.txt)
  --worlds N    random worlds to play, seeds 1 to N (default 40)
  --ticks N     ticks of each random world (default 20000)
  --only NAME   plant this fault alone
  --jobs N      plays at once (default: LWK_JOBS, else the number of processors)

Prints per fault "caught NAME by PLAY (exit CODE)" or "SURVIVED NAME: RULE IT BREAKS", "equivalent NAME:
WHY" for a fault the list argues cannot change any outcome (left out of the count), and at the end
"caught C of T". The copy, its build and the log of each failing play are kept in build-mutants/
(LWK_MUTANTS_DIR). Exit 0 with a score, 1 when the unmutated mod already fails a play, 2 on misuse, a
broken list or a fault that does not compile.
EOF
}

misuse() {
    echo "mutants: $1 (see --help)" >&2
    exit 2
}

list=$root/tests/mutants/mutants.txt
worlds=40
ticks=20000
only=""
jobs=${LWK_JOBS:-$(nproc)}
while [[ $# -gt 0 ]]; do
    case $1 in
    --help | -h) usage; exit 0 ;;
    --list) [[ $# -ge 2 ]] || misuse "--list needs a file"; list=$2; shift ;;
    --worlds) [[ ${2:-} =~ ^[0-9]+$ ]] || misuse "--worlds needs a whole number"; worlds=$2; shift ;;
    --ticks) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || misuse "--ticks needs a whole number above 0"; ticks=$2; shift ;;
    --only) [[ -n ${2:-} ]] || misuse "--only needs a fault's name"; only=$2; shift ;;
    --jobs) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || misuse "--jobs needs a whole number above 0"; jobs=$2; shift ;;
    *) misuse "unknown option $1" ;;
    esac
    shift
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || misuse "LWK_JOBS must be a whole number above 0"
[[ -f $list && -r $list ]] || misuse "no readable list at $list"
command -v perl >/dev/null || { echo "mutants: perl is needed" >&2; exit 2; }

# The list's reader, and the patcher. `check LIST ROOT` reads every entry, checks it against the sources
# under ROOT and prints one line per entry: name, "fault" or "equivalent", file, and the rule it breaks or
# why it is equivalent, apart by tabs; every mistake is named on standard error (exit 2).
# `apply LIST ROOT NAME` replaces that entry's text in its file under ROOT.
read -r -d '' list_tool <<'PERL'
use strict;
use warnings;

my ($mode, $list, $root, $wanted) = @ARGV;
my @errors;
my @entries;

sub read_file {
    my ($path) = @_;
    open my $in, '<:raw', $path or return undef;
    local $/;
    my $text = <$in>;
    return defined $text ? $text : '';
}

sub occurrences {
    my ($text, $find) = @_;
    my ($count, $at) = (0, 0);
    while ((my $found = index($text, $find, $at)) >= 0) {
        ++$count;
        $at = $found + 1;
    }
    return $count;
}

sub finish_block {
    my ($block) = @_;
    return unless $block && $block->{keys};
    my $where = "$list:$block->{line}";
    my $name = $block->{name};
    my $label = defined $name ? "fault $name" : "fault at line $block->{line}";
    push @errors, "$where: $label: no name:" unless defined $name;
    push @errors, "$where: $label: no file:" unless defined $block->{file};
    push @errors, "$where: $label: no find:" unless defined $block->{find};
    push @errors, "$where: $label: no breaks:" unless defined $block->{breaks} || defined $block->{equivalent};
    push @errors, "$where: $label: the name takes letters, digits, _ and - only"
        if defined $name && $name !~ /^[A-Za-z0-9_-]+$/;
    $block->{replace} = '' unless defined $block->{replace};
    push @entries, $block;
}

open my $in, '<:raw', $list or die "mutants: cannot read $list: $!\n";
my $block;
my $number = 0;
while (my $line = <$in>) {
    ++$number;
    $line =~ s/\r?\n\z//;
    if ($line =~ /^\s*$/) {
        finish_block($block);
        undef $block;
        next;
    }
    $block //= { line => $number };
    if ($line =~ /^#\s*equivalent:\s*(.*)$/) {
        $block->{equivalent} = $1;
        push @errors, "$list:$number: '# equivalent:' without a reason" if $1 eq '';
        next;
    }
    next if $line =~ /^#/;
    if ($line !~ /^([a-z]+):(?: (.*))?$/) {
        push @errors, "$list:$number: neither 'key: value' nor a comment: $line";
        next;
    }
    my ($key, $value) = ($1, $2 // '');
    $block->{keys} = 1;
    if ($key eq 'find' || $key eq 'replace') {
        $block->{$key} = defined $block->{$key} ? "$block->{$key}\n$value" : $value;
    } elsif ($key eq 'name' || $key eq 'file' || $key eq 'breaks') {
        push @errors, "$list:$number: $key: given twice in one fault" if defined $block->{$key};
        $block->{$key} = $value;
    } else {
        push @errors, "$list:$number: unknown key $key: (keys: name, file, breaks, find, replace)";
    }
}
finish_block($block);
close $in;

my %seen;
for my $entry (@entries) {
    my $name = $entry->{name} // next;
    push @errors, "$list:$entry->{line}: fault $name: the name is taken by the fault at line $seen{$name}"
        if $seen{$name};
    $seen{$name} //= $entry->{line};
    next unless defined $entry->{file} && defined $entry->{find};
    my $where = "$list:$entry->{line}: fault $name";
    if ($entry->{find} eq '') {
        push @errors, "$where: the text to find is empty";
        next;
    }
    push @errors, "$where: the replacement is the text itself" if $entry->{find} eq $entry->{replace};
    my $text = read_file("$root/$entry->{file}");
    if (!defined $text) {
        push @errors, "$where: no file $entry->{file}";
        next;
    }
    my $count = occurrences($text, $entry->{find});
    push @errors, "$where: $entry->{file} no longer holds the text to replace" if $count == 0;
    push @errors, "$where: $entry->{file} holds the text to replace $count times, not once" if $count > 1;
}
push @errors, "$list: no fault in the list" unless @entries;
if (@errors) {
    print STDERR "mutants: $_\n" for @errors;
    exit 2;
}

if ($mode eq 'check') {
    for my $entry (@entries) {
        my ($kind, $why) = defined $entry->{equivalent} ? ('equivalent', $entry->{equivalent})
                                                       : ('fault', $entry->{breaks});
        $why =~ s/\t/ /g;
        print join("\t", $entry->{name}, $kind, $entry->{file}, $why), "\n";
    }
    exit 0;
}
if ($mode eq 'apply') {
    my ($entry) = grep { $_->{name} eq $wanted } @entries;
    die "mutants: no fault $wanted in $list\n" unless $entry;
    my $path = "$root/$entry->{file}";
    my $text = read_file($path);
    die "mutants: cannot read $path\n" unless defined $text;
    die "mutants: fault $wanted: $entry->{file} does not hold the text to replace once\n"
        unless occurrences($text, $entry->{find}) == 1;
    substr($text, index($text, $entry->{find}), length $entry->{find}) = $entry->{replace};
    open my $out, '>:raw', $path or die "mutants: cannot write $path: $!\n";
    print {$out} $text;
    close $out or die "mutants: cannot write $path: $!\n";
    exit 0;
}
die "mutants: unknown mode $mode\n";
PERL

# The list, checked against the working tree (the copy is made from it).
entries=$(perl -e "$list_tool" check "$list" "$root") || exit 2
declare -a names=() kinds=() files=() whys=()
while IFS=$'\t' read -r name kind file why; do
    if [[ -n $only && $name != "$only" ]]; then
        continue
    fi
    names+=("$name")
    kinds+=("$kind")
    files+=("$file")
    whys+=("$why")
done <<<"$entries"
if [[ -n $only && ${#names[@]} -eq 0 ]]; then
    misuse "no fault named $only in $list"
fi

# The private copy: the tracked files as they are in the working tree. A file is copied only when it
# differs, so that the copy's build stays current; files no longer tracked leave the copy.
work=${LWK_MUTANTS_DIR:-$root/build-mutants}
src=$work/src
# The build sits in the copy as build/ does in the repository, so that a compiler cache with a base folder
# serves both with the same entries.
bld=$src/build
logs=$work/logs
mkdir -p "$src" "$logs" || exit 2
declare -A tracked=()
while IFS= read -r -d '' path; do
    [[ -f $root/$path ]] || continue
    tracked[$path]=1
    if ! cmp -s "$root/$path" "$src/$path"; then
        mkdir -p "$(dirname "$src/$path")" && cp "$root/$path" "$src/$path" || exit 2
    fi
done < <(git -C "$root" ls-files -z)
while IFS= read -r -d '' path; do
    [[ -n ${tracked[${path#"$src"/}]:-} ]] || rm -f "$path"
done < <(find "$src" -path "$bld" -prune -o -type f -print0)

launcher=()
if [[ -z ${CMAKE_CXX_COMPILER_LAUNCHER:-} ]] && command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
echo "mutants: building the unmutated runner in $bld"
if ! cmake -S "$src" -B "$bld" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
    -DLWK_WARNINGS_AS_ERRORS=ON -DLWK_BUILD_TESTS=OFF -DLWK_BUILD_BENCH=OFF "${launcher[@]}" \
    >"$logs/configure.log" 2>&1 ||
    ! cmake --build "$bld" --target lanternwick-sim -j"$jobs" >"$logs/build.log" 2>&1; then
    echo "mutants: the unmutated sources do not build; see $logs/configure.log and $logs/build.log" >&2
    exit 2
fi
sim=$bld/bin/lanternwick-sim
mods=$bld/bin/Mods

# What each fault plays, in order: the kept scenarios, the default scene, the random worlds. The arguments
# of a play are one a line.
declare -a play_names=() play_args=()
for scenario in "$src"/tests/scenarios/*.json; do
    [[ -e $scenario ]] || continue
    play_names+=("scenario $(basename "$scenario" .json)")
    play_args+=("$scenario")
done
play_names+=("the default scene")
play_args+=("")
for ((seed = 1; seed <= worlds; ++seed)); do
    play_names+=("random world $seed")
    play_args+=("$(printf '%s\n' --random-world "$seed" --ticks "$ticks")")
done
# A play that hangs is a failure too; the bound leaves a slow machine room.
play_timeout=${LWK_PLAY_TIMEOUT:-900}

declare -A running=() # pid -> play index
stop_plays() {
    local pid
    for pid in "${!running[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${!running[@]}"; do
        wait "$pid" 2>/dev/null
    done
    running=()
}

# Plays every play, up to $jobs at once, and stops at a failure. On return, failed is the index of the first
# failing play in the play order (-1 when all passed) and failed_code its exit code. Plays after a failing
# one are stopped; those before it are waited for, so that the play named is the same whatever the timing.
failed=-1
failed_code=0
play_all() {
    local tag=$1 next=0 count=${#play_names[@]} pid code index other
    local -a args
    failed=-1
    failed_code=0
    running=()
    while true; do
        while ((next < count && ${#running[@]} < jobs && failed < 0)); do
            args=()
            if [[ -n ${play_args[next]} ]]; then
                mapfile -t args <<<"${play_args[next]}"
            fi
            timeout "$play_timeout" "$sim" "${args[@]}" --mods-dir "$mods" >"$logs/play-$next.log" 2>&1 &
            running[$!]=$next
            next=$((next + 1))
        done
        ((${#running[@]} > 0)) || break
        wait -n -p pid
        code=$?
        [[ -n ${pid:-} && -n ${running[$pid]:-} ]] || continue
        index=${running[$pid]}
        unset "running[$pid]"
        if ((code != 0 && (failed < 0 || index < failed))); then
            failed=$index
            failed_code=$code
            cp "$logs/play-$index.log" "$logs/$tag.log"
            for other in "${!running[@]}"; do
                if ((running[$other] > index)); then
                    kill "$other" 2>/dev/null
                fi
            done
        fi
    done
}

# The file is put back from the copy's own original, not from the working tree, which may have changed
# while the faults were played.
patched_file=""
original="$logs/original.source"
restore() {
    if [[ -n $patched_file ]]; then
        cp "$original" "$src/$patched_file"
        patched_file=""
    fi
}
trap 'stop_plays; restore; exit 130' INT
trap 'stop_plays; restore; exit 143' TERM

echo "mutants: the unmutated mod plays ${#play_names[@]} plays (${worlds} random worlds of $ticks ticks), $jobs at once"
play_all unmutated
if ((failed >= 0)); then
    echo "mutants: the unmutated mod fails ${play_names[failed]} (exit $failed_code; see $logs/unmutated.log): no score" >&2
    exit 1
fi

caught=0
total=0
broken=0
for i in "${!names[@]}"; do
    name=${names[i]}
    if [[ ${kinds[i]} == equivalent ]]; then
        echo "equivalent $name: ${whys[i]}"
        continue
    fi
    cp "$src/${files[i]}" "$original"
    patched_file=${files[i]}
    if ! perl -e "$list_tool" apply "$list" "$src" "$name"; then
        restore
        broken=$((broken + 1))
        continue
    fi
    if ! cmake --build "$bld" --target lanternwick_mod -j"$jobs" >"$logs/$name.build.log" 2>&1; then
        echo "ERROR $name: does not compile (see $logs/$name.build.log)"
        restore
        broken=$((broken + 1))
        continue
    fi
    play_all "$name"
    total=$((total + 1))
    if ((failed >= 0)); then
        caught=$((caught + 1))
        echo "caught $name by ${play_names[failed]} (exit $failed_code)"
    else
        echo "SURVIVED $name: ${whys[i]}"
    fi
    restore
done
# The copy's mod as it was, for whoever runs the copy's runner next.
cmake --build "$bld" --target lanternwick_mod -j"$jobs" >"$logs/build.log" 2>&1

echo "caught $caught of $total"
if ((broken > 0)); then
    echo "mutants: $broken fault(s) of the list could not be planted or built" >&2
    exit 2
fi
exit 0
