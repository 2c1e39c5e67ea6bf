#!/usr/bin/env bash
# Builds the Debian package in a configured build directory and checks its
# file list, its menu entry and its Depends line.
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: check-package.sh BUILD_DIRECTORY}" && pwd)"
app_id=io.github.sumtrail.Sumtrail

fail() {
    echo "check-package: $*" >&2
    exit 1
}

cd "$build"
rm -f sumtrail_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; fail "cpack -G DEB failed"; }
debs=(sumtrail_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single sumtrail_*.deb"
deb="${debs[0]}"

# Exactly these files, nothing more: no test programs, headers or static
# libraries. The recognition library is private to the programs.
expected=(
    ./usr/bin/sumtrail
    ./usr/bin/sumtrail-parse
    ./usr/lib/sumtrail/libsumtrail_ocr.so
    "./usr/share/applications/$app_id.desktop"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    ./usr/share/doc/sumtrail/copyright
)
for translation in "$source_dir"/translations/*.ts; do
    expected+=("./usr/share/sumtrail/translations/$(basename "${translation%.ts}").qm")
done
for module in "$source_dir"/modules/stores/*.json; do
    expected+=("./usr/share/sumtrail/modules/stores/$(basename "$module")")
done
actual="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)"
wanted="$(printf '%s\n' "${expected[@]}" | sort)"
[ "$actual" = "$wanted" ] || fail "unexpected file list in $deb:"$'\n'"$(diff <(echo "$wanted") <(echo "$actual") || true)"

# The menu entry starts an installed program and names the installed icon.
entry="$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/applications/$app_id.desktop")"
exec_program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' <<<"$entry")"
icon="$(sed -n 's/^Icon=//p' <<<"$entry")"
grep -qxF "./usr/bin/$exec_program" <<<"$actual" || fail "Exec=$exec_program is not an installed program"
[ "$icon" = "$app_id" ] || fail "Icon=$icon is not $app_id"
# The menu speaks Russian too.
for key in Name Comment; do
    grep -q "^$key\[ru\]=." <<<"$entry" || fail "the menu entry has no $key[ru]"
done

# The copyright file, in the machine-readable format.
copyright="$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/sumtrail/copyright)"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' <<<"$copyright" ||
    fail "the copyright file is not in the machine-readable format"

# The runtime packages, and no development package.
depends="$(dpkg-deb -f "$deb" Depends)"
names="$(tr ',|' '\n\n' <<<"$depends" | sed 's/([^)]*)//g; s/[[:space:]]//g' | grep -v '^$')"
for pattern in '^libqt5widgets5$' '^libtesseract5$' '^tesseract-ocr-rus$' '^tesseract-ocr-eng$' \
    '^libopencv-imgcodecs406$' '^libopencv-imgproc406$' '^libpcre2-32-0$' '^libc6$' '^libstdc\+\+6$'; do
    grep -qE "$pattern" <<<"$names" || fail "Depends lacks ${pattern}: $depends"
done
if grep -qE -- '-dev$' <<<"$names"; then
    fail "Depends names a development package: $depends"
fi
# The toolkit's dialogs speak Russian with Qt's own translations.
recommends="$(dpkg-deb -f "$deb" Recommends)"
grep -qw qttranslations5-l10n <<<"$recommends" || fail "Recommends lacks qttranslations5-l10n: $recommends"
# Store patterns run on PCRE2; Boost.Regex is only the tests' reference.
if grep -qE '^libboost-regex' <<<"$names"; then
    fail "Depends names Boost.Regex, which the programs must not link: $depends"
fi

echo "check-package: $deb is complete (Depends: $depends)"
