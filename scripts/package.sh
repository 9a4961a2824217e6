#!/usr/bin/env bash
# Packs what a player unpacks into the host's mod folder, as one zip file in build-package/:
# Mods/Lanternwick/ with dlls/main.dll, enabled.txt and settings.ini.default (the mod's defaults, from
# package/), and README.txt, the players' page. The archive holds no settings.ini: unpacking an update never
# overwrites the player's own; the install steps copy settings.ini.default to settings.ini once.
#
#   scripts/package.sh --dll PATH   packs PATH, a main.dll built for the real host with Microsoft's toolchain
#   scripts/package.sh              builds the mingw-w64 library and packs it as what it is: a test build for
#                                   the project's reference host, which the game's host cannot load
#   --out DIR                       writes the archive into DIR instead of build-package/
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/package.sh [--dll PATH] [--out DIR]" >&2
    exit 2
}

dll=""
out=build-package
while (($#)); do
    case "$1" in
    --dll)
        (($# >= 2)) || usage
        dll="$2"
        shift 2
        ;;
    --out)
        (($# >= 2)) || usage
        out="$2"
        shift 2
        ;;
    -h | --help) usage ;;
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

version=$(sed -n 's/^project(Lanternwick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$out/stage
rm -rf "$stage"
mkdir -p "$stage/Mods/Lanternwick/dlls"

if [[ -n $dll ]]; then
    archive=$out/Lanternwick-${version}-win64.zip
    cp "$dll" "$stage/Mods/Lanternwick/dlls/main.dll"
else
    archive=$out/Lanternwick-${version}-win64-TEST-BUILD-reference-host-only.zip
    LWK_WITH_WINDOWS=1 scripts/setup.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j"$(nproc)" --target lanternwick_mod
    cp build-windows/bin/Mods/Lanternwick/dlls/main.dll "$stage/Mods/Lanternwick/dlls/main.dll"
    # Without its debug information, as a player's library would be.
    x86_64-w64-mingw32-strip --strip-debug "$stage/Mods/Lanternwick/dlls/main.dll"
fi
# The players' page, in Windows line ends for Notepad; a test build's says first what it is.
{
    if [[ -z $dll ]]; then
        sed "s/@VERSION@/$version/" package/README-test-build.txt
        echo
    fi
    players_page
} | sed 's/$/\r/' >"$stage/README.txt"
: >"$stage/Mods/Lanternwick/enabled.txt"
cp package/settings.ini.default "$stage/Mods/Lanternwick/settings.ini.default"

rm -f "$archive"
(cd "$stage" && zip -q -r -X "../$(basename "$archive")" .)
echo "$archive"
