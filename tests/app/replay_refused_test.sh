#!/bin/sh
# Recordings that cannot be replayed: each is refused before anything is drawn, with status 2 and a
# message naming the file (and the line), wherever the game would have played.
set -u
program="$1"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
failures=0
header='cavedart flight 1
version 1.0.0
frame_ns 55555555
start 9c
input console
output console'

expect_refused() {  # name, arguments, expected message
  name="$1"; shift
  wanted="$1"; shift
  message="$(XDG_STATE_HOME="$folder/state" HOME="$folder" "$program" "$@" 2>&1 </dev/null)"
  status=$?
  if [ "$status" -ne 2 ] || [ "$message" != "$wanted" ]; then
    echo "FAIL $name: status $status, message: $message"
    echo "     wanted: $wanted"
    failures=$((failures + 1))
  fi
}

printf 'cavedart flight 2\n' > "$folder/newer"
printf '%s\nd a 9c\nf a4' "$header" > "$folder/cut"
printf '%s\nf b\nend 0\n' "$header" > "$folder/malformed"

expect_refused missing "cavedart: cannot read the recording $folder/none: No such file or directory" \
  --replay "$folder/none"
expect_refused folder "cavedart: cannot read the recording $folder: Is a directory" --replay "$folder"
expect_refused newer "cavedart: $folder/newer:1: a recording of format 2, newer than this program reads (1)" \
  --replay "$folder/newer"
expect_refused truncated "cavedart: $folder/cut:8: the recording stops inside this line: it was cut short" \
  --replay "$folder/cut"
expect_refused malformed "cavedart: $folder/malformed:7: the frame letter 'b' is defined by no 'd' line above" \
  --replay "$folder/malformed"
expect_refused noneKept \
  "cavedart: cannot read the recording $folder/state/cavedart/longest.flight: No such file or directory (no flight is kept until a game has been played)" \
  -l
expect_refused unwritable "cavedart: cannot record to $folder/none/flight: No such file or directory" \
  --terminal --record "$folder/none/flight"
[ -z "$(ls "$folder" | grep -v -e newer -e cut -e malformed)" ] ||
  { echo "FAIL something was left behind: $(ls "$folder")"; failures=$((failures + 1)); }
exit "$failures"
