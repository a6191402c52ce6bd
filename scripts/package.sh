#!/usr/bin/env bash
# Builds the Debian package build/package/cavedart_<version>_<arch>.deb (installs what is missing).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
scripts/install-deps.sh package
# Debian's own compiler and linker flags, with every hardening feature
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset package \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset package
# One package in the folder, of the version just built
rm -f build/package/cavedart_*.deb
cpack --preset package
