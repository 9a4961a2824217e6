#!/usr/bin/env bash
# Packs a stand-in library with scripts/package.sh --dll, as a release is packed, and checks the archive a
# player gets: the files and their places, no settings.ini (an update must never overwrite the player's)
# and no enabled.txt (nor switch on a mod the player switched off), the defaults as settings.ini.default,
# the players' page as a plain-text README.txt that says it is a release, and the changelog, all in Windows
# line ends; that the paths given are taken from where the script runs and nothing is left beside the
# archive; that --help answers 0; and that a file that is not an x86-64 DLL is refused.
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

"$root/scripts/package.sh" --help >"$work/help" || fail "--help exits $?"
grep -q '^usage: scripts/package.sh' "$work/help" || fail "--help says: $(cat "$work/help")"

# Relative paths, from another folder than the repository's.
mkdir "$work/elsewhere"
archive=$(cd "$work/elsewhere" && "$root/scripts/package.sh" --dll ../main.dll --out out)
[[ $archive == "$work/elsewhere/out/"* ]] || fail "the archive went to $archive, not into ./out"
[[ $(ls -A "$work/elsewhere/out") == "$(basename "$archive")" ]] ||
    fail "left beside the archive: $(ls -A "$work/elsewhere/out")"
[[ -f $archive ]] || fail "no archive at $archive"
[[ $(basename "$archive") =~ ^Lanternwick-[0-9.]+-win64\.zip$ ]] || fail "archive named $(basename "$archive")"

listing=$(cd "$work" && unzip -Z1 "$archive" | grep -v '/$' | sort)
expected=$(printf '%s\n' Mods/Lanternwick/dlls/main.dll Mods/Lanternwick/settings.ini.default \
    Mods/Lanternwick/README.txt Mods/Lanternwick/CHANGELOG.txt | sort)
[[ $listing == "$expected" ]] || fail "the archive holds:
$listing"

mkdir "$work/unpacked"
unzip -q "$archive" -d "$work/unpacked"
mod="$work/unpacked/Mods/Lanternwick"
# Every text in Windows line ends, for Notepad.
for text in README.txt CHANGELOG.txt settings.ini.default; do
    [[ $(grep -c $'\r$' "$mod/$text") == $(wc -l <"$mod/$text") ]] || fail "$text is not in Windows line ends"
done
cmp -s <(tr -d '\r' <"$mod/settings.ini.default") "$root/package/settings.ini.default" ||
    fail "settings.ini.default is not package/settings.ini.default"
readme="$mod/README.txt"
head -n 1 "$readme" | grep -q '^Lanternwick [0-9.]* -- RELEASE FOR THE GAME' ||
    fail "README.txt does not begin by saying it is a release: $(head -n 1 "$readme")"
grep -q 'built from commit d7e7826;' "$readme" || fail "README.txt does not name the host build"
grep -q '^For players' "$readme" || fail "README.txt does not hold the players' page"
grep -q "There is no release" "$readme" && fail "README.txt of a release says there is no release"
grep -q "settings.ini.default" "$readme" || fail "README.txt does not tell to copy settings.ini.default"
grep -q -e "players' page" -e "web page only" -e '<!--' "$readme" && fail "README.txt holds a mark of the page"
grep -q -e '](' -e '^#' -e '\*\*' -e '`' "$readme" "$mod/CHANGELOG.txt" &&
    fail "README.txt or CHANGELOG.txt holds Markdown marks: $(grep -n -e '](' -e '^#' -e '\*\*' -e '`' "$readme" "$mod/CHANGELOG.txt" | head -n 3)"
head -n 1 "$mod/CHANGELOG.txt" | grep -q '^Changelog' || fail "CHANGELOG.txt does not begin as CHANGELOG.md"

# A file that is not an x86-64 DLL is refused, and no archive is made of it.
printf 'not a dll' >"$work/text.dll"
if "$root/scripts/package.sh" --dll "$work/text.dll" --out "$work/refused" 2>"$work/err"; then
    fail "a text file was packed"
fi
grep -q "not a Windows x86-64 DLL" "$work/err" || fail "refusal says: $(cat "$work/err")"
echo "package_test: passed"
