#!/usr/bin/env bash
# Installs the Debian packages a group needs, when they are missing: "play" to build the game, "test" to
# build and run the tests, "native" for all but the web page's tests, "ci" for the fuzz targets and the
# format checks (with the scripts' linter and formatter from npm, as package-lock.json pins them),
# "package" to make and check the Debian package (beside what "play" needs), "web" to build the web page.
set -euo pipefail
# The tests read console-data's other fonts; the game brings its own
native=(cmake ninja-build pkg-config g++ libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
        zlib1g-dev console-data libpng-dev libsdl2-dev libx11-dev xvfb xdotool imagemagick x11-xserver-utils xterm
        libxdamage-dev)
case "${1:-test}" in
  play) packages=(cmake ninja-build pkg-config g++ libncurses-dev zlib1g-dev libpng-dev libsdl2-dev) ;;
  native) packages=("${native[@]}") ;;
  test) packages=("${native[@]}" emscripten brotli chromium node-ws) ;;
  ci) packages=(clang-format clang-16 libclang-rt-16-dev nodejs) ;;
  package) packages=(dpkg-dev lintian desktop-file-utils appstream mandoc) ;;
  # The web page: Emscripten, brotli for its compressed files, Python's static server and zip writer, and
  # what the native build of the icon tool that draws the page's icons needs
  web) packages=(cmake ninja-build emscripten brotli python3 pkg-config g++ libncurses-dev zlib1g-dev libpng-dev
                 libsdl2-dev) ;;
  *) echo "usage: $0 [play|test|native|ci|package|web]" >&2; exit 2 ;;
esac
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# Debian's nodejs comes without npm, which a nodejs of another source may hold
if [ "${1:-test}" = ci ] && ! command -v npm >/dev/null; then missing+=(npm); fi
npm_tools() {
  if [ "${1:-test}" = ci ]; then (cd "$(dirname "$0")/.." && npm ci --no-audit --no-fund --loglevel=error); fi
}
if ((${#missing[@]} == 0)); then
  npm_tools "$@"
  exit 0
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: these packages are missing; install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi

# Another apt (an automatic upgrade, another build) may hold its locks: wait for them, within a limit.
# apt waits for dpkg's lock itself; its lists' lock it does not, so a failure on a lock is tried again.
lock_seconds=600
deadline=$((SECONDS + lock_seconds))
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
apt_get() {
  local said=""
  until DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout="$((deadline - SECONDS))" "$@" 2>"$errors"; do
    if ! grep -q 'Could not get lock' "$errors" || ((SECONDS >= deadline)); then
      cat "$errors" >&2
      return 1
    fi
    [ -n "$said" ] || echo "$0: another apt holds its lock; waiting for it (up to ${lock_seconds}s)" >&2
    said=yes
    sleep 2
  done
  cat "$errors" >&2
}
apt_get update -qq
apt_get install -y -qq "${missing[@]}"
npm_tools "$@"
