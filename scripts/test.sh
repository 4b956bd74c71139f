#!/usr/bin/env bash
# Builds everything and runs every test tier through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-installer}"
# One wineserver for the whole run, so that Wine starts fast in every test.
# Its helper processes start now, away from the tests' output pipes: a
# process that inherits a test's pipe keeps the test waiting for its end.
WINEARCH=win32 WINEDEBUG=-all wineserver -p </dev/null >/dev/null 2>&1 || true
scripts/wine-run.sh cmd /c exit </dev/null >/dev/null 2>&1 || true
# Wine's desktop process starts with the first window and would inherit
# that test's pipe: it is started now, and held open until the run ends.
keeper_log=$(mktemp)
scripts/wine-run.sh build/win32/tests/desktop_keeper.exe </dev/null >"$keeper_log" 2>&1 &
for _ in $(seq 120); do
  grep -q ready "$keeper_log" && break
  sleep 0.5
done
grep -q ready "$keeper_log" || { echo "test.sh: Wine's desktop did not start:" >&2; cat "$keeper_log" >&2; }
rm -f "$keeper_log"
status=0
ctest --preset default -j "$(nproc)" "$@" || status=$?
WINEARCH=win32 wineserver -k 2>/dev/null || true
exit "$status"
