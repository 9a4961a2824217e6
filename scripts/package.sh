#!/usr/bin/env bash
# Packs what a player unpacks into the host's mod folder, as one zip file in build-package/:
# Mods/Lanternwick/ with dlls/main.dll, enabled.txt and settings.ini (the mod's defaults, from package/).
#
#   scripts/package.sh --dll PATH   packs PATH, a main.dll built for the real host with Microsoft's toolchain
#   scripts/package.sh              builds the mingw-w64 library and packs it as what it is: a test build for
#                                   the project's reference host, which the game's host cannot load
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/package.sh [--dll PATH]" >&2
    exit 2
}

dll=""
while (($#)); do
    case "$1" in
    --dll)
        (($# >= 2)) || usage
        dll="$2"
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

version=$(sed -n 's/^project(Lanternwick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=build-package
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
    sed "s/@VERSION@/$version/" package/README-test-build.txt >"$stage/README.txt"
fi
: >"$stage/Mods/Lanternwick/enabled.txt"
cp package/settings.ini "$stage/Mods/Lanternwick/settings.ini"

rm -f "$archive"
(cd "$stage" && zip -q -r -X "../$(basename "$archive")" .)
echo "$archive"
