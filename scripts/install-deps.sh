#!/usr/bin/env bash
# Installs the Debian packages that building ("play"), testing ("test") or the CI checks ("ci": the fuzz
# targets and the format check) need, when they are missing.
set -euo pipefail
case "${1:-test}" in
  play) packages=(cmake ninja-build pkg-config g++ libncurses-dev) ;;
  test) packages=(cmake ninja-build pkg-config g++ libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev
                  libvterm-dev) ;;
  ci) packages=(clang-format clang-16 libclang-rt-16-dev) ;;
  *) echo "usage: $0 [play|test|ci]" >&2; exit 2 ;;
esac
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
((${#missing[@]})) || exit 0
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: these packages are missing; install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
