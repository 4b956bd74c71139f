#!/usr/bin/env bash
# Builds every deliverable, then runs installer.exe with the build's payload
# under Wine, headless, and shows what the run logged and what the stand-in
# javaw.exe was started with. Arguments go to installer.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/build.sh
echo
echo "Deliverables in build/out:"
for f in build/out/*; do
  [ -f "$f" ] && printf '  %-20s %s\n' "${f##*/}" "$(file -b "$f")"
done

export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-installer}"
log="$WINEPREFIX/drive_c/windows/installer.log"
record="$root/build/run/standin-record.txt"
mkdir -p "$root/build/run"
rm -f "$record"
offset=0
[ -f "$log" ] && offset=$(stat -c %s "$log")
echo
echo "Running installer.exe $*"
STANDIN_RECORD_FILE="$(scripts/wine-run.sh winepath -w "$record" 2>/dev/null | tr -d '\r')" \
  scripts/wine-run.sh build/out/installer.exe "$@" && rc=0 || rc=$?
echo "installer.exe ended with exit code $rc"
echo
echo "installer.log (records of this run):"
if [ -f "$log" ]; then tail -c +"$((offset + 1))" "$log" | tr -d '\r' | sed 's/^/  /'; fi
echo
if [ -f "$record" ]; then
  echo "The stand-in javaw.exe recorded:"
  sed 's/^/  /' "$record"
else
  echo "The stand-in javaw.exe was not started (or the runtime is a real one)."
fi
