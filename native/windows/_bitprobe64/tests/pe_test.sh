#!/usr/bin/env bash
# Reads the export and import directories of _bitprobe64.dll with objdump.
#   pe_test.sh exports|imports DLL [OBJDUMP]
set -euo pipefail
check=$1 dll=$2 objdump=${3:-i686-w64-mingw32-objdump}
dump=$("$objdump" -p "$dll")
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
failures=0

case $check in
exports)
  # The probe undecorated; the class's assignment operator and the variable
  # under the names g++ gives them.
  expected=$(printf '%s\n' Is64Bit _ZN10C_bitprobeaSERKS_ n_bitprobe | sort)
  actual=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
  if [ "$expected" != "$actual" ]; then
    fail "exports differ (< expected, > exported):"
    diff <(echo "$expected") <(echo "$actual") || true
  fi
  name=$(sed -n '/^The Export Tables/,/^Ordinal Base/p' <<<"$dump" | sed -n 's/^Name\s\+[0-9a-f]\+ //p')
  [ "$name" = "_bitprobe64.dll" ] || fail "the export directory names itself '$name'"
  ;;
imports)
  dlls=$(sed -n 's/^\tDLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
  [ "$dlls" = "kernel32.dll " ] || fail "imported libraries: $dlls; expected: kernel32.dll"
  grep -qE '^\s+[0-9a-f]+\s+[0-9]+\s+GetSystemWow64DirectoryA$' <<<"$dump" ||
    fail "GetSystemWow64DirectoryA is not imported by name"
  # No resources, so no version block either.
  if grep -qE '^Entry 2 [0-9a-f]+ [0-9a-f]*[1-9a-f]' <<<"$dump"; then fail "the library has a resource directory"; fi
  ;;
*)
  echo "unknown check $check"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "ok: $check"
