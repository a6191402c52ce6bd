#!/bin/sh
# Files --record cannot write to: each is refused before the game starts, with status 2 and a message
# naming the file and why, and whatever the path names is left as it was.
set -u
program="$1"
folder="$(mktemp -d)"
cleanup() {
  if [ -d "$folder/readonly" ] && mountpoint -q "$folder/readonly"; then umount "$folder/readonly"; fi
  chmod -R u+w "$folder"
  rm -rf "$folder"
}
trap cleanup EXIT
failures=0

expect_refused() {  # name, path, expected reason
  name="$1"; path="$2"; reason="$3"
  message="$(XDG_STATE_HOME="$folder/state" HOME="$folder" "$program" --terminal --record "$path" 2>&1 </dev/null)"
  status=$?
  wanted="cavedart: cannot record to $path: $reason"
  if [ "$status" -ne 2 ] || [ "$message" != "$wanted" ]; then
    echo "FAIL $name: status $status, message: $message"
    echo "     wanted: $wanted"
    failures=$((failures + 1))
  fi
}

expect_kind() {  # name, path, test(1)'s letter for what it must still be
  if ! test "-$3" "$2" || test -f "$2"; then
    echo "FAIL $1: $2 was replaced"
    failures=$((failures + 1))
  fi
}

mkfifo "$folder/fifo"
ln -s fifo "$folder/link-to-fifo"
mkdir "$folder/folder"
expect_refused missingFolder "$folder/none/flight" "No such file or directory"
expect_refused fifo "$folder/fifo" "it is a FIFO, not a regular file"
expect_kind fifo "$folder/fifo" p
expect_refused linkToFifo "$folder/link-to-fifo" "it is a FIFO, not a regular file"
expect_kind linkToFifo "$folder/link-to-fifo" h
expect_refused folder "$folder/folder" "it is a folder, not a regular file"
if [ "$(id -u)" -eq 0 ]; then
  # The numbers of /dev/full, made here, as the test may not touch the real one
  mknod "$folder/device" c 1 7
  expect_refused device "$folder/device" "it is a character device, not a regular file"
  expect_kind device "$folder/device" c
  mkdir "$folder/readonly"
  if mount -t tmpfs -o ro,size=16k tmpfs "$folder/readonly" 2>/dev/null; then
    expect_refused readOnlyMount "$folder/readonly/flight" "Read-only file system"
  else
    echo "SKIP readOnlyMount: no tmpfs could be mounted here"
  fi
else
  echo "SKIP device: only root makes device nodes"
  mkdir "$folder/unwritable"
  chmod a-w "$folder/unwritable"
  expect_refused unwritableFolder "$folder/unwritable/flight" "Permission denied"
fi
[ -z "$(ls "$folder" | grep -v -e fifo -e folder -e device -e readonly -e unwritable)" ] ||
  { echo "FAIL something was left behind: $(ls "$folder")"; failures=$((failures + 1)); }
exit "$failures"
