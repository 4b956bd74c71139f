#!/usr/bin/env bash
# A failed automation call shows its box; once the box clicker has closed
# it, the process has ended with exit code 0 and no shortcut was made.
#   shell_box_test.sh WINE_RUN BOXCLICKER PROBE CAPTION TEXT_REGEX MODE [LINK]
set -uo pipefail
wine=$1 clicker=$2 probe=$3 caption=$4 text_regex=$5
shift 5
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$wine" "$clicker" --timeout-ms 30000 "$caption=OK" > "$out" &
clicker_pid=$!
"$wine" "$probe" "$@"
probe_rc=$?
wait "$clicker_pid"
clicker_rc=$?

fail=0
[ "$probe_rc" -eq 0 ] || { echo "FAIL: the probe ended with $probe_rc"; fail=1; }
[ "$clicker_rc" -eq 0 ] || { echo "FAIL: the box clicker ended with $clicker_rc"; fail=1; }
mapfile -t lines < <(tr -d '\r' < "$out")
[ "${lines[0]:-}" = "caption: $caption" ] || { echo "FAIL: caption line '${lines[0]:-}'"; fail=1; }
[[ "${lines[1]:-}" =~ ^text:\ ${text_regex}$ ]] || { echo "FAIL: text line '${lines[1]:-}', expected $text_regex"; fail=1; }
[ "${lines[2]:-}" = "button: OK" ] || { echo "FAIL: button line '${lines[2]:-}'"; fail=1; }
[ "${#lines[@]}" -eq 3 ] || { echo "FAIL: ${#lines[@]} lines from the clicker"; fail=1; }
[ "$fail" -eq 0 ] && echo "ok: $* answered by its box"
exit "$fail"
