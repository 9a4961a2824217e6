#!/usr/bin/env bash
# Builds the mod for Windows and packs what a player unpacks into the game's mod folder:
# Mods/Lanternwick/ with dlls/main.dll, enabled.txt and the commented settings.ini, as one zip file.
set -euo pipefail
cd "$(dirname "$0")/.."

LWK_WITH_WINDOWS=1 scripts/setup.sh
if ! command -v zip >/dev/null; then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends zip
fi

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)" --target lanternwick_mod

version=$(sed -n 's/^project(Lanternwick VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=build-windows/package
archive=build-windows/Lanternwick-${version}-win64.zip
rm -rf "$stage" "$archive"
mkdir -p "$stage/Mods/Lanternwick/dlls"
cp build-windows/bin/Mods/Lanternwick/dlls/main.dll "$stage/Mods/Lanternwick/dlls/main.dll"
# Players get the library without its debug information.
x86_64-w64-mingw32-strip --strip-debug "$stage/Mods/Lanternwick/dlls/main.dll"
: >"$stage/Mods/Lanternwick/enabled.txt"
cp docs/settings.ini.example "$stage/Mods/Lanternwick/settings.ini"
(cd "$stage" && zip -q -r -X "../$(basename "$archive")" Mods)
echo "$archive"
