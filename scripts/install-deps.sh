#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing sumtrail need.
# Safe to run again: it installs only what is missing and generates the Russian
# locale only when it is absent.
set -euo pipefail

packages=(
    # build
    cmake g++ make pkg-config
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools qttranslations5-l10n
    libtesseract-dev tesseract-ocr tesseract-ocr-rus tesseract-ocr-eng
    libopencv-core-dev libopencv-imgcodecs-dev libopencv-imgproc-dev libzbar-dev
    nlohmann-json3-dev libpcre2-dev
    # tests, benchmarks, fuzzing, packaging (Boost.Regex is the old pattern
    # engine that the differential test and fuzz target compare with)
    libgtest-dev libgmock-dev libbenchmark-dev libqrencode-dev libboost-regex-dev
    clang libclang-rt-14-dev
    fonts-dejavu-core locales python3 dpkg-dev file xvfb xdotool
    # receipt photos in the tests: monospace fonts with a plain zero (Noto Mono,
    # FreeMono), a dotted one (DejaVu Sans Mono, Liberation Mono) and a slashed
    # one (Anonymous Pro)
    fonts-noto-mono fonts-freefont-ttf fonts-liberation fonts-anonymous-pro
)

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

needs_root() {
    if [ "${#sudo[@]}" -gt 0 ] && ! command -v sudo >/dev/null 2>&1; then
        echo "Installing packages needs root: run this as root, or install sudo first." >&2
        exit 1
    fi
}

if [ "${#missing[@]}" -gt 0 ]; then
    needs_root
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Receipts are read and numbers written under the user's locale; the tests need
# the Russian one, whose decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    echo "Generating the ru_RU.UTF-8 locale"
    needs_root
    if [ -f /etc/locale.gen ] && grep -q '^# *ru_RU.UTF-8 UTF-8' /etc/locale.gen; then
        "${sudo[@]}" sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'ru_RU.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${sudo[@]}" locale-gen
fi
