#!/usr/bin/env bash
# CI: builds the Debian package and checks it as a distribution would: its contents, lintian, the
# unpacked binary and the font it finds, the manual page, and the desktop entry and the metainfo it
# installs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/package.sh
shopt -s nullglob
packages=(build/package/cavedart_*.deb)
if ((${#packages[@]} != 1)); then
  echo "expected one package in build/package, found ${#packages[@]}" >&2
  exit 1
fi
package="${packages[0]}"

echo "== $package"
dpkg-deb --info "$package"
dpkg-deb --contents "$package"

echo "== compiled with Debian's flags as given"
if grep -E -- '-O(3|fast)\b' build/package/compile_commands.json; then
  echo "the package's objects are compiled with an optimisation level beyond Debian's" >&2
  exit 1
fi

echo "== lintian"
# Every tag but the informational ones fails, pedantic ones too
lintian --pedantic --display-info --fail-on error,warning,pedantic "$package"

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$package" "$unpacked"

echo "== the unpacked binary's --version"
version="$(dpkg-deb --field "$package" Version)"
"$unpacked/usr/games/cavedart" --version | tee "$unpacked/version.txt"
if [ "$(head -n 1 "$unpacked/version.txt")" != "cavedart $version" ]; then
  echo "--version does not name the package's version $version" >&2
  exit 1
fi

echo "== the window's font, where the program looks for it, and nothing the package needs for it"
test -f "$unpacked/usr/share/games/cavedart/alt-8x8.psf"
if dpkg-deb --field "$package" Depends Recommends | grep -q console-data; then
  echo "the package still asks for console-data" >&2
  exit 1
fi

echo "== the manual page: lint-clean, and readable in a C locale"
mandoc -T lint -W warning "$unpacked/usr/share/man/man6/cavedart.6.gz"
warnings="$(LC_ALL=C MANWIDTH=80 man -l "$unpacked/usr/share/man/man6/cavedart.6.gz" 2>&1 >/dev/null)"
if [ -n "$warnings" ]; then
  echo "man in a C locale says: $warnings" >&2
  exit 1
fi

echo "== desktop entry and metainfo"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
