#!/usr/bin/env bash
# Checks the two archives that installer.exe carries:
#   check_payload.sh vm.zip setup.zip deliverable-dir
# The runtime archive is unpacked into the jre folder, so javaw.exe must be
# bin/javaw.exe; the setup archive is unpacked into the work directory and
# must hold setup.jar with its version, the Windows and Linux libraries that
# the build made and both rsync programs.
set -euo pipefail
runtime=$1 setup=$2 out=$3
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

# Member lists are read whole first: "grep -q" on a pipe would stop the
# lister early, and pipefail would count that as a failure.
runtime_members=$(unzip -Z1 "$runtime")
setup_members=$(unzip -Z1 "$setup")
check "runtime archive has bin/javaw.exe at its root" "grep -qx 'bin/javaw.exe' <<<\"\$runtime_members\""
check "runtime archive has no jre/ prefix" "! grep -q '^jre/' <<<\"\$runtime_members\""

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unzip -q "$runtime" bin/javaw.exe -d "$tmp/rt"
check "javaw.exe is a 32-bit Windows GUI program" "[[ \$(file -b '$tmp/rt/bin/javaw.exe') == *'PE32 executable (GUI) Intel 80386'* ]]"

for f in setup.jar tarnwick.dll rsync32 rsync64; do
  check "setup archive holds $f" "grep -qx '$f' <<<\"\$setup_members\""
done
# The libraries travel as the build shipped them: the same bytes as in $out.
unzip -q "$setup" -d "$tmp/shipped"
for f in tarnwick.dll _bitprobe64.dll libtarnwick.so libtarnwick64.so liblxb32.so liblxb64.so; do
  if [ -f "$out/$f" ]; then
    check "setup archive holds the built $f" "cmp -s '$out/$f' '$tmp/shipped/$f'"
  fi
done
unzip -q "$setup" rsync32 rsync64 setup.jar -d "$tmp/setup"
check "rsync32 is an i386 program" "[[ \$(file -b '$tmp/setup/rsync32') == 'ELF 32-bit'*'Intel 80386'* ]]"
check "rsync64 is an x86-64 program" "[[ \$(file -b '$tmp/setup/rsync64') == 'ELF 64-bit'*'x86-64'* ]]"
manifest=$(unzip -p "$tmp/setup/setup.jar" META-INF/MANIFEST.MF | tr -d '\r')
check "setup.jar names its version" "grep -q '^Versione-setup-hr: .' <<<\"\$manifest\""
jar_members=$(unzip -Z1 "$tmp/setup/setup.jar")
check "setup.jar holds the class installer" "grep -qx 'installer.class' <<<\"\$jar_members\""
exit $fail
