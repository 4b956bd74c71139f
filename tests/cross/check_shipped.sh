#!/usr/bin/env bash
# Checks that the deliverables ship as release files: no debug information,
# no symbol table (the Windows files' exports and the Linux libraries'
# dynamic symbols stay). The payload check compares the setup archive's
# copies with these files.
#   check_shipped.sh DELIVERABLE_DIR
set -uo pipefail
out=$1
fail=0
files=(installer.exe tarnwick.dll _bitprobe64.dll libtarnwick.so libtarnwick64.so liblxb32.so liblxb64.so)
for f in "${files[@]}"; do
  path="$out/$f"
  if [ ! -f "$path" ]; then echo "FAIL: $f is missing"; fail=1; continue; fi
  case $f in
  *.so)
    sections=$(readelf -SW "$path")
    if grep -qE '\] \.(debug_[a-z_]+|symtab|strtab) ' <<<"$sections"; then
      echo "FAIL: $f has $(grep -oE '\] \.(debug_[a-z_]+|symtab|strtab) ' <<<"$sections" | tr -d '] ' | tr '\n' ' ')"
      fail=1
    fi
    readelf -d "$path" | grep -q '(SONAME)\|(NEEDED)' || { echo "FAIL: $f lost its dynamic section"; fail=1; }
    ;;
  *)
    dump=$(i686-w64-mingw32-objdump -f -h "$path")
    if grep -qE ' \.debug_' <<<"$dump"; then echo "FAIL: $f has debug sections"; fail=1; fi
    if grep -qE 'HAS_(SYMS|DEBUG)' <<<"$dump"; then echo "FAIL: $f has a symbol table or debug information"; fail=1; fi
    ;;
  esac
done
[ $fail -eq 0 ] && echo "ok: ${#files[@]} deliverables without debug information or symbol tables"
exit $fail
