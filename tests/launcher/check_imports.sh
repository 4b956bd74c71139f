#!/usr/bin/env bash
# installer.exe imports only DLLs that Windows always takes from its system
# folder; everything else is loaded by full path at run time.
set -uo pipefail
objdump=$1 exe=$2
allowed="advapi32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll"
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
[ -n "$imports" ] || { echo "FAIL: no import table read from $exe"; exit 1; }
fail=0
for dll in $imports; do
  case " $allowed " in
    *" $dll "*) ;;
    *) echo "FAIL: $exe imports $dll"; fail=1 ;;
  esac
done
for name in netapi32 comctl32 version shell32 shfolder ole32; do
  if "$objdump" -p "$exe" | grep -qi "DLL Name: $name"; then echo "FAIL: static import of $name"; fail=1; fi
done
[ $fail -eq 0 ] && echo "ok: imports are $(echo $imports)"
exit $fail
