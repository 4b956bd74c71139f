#!/usr/bin/env bash
# The box clicker reads a box's text and presses the button it is told.
set -uo pipefail
wine=$1 clicker=$2 showbox=$3
fail=0
check() {  # caption text style button expected-exit
  local out
  out=$("$wine" "$clicker" --timeout-ms 15000 "$1=$4" | tr -d '\r') &
  "$wine" "$showbox" "$1" "$2" "$3"
  local rc=$?
  wait
  if [ "$rc" -ne "$5" ]; then echo "FAIL: '$1' closed with $rc, expected $5"; fail=1; fi
}
# The clicker's own output is checked on one box with a two-line text.
out_file=$(mktemp)
"$wine" "$clicker" --timeout-ms 15000 "Domanda=NO" > "$out_file" &
"$wine" "$showbox" "Domanda" $'riga uno\r\nriga due' 4  # MB_YESNO
rc=$?
wait
expected=$'caption: Domanda\ntext: riga uno\\nriga due\nbutton: NO'
if [ "$rc" -ne 7 ] || [ "$(tr -d '\r' < "$out_file")" != "$expected" ]; then
  echo "FAIL: MB_YESNO answered NO gave $rc and:"; cat "$out_file"; fail=1
fi
rm -f "$out_file"
check "Errore" "testo" 0 OK 1
check "Fine" "" 0 OK 1
check "Richiesta interruzione" "Vuoi davvero interrompere?" 4 YES 6
# A box that never comes is a timeout.
"$wine" "$clicker" --timeout-ms 500 "Assente=OK" > /dev/null
[ $? -eq 1 ] || { echo "FAIL: a missing box is not a timeout"; fail=1; }
[ $fail -eq 0 ] && echo "ok: box clicker"
exit $fail
