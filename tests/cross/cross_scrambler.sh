#!/usr/bin/env bash
# Each build scrambles a set of texts; each other build must read them back.
set -euo pipefail
host_tool=$1 host_lib=$2 i386_tool=$3 i386_lib=$4 win_tool=$5 win_lib=$6 wine=$7

# Texts as hex: empty, ASCII of several lengths up to 32 bytes, "è", "€uro",
# every byte value above 0x7F that modified UTF-8 can carry in two bytes.
texts=(- 61 70617373776f7264 c3a8 e282ac75726f
       3132333435363738393031323334353637383930313233343536373839303132
       c3a8c3a9c3acc3b2c3b9c3a0c2a3c2a7c2b0c3a7 7e21402324255e262a28295f2b7b7d7c3a22)
# Texts longer than 33 bytes, each with what every build reads back: the
# whole characters within the first 33 bytes ("è"x17, "a" and "中"x11).
long_texts=("$(printf 'c3a8%.0s' {1..17})=$(printf 'c3a8%.0s' {1..16})"
            "61$(printf 'e4b8ad%.0s' {1..11})=61$(printf 'e4b8ad%.0s' {1..10})")
expected=("${texts[@]}")
for pair in "${long_texts[@]}"; do
  texts+=("${pair%%=*}")
  expected+=("${pair#*=}")
done

run() {  # builder crypt|decrypt args...
  local who=$1; shift
  case $who in
    host) "$host_tool" "$host_lib" "$@" ;;
    i386) "$i386_tool" "$i386_lib" "$@" ;;
    win) "$wine" "$win_tool" "$(winepath -w "$win_lib" 2>/dev/null)" "$@" | tr -d '\r' ;;
  esac
}

failures=0
for maker in host i386 win; do
  mapfile -t forms < <(run "$maker" crypt "${texts[@]}")
  if [ "${#forms[@]}" -ne "${#texts[@]}" ]; then
    echo "FAIL: $maker made ${#forms[@]} forms for ${#texts[@]} texts"; exit 1
  fi
  for f in "${forms[@]}"; do
    [[ $f =~ ^[0-9A-F]{128}$ ]] || { echo "FAIL: $maker made a malformed form: $f"; failures=$((failures + 1)); }
  done
  for reader in host i386 win; do
    [ "$reader" = "$maker" ] && continue
    mapfile -t back < <(run "$reader" decrypt "${forms[@]}")
    for i in "${!texts[@]}"; do
      if [ "${back[$i]:-missing}" != "${expected[$i]}" ]; then
        echo "FAIL: text ${texts[$i]} made by $maker reads as ${back[$i]:-missing} on $reader"
        failures=$((failures + 1))
      fi
    done
    echo "ok: $reader reads the ${#texts[@]} forms made by $maker"
  done
done
[ "$failures" -eq 0 ]
