#!/usr/bin/env bash
# Baseline of installer.exe under Wine with a runtime archive the size of a
# real 32-bit Java runtime: the time from the launcher's start to the start of
# the (stand-in) javaw.exe and the share of each step.
#   bench/launcher/run.sh [build-dir]
# The runtime archive is made once from this machine's i386 OpenJDK tree
# (without its module image) and the classes of java.base, with the
# stand-in as bin/javaw.exe, and kept in <build-dir>/bench.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-installer}"
jdk_i386="${JDK_I386_HOME:-/usr/lib/jvm/java-17-openjdk-i386}"
jdk_amd64="${JDK_AMD64_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}"
installer="$build/out/installer.exe"
swap="$build/win32/launcher/payload/payload_swap.exe"
standin="$build/win32/launcher/payload/demo-runtime/bin/javaw.exe"
for f in "$installer" "$swap" "$standin"; do
  [ -f "$f" ] || { echo "missing $f: run scripts/build.sh first" >&2; exit 1; }
done

work="$build/bench"
mkdir -p "$work"
runtime="$work/vm-large.zip"
if [ ! -f "$runtime" ] || [ "$standin" -nt "$runtime" ]; then
  echo "making the runtime archive from $jdk_i386 ..."
  rm -rf "$work/runtime"
  mkdir -p "$work/runtime"
  (cd "$jdk_i386" && find -L . -type f ! -path ./lib/modules -print0) |
    (cd "$jdk_i386" && xargs -0 cp -L --parents -t "$work/runtime")
  "$jdk_amd64/bin/jimage" extract --dir "$work/runtime/lib/classes" --include 'glob:/java.base/**' "$jdk_i386/lib/modules"
  mkdir -p "$work/runtime/bin"
  cp "$standin" "$work/runtime/bin/javaw.exe"
  rm -f "$runtime"
  (cd "$work/runtime" && zip -q -r -X "$runtime" .)
fi
files=$(unzip -Z1 "$runtime" | wc -l)
size=$(du -m "$runtime" | cut -f1)
unpacked=$(du -sm "$work/runtime" 2>/dev/null | cut -f1 || echo "?")

"$root/scripts/wineprefix.sh"
exe="$work/installer-large.exe"
"$root/scripts/wine-run.sh" "$swap" "$installer" "$exe" "130=$runtime"

log_unix="$WINEPREFIX/drive_c/windows/installer.log"
record="$work/standin-record.txt"
rm -f "$record"
echo "runtime archive: $size MB, $files entries, $unpacked MB unpacked"
STANDIN_RECORD_FILE="$("$root/scripts/wine-run.sh" winepath -w "$record" 2>/dev/null | tr -d '\r')" \
  python3 "$here/timeline.py" "$log_unix" "$record" -- "$root/scripts/wine-run.sh" "$exe"
