#!/usr/bin/env bash
# Runs one case of the extraction test program beside the box clicker and
# checks what the clicker answered.
#   run_with_clicker.sh WINE_RUN CLICKER PROGRAM GTEST_FILTER BUTTON
# The clicker waits for two "Richiesta interruzione" boxes: exactly one
# must come (the clicker then times out on the second).
set -uo pipefail
wine=$1 clicker=$2 program=$3 filter=$4 button=$5
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$wine" "$clicker" --timeout-ms 8000 "Richiesta interruzione=$button" "Richiesta interruzione=$button" > "$out" &
clicker_pid=$!
"$wine" "$program" --gtest_filter="$filter"
rc=$?
wait "$clicker_pid"
clicker_rc=$?
answers=$(tr -d '\r' < "$out" | grep -v '^timeout:')
expected=$(printf 'caption: Richiesta interruzione\ntext: Vuoi smettere ?\nbutton: %s' "$button")
status=0
[ "$rc" -eq 0 ] || { echo "FAIL: the test program ended with $rc"; status=1; }
[ "$clicker_rc" -eq 1 ] || { echo "FAIL: the clicker ended with $clicker_rc (1 = one box, then a timeout)"; status=1; }
[ "$answers" = "$expected" ] || { printf 'FAIL: the clicker answered:\n%s\n' "$answers"; status=1; }
[ $status -eq 0 ] && echo "ok: one question, answered $button"
exit $status
