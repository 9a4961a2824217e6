#!/usr/bin/env bash
# Packs what a player unpacks into the host's mod folder, as one zip file in build-package/:
# Mods/Lanternwick/ with dlls/main.dll, settings.ini.default (the mod's defaults, from package/),
# README.txt (the players' page) and CHANGELOG.txt, the texts in Windows line ends. The archive holds no
# settings.ini and no enabled.txt: unpacking an update never overwrites the player's settings nor switches
# on a mod the player switched off; the install steps copy settings.ini.default and switch the mod on once.
#
#   scripts/package.sh --dll PATH   packs PATH, a main.dll built for the real host with Microsoft's toolchain
#   scripts/package.sh              builds the mingw-w64 library and packs it as what it is: a test build for
#                                   the project's reference host, which the game's host cannot load
#   --out DIR                       writes the archive into DIR instead of build-package/
#
# Paths are taken from where the script is run. LWK_JOBS sets the number of build jobs (default: every core).
set -euo pipefail
here=$PWD
root="$(cd "$(dirname "$0")/.." && pwd)"

usage_text="usage: scripts/package.sh [--dll PATH] [--out DIR]   (LWK_JOBS=N for the build's jobs)"
usage() {
    echo "$usage_text" >&2
    exit 2
}

# A path given on the command line, taken from where the script was run.
from_here() {
    [[ $1 == /* ]] && printf '%s\n' "$1" || printf '%s\n' "$here/$1"
}

dll=""
out=$root/build-package
while (($#)); do
    case "$1" in
    --dll)
        (($# >= 2)) || usage
        dll=$(from_here "$2")
        shift 2
        ;;
    --out)
        (($# >= 2)) || usage
        out=$(from_here "$2")
        shift 2
        ;;
    -h | --help)
        echo "$usage_text"
        sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "package: unknown argument '$1'" >&2
        usage
        ;;
    esac
done

# A little-endian unsigned number of $3 bytes at offset $2 of file $1; empty past the end of the file.
read_le() {
    od -An -tu"$3" -j "$2" -N "$3" --endian=little "$1" | tr -d ' \n'
}

# Whether the file is a PE image for x86-64 that is a DLL: "MZ", then at the offset found at 0x3C the
# signature "PE\0\0", the machine 0x8664 and the DLL bit in the characteristics.
is_x64_dll() {
    local file="$1" pe machine characteristics
    [[ $(head -c 2 "$file" | od -An -c | tr -d ' \n') == "MZ" ]] || return 1
    pe=$(read_le "$file" 60 4)
    [[ -n $pe ]] || return 1
    [[ $(read_le "$file" "$pe" 4) == 17744 ]] || return 1 # "PE\0\0"
    machine=$(read_le "$file" $((pe + 4)) 2)
    [[ $machine == 34404 ]] || return 1 # 0x8664
    characteristics=$(read_le "$file" $((pe + 22)) 2)
    [[ -n $characteristics ]] && ((characteristics & 0x2000))
}

if [[ -n $dll ]]; then
    if [[ ! -f $dll ]]; then
        echo "package: --dll $dll: no such file" >&2
        exit 1
    fi
    if ! is_x64_dll "$dll"; then
        echo "package: --dll $dll: not a Windows x86-64 DLL (PE image for machine x86-64)" >&2
        exit 1
    fi
fi

cd "$root"
jobs=${LWK_JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "package: LWK_JOBS=$jobs is not a number of jobs" >&2
    exit 2
fi

if ! command -v zip >/dev/null; then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends zip
fi

# The players' page: the part of README.md between its two marks, without them.
players_page() {
    local page
    page=$(sed -n "/^<!-- players' page: start/,/^<!-- players' page: end/p" README.md | sed '1d;$d')
    if [[ -z $page ]]; then
        echo "package: README.md has no players' page between its marks" >&2
        exit 1
    fi
    printf '%s\n' "$page"
}

# Plain text in Windows line ends, for Notepad.
plain_text() {
    awk -f scripts/plain_text.awk | sed 's/$/\r/'
}

# The host build the players' page names: the commit after "built from commit".
host_commit=$(sed -n 's/.*UE4SS built from commit `\([0-9a-f]\{7,\}\)`.*/\1/p' README.md | head -n 1)
if [[ -z $host_commit ]]; then
    echo "package: README.md's players' page names no host commit (\"UE4SS built from commit \`...\`\")" >&2
    exit 1
fi

version=$(sed -n 's/^project(Lanternwick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
mkdir -p "$out"
stage=$(mktemp -d "$out/stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mod="$stage/Mods/Lanternwick"
mkdir -p "$mod/dlls"

if [[ -n $dll ]]; then
    archive=$out/Lanternwick-${version}-win64.zip
    cp "$dll" "$mod/dlls/main.dll"
    header=package/README-release.txt
else
    archive=$out/Lanternwick-${version}-win64-TEST-BUILD-reference-host-only.zip
    # Building the library needs the cross compiler, not wine, which only runs the tests.
    LWK_WITH_MINGW=1 scripts/setup.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j"$jobs" --target lanternwick_mod
    cp build-windows/bin/Mods/Lanternwick/dlls/main.dll "$mod/dlls/main.dll"
    # Without its debug information, as a player's library would be.
    x86_64-w64-mingw32-strip --strip-debug "$mod/dlls/main.dll"
    header=package/README-test-build.txt
fi
# The archive's page says first what the archive is, then gives the players' page.
{
    sed -e "s/@VERSION@/$version/g" -e "s/@HOST_COMMIT@/${host_commit:0:7}/g" "$header"
    echo
    printf '%s\n' "------------------------------------------------------------------------------------------------------------"
    echo
    players_page
} | plain_text >"$mod/README.txt"
plain_text <CHANGELOG.md >"$mod/CHANGELOG.txt"
sed 's/$/\r/' package/settings.ini.default >"$mod/settings.ini.default"

rm -f "$archive"
(cd "$stage" && zip -q -r -X "../$(basename "$archive")" .)
echo "$archive"
