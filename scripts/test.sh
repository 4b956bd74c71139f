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
status=0
ctest --preset default -j "$(nproc)" "$@" || status=$?
WINEARCH=win32 wineserver -k 2>/dev/null || true
exit "$status"
