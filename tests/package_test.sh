#!/usr/bin/env bash
# Packs a stand-in library with scripts/package.sh --dll, as a release is packed, and checks the archive a
# player gets: the files and their places, no settings.ini (an update must never overwrite the player's),
# the defaults as settings.ini.default, the players' page as README.txt; and that a file that is not an
# x86-64 DLL is refused.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "package_test: $*" >&2
    exit 1
}

# The smallest file the packer takes for a DLL: "MZ", the PE header's offset at 0x3C, "PE\0\0", the machine
# 0x8664 and, in the characteristics, the DLL bit 0x2000.
stand_in="$work/main.dll"
{
    printf 'MZ'
    head -c 58 /dev/zero
    printf '\x40\x00\x00\x00'
    printf 'PE\x00\x00\x64\x86'
    head -c 16 /dev/zero
    printf '\x22\x20'
} >"$stand_in"

archive=$("$root/scripts/package.sh" --dll "$stand_in" --out "$work/out")
[[ -f $archive ]] || fail "no archive at $archive"
[[ $(basename "$archive") =~ ^Lanternwick-[0-9.]+-win64\.zip$ ]] || fail "archive named $(basename "$archive")"

listing=$(cd "$work" && unzip -Z1 "$archive" | grep -v '/$' | sort)
expected=$(printf '%s\n' Mods/Lanternwick/dlls/main.dll Mods/Lanternwick/enabled.txt \
    Mods/Lanternwick/settings.ini.default README.txt | sort)
[[ $listing == "$expected" ]] || fail "the archive holds:
$listing"

mkdir "$work/unpacked"
unzip -q "$archive" -d "$work/unpacked"
cmp -s "$work/unpacked/Mods/Lanternwick/settings.ini.default" "$root/package/settings.ini.default" ||
    fail "settings.ini.default is not package/settings.ini.default"
readme="$work/unpacked/README.txt"
head -n 1 "$readme" | grep -q '^## For players' || fail "README.txt does not begin with the players' page"
grep -q "settings.ini.default" "$readme" || fail "README.txt does not tell to copy settings.ini.default"
grep -q "players' page" "$readme" && fail "README.txt holds a mark of the page"
grep -q '](' "$readme" && fail "README.txt holds a Markdown link, which a text file cannot follow"
[[ $(grep -c $'\r$' "$readme") == $(wc -l <"$readme") ]] || fail "README.txt is not in Windows line ends"

# A file that is not an x86-64 DLL is refused, and no archive is made of it.
printf 'not a dll' >"$work/text.dll"
if "$root/scripts/package.sh" --dll "$work/text.dll" --out "$work/refused" 2>"$work/err"; then
    fail "a text file was packed"
fi
grep -q "not a Windows x86-64 DLL" "$work/err" || fail "refusal says: $(cat "$work/err")"
echo "package_test: passed"
