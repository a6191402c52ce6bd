#!/usr/bin/env bash
# Builds the Debian package build/package/cavedart_<version>_<arch>.deb (installs what is missing). Two
# builds of one commit give the same bytes: the files' dates are SOURCE_DATE_EPOCH, by default the
# release's date in CHANGELOG.md, as Debian takes it from its own changelog.
set -euo pipefail
cd "$(dirname "$0")/.."
# CPack gives the folders it makes the umask's modes: the package's are Debian's whatever the caller's
umask 022
scripts/install-deps.sh play
scripts/install-deps.sh package
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  version="$(sed -n 's/^project(cavedart VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  released="$(sed -n "s/^## \[${version//./\\.}\] - \([0-9-]*\)$/\1/p" CHANGELOG.md)"
  if [ -z "$released" ]; then
    echo "$0: CHANGELOG.md has no entry \"## [$version] - YYYY-MM-DD\" for this version" >&2
    exit 1
  fi
  SOURCE_DATE_EPOCH="$(date -u -d "$released" +%s)"
  export SOURCE_DATE_EPOCH
fi
# Debian's own compiler and linker flags as they are (the preset's build type adds none), with every
# hardening feature
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset package \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset package
# One package in the folder, of the version just built
rm -f build/package/cavedart_*.deb
cpack --preset package
