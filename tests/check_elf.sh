#!/usr/bin/env bash
# Checks a Linux shared library: it names no library but libc.so.6 as
# needed, needs no glibc symbol version above GLIBC_2.17 (the oldest glibc
# it must load with) and exports exactly the given symbols.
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
# Every version the library asks of glibc, with the symbols that ask it.
while read -r version symbols; do
  echo "FAIL: $lib needs $version (newer than GLIBC_2.17) for: $symbols"
  fail=1
done < <(objdump -T "$lib" | awk '
  match($0, /\(?GLIBC_[0-9.]+\)?/) {
    v = substr($0, RSTART, RLENGTH); gsub(/[()]/, "", v)
    split(substr(v, 7), n, ".")
    if (n[1] > 2 || (n[1] == 2 && n[2] > 17)) newer[v] = newer[v] " " $NF
  }
  END { for (v in newer) print v newer[v] }' | sort)
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TDBRV]$/ {print $3}' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$actual" != "$expected" ]; then
  echo "FAIL: exports of $lib differ (< expected, > actual):"
  diff <(echo "$expected") <(echo "$actual")
  fail=1
fi
[ $fail -eq 0 ] && echo "ok: $lib needs only libc.so.6 up to GLIBC_2.17 and exports $# symbols"
exit $fail
