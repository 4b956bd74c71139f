#!/usr/bin/env bash
# Checks a Linux shared library: it names no library but libc.so.6 as
# needed and exports exactly the given symbols.
#   check_elf.sh LIBRARY SYMBOL...
set -uo pipefail
lib=$1; shift
fail=0
while read -r needed; do
  case $needed in
    libc.so.6) ;;
    *) echo "FAIL: $lib needs $needed"; fail=1 ;;
  esac
done < <(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRV]$/ {print $3}' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: exports of $lib differ (< expected, > actual):"
  diff <(echo "$expected") <(echo "$actual")
  fail=1
fi
[ $fail -eq 0 ] && echo "ok: $lib needs only libc.so.6 and exports $# symbols"
exit $fail
