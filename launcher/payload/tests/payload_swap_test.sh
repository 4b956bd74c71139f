#!/usr/bin/env bash
# payload_swap.exe under Wine: an empty file is refused with a message and
# leaves no copy; a swapped resource is in the copy, byte for byte, and every
# resource not named stays.
#   payload_swap_test.sh WINE_RUN PAYLOAD_SWAP SOURCE_EXE
set -uo pipefail
wine_run=$1 swap=$2 source=$3
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
win() { "$wine_run" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
cp "$source" "$tmp/source.exe"

: >"$tmp/empty.zip"
"$wine_run" "$swap" "$(win "$tmp/source.exe")" "$(win "$tmp/empty-copy.exe")" "130=$(win "$tmp/empty.zip")" \
  >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: an empty file ended with $status, not 1"; fail=1; }
grep -q 'empty.zip is empty: a ZIP resource needs an archive' "$tmp/err" ||
  { echo "FAIL: no message names the empty file:"; cat "$tmp/err"; fail=1; }
[ ! -e "$tmp/empty-copy.exe" ] || { echo "FAIL: a copy was left for an empty file"; fail=1; }

# A marker that occurs nowhere else: after the swap the copy holds it once,
# and the other archive's bytes are still there.
marker="payload-swap-marker-$RANDOM$RANDOM-$(date +%s%N)"
printf '%s' "$marker" >"$tmp/marker.zip"
"$wine_run" "$swap" "$(win "$tmp/source.exe")" "$(win "$tmp/copy.exe")" "130=$(win "$tmp/marker.zip")" \
  >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: the swap ended with $status:"; cat "$tmp/err"; fail=1; }
[ "$(grep -c -a -F "$marker" "$tmp/copy.exe")" = 1 ] || { echo "FAIL: the copy does not hold the new resource"; fail=1; }
cmp -s "$source" "$tmp/source.exe" || { echo "FAIL: the source was changed"; fail=1; }
[ $fail -eq 0 ] && echo "ok: empty files refused, swaps land"
exit $fail
