#!/usr/bin/env bash
# nativeMethod shows its text in a box captioned "titolo"; the box clicker
# reads the text back and closes the box.
#   native_method_test.sh WINE_RUN BOXCLICKER PROBE HEX
set -uo pipefail
wine=$1 clicker=$2 probe=$3 hex=$4
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$wine" "$clicker" --timeout-ms 20000 "titolo=OK" > "$out" &
clicker=$!
"$wine" "$probe" text "$hex"
probe_rc=$?
wait "$clicker"
clicker_rc=$?

# The clicker prints the box text's bytes as they are.
text=""
[ "$hex" = "-" ] || text=$(printf '%b' "$(sed 's/../\\x&/g' <<<"$hex")")
expected=$(printf 'caption: titolo\ntext: %s\nbutton: OK' "$text")
actual=$(tr -d '\r' < "$out")
fail=0
[ "$probe_rc" -eq 0 ] || { echo "FAIL: the probe ended with $probe_rc"; fail=1; }
[ "$clicker_rc" -eq 0 ] || { echo "FAIL: the box clicker ended with $clicker_rc"; fail=1; }
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the box clicker read:"; od -c <<<"$actual"
  echo "expected:"; od -c <<<"$expected"
  fail=1
fi
[ "$fail" -eq 0 ] && echo "ok: box with text $hex"
exit "$fail"
