#!/usr/bin/env bash
# Reads the PE directories of tarnwick.dll with objdump.
#   pe_test.sh exports|imports|headers DLL [OBJDUMP]
set -euo pipefail
check=$1 dll=$2 objdump=${3:-i686-w64-mingw32-objdump}
dump=$("$objdump" -p "$dll")

# Every native of the library, by its Java method name.
natives=(
  nativeMethod
  Leggiregistry LeggiregistryEx Scriviregistry
  GetUserName GetComputerName GetSystemDirectory GetWindowsDirectory IsLocked FindWindow GetFileVersion
  GetDiskFreeSpace Rename GetCurrentProcessID GetCurrentCommandLine GetProcessChild
  GetWindowVersion DecodeWindowsEdition
  Is64Bit
  StartService StopService StatusService ExistService SetPasswordService
  GetPolicyUtente SetPolicyUtente
  CreaShortcut GetSpecialFolders GetFolderStartMenu GetFolderDesktop InstallaFont
  TestaPassword
  GetUserInfo GetListAdministrators IsUserAMemberOfAdministrators
  ShaMemCreate ShaMemRead ShaMemWrite ShaMemGet ShaMemSet ShaMemFree
  CryptPwd DeCryptPwd
)
# The natives not built yet. Each area that lands takes its names out of
# this list; once it is empty, the library exports the whole table.
still_missing=(
)
# The stub class, function and variable, under the names g++ gives them.
stubs=(_ZN9CTarnwickC1Ev _ZN9CTarnwickC2Ev _ZN9CTarnwickaSERKS_ _Z10fnTarnwickv nTarnwick)

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
failures=0

case $check in
exports)
  declare -A is_native=()
  for n in "${natives[@]}"; do is_native[$n]=1; done
  for m in "${still_missing[@]}"; do
    [ -n "${is_native[$m]:-}" ] || fail "$m is listed as missing but is no native of the table"
  done
  expected=$( {
    printf '%s\n' "${natives[@]}" | grep -vxF -f <(printf '%s\n' "${still_missing[@]}" "") |
      sed 's/^/Java_quorvane_vx_utils_tarnwick_/'
    printf '%s\n' "${stubs[@]}"
  } | sort)
  actual=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
  [ -n "$actual" ] || fail "no exports found"
  if [ "$expected" != "$actual" ]; then
    fail "exports differ (< expected, > exported):"
    diff <(echo "$expected") <(echo "$actual") || true
  fi
  name=$(sed -n '/^The Export Tables/,/^Ordinal Base/p' <<<"$dump" | sed -n 's/^Name\s\+[0-9a-f]\+ //p')
  [ "$name" = "tarnwick.dll" ] || fail "the export directory names itself '$name'"
  ;;
imports)
  # DLL name and its entries as "by-name NAME" or "ordinal N", one per line.
  listing=$(awk '
    /^\tDLL Name: / { dll = tolower($3); next }
    dll != "" && /^$/ { dll = ""; next }
    dll != "" && /^\t[0-9a-f]+\t/ {
      if ($3 == "<none>") print dll, "ordinal", $2; else print dll, "by-name", $3
    }' <<<"$dump")
  dlls=$(awk '{print $1}' <<<"$listing" | sort -u | tr '\n' ' ')
  want="advapi32.dll gdi32.dll kernel32.dll msvcrt.dll netapi32.dll ole32.dll oleaut32.dll user32.dll version.dll "
  [ "$dlls" = "$want" ] || fail "imported libraries: $dlls; expected: $want"
  oleaut=$(awk '$1 == "oleaut32.dll" {print $2, $3}' <<<"$listing" | sort | tr '\n' ' ')
  [ "$oleaut" = "ordinal 2 ordinal 6 ordinal 8 ordinal 9 " ] || fail "oleaut32 imports: $oleaut"
  by_ordinal=$(awk '$1 != "oleaut32.dll" && $2 == "ordinal"' <<<"$listing")
  [ -z "$by_ordinal" ] || fail "imported by ordinal outside oleaut32: $by_ordinal"
  # No run-time library of the toolchain beside the DLL.
  if grep -qiE 'DLL Name: (libgcc|libstdc|libwinpthread)' <<<"$dump"; then fail "a MinGW run-time DLL is imported"; fi
  ;;
headers)
  grep -qE '^Magic\s+010b' <<<"$dump" || fail "not a PE32 image"
  grep -qE '^Subsystem\s+00000002' <<<"$dump" || fail "subsystem is not Windows GUI"
  grep -qE '^MajorSubsystemVersion\s+4$' <<<"$dump" || fail "major subsystem version is not 4"
  grep -qE '^MinorSubsystemVersion\s+0$' <<<"$dump" || fail "minor subsystem version is not 0"
  flags=$(sed -n 's/^Characteristics 0x\([0-9a-f]*\)/\1/p' <<<"$dump")
  (( (16#$flags & 0x2000) != 0 )) || fail "the image is not marked as a DLL (characteristics 0x$flags)"
  ;;
*)
  echo "unknown check $check"; exit 2 ;;
esac
[ "$failures" -eq 0 ] || exit 1
echo "ok: $check"
