#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. Safe to run again.
set -euo pipefail
if [[ ${1:-} == -h || ${1:-} == --help ]]; then
    echo "usage: scripts/setup.sh   (LWK_WITH_FUZZ=1, LWK_WITH_MINGW=1 or LWK_WITH_WINDOWS=1 add packages)"
    exit 0
fi

# librsvg2-bin: rsvg-convert, with which a test renders the runner's scene map.
packages=(cmake make g++ libfmt-dev nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
    librsvg2-bin)
if [[ "${LWK_WITH_FUZZ:-0}" == 1 ]]; then
    packages+=(clang libclang-rt-dev)
fi
# LWK_WITH_MINGW: the cross compiler alone, to build the Windows library; LWK_WITH_WINDOWS: also wine, to
# run the Windows tests.
if [[ "${LWK_WITH_MINGW:-0}" == 1 || "${LWK_WITH_WINDOWS:-0}" == 1 ]]; then
    packages+=(g++-mingw-w64-x86-64-posix)
fi
if [[ "${LWK_WITH_WINDOWS:-0}" == 1 ]]; then
    packages+=(wine64 wine)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
