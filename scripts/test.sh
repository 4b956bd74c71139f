#!/usr/bin/env bash
# Builds everything and runs every test tier through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-installer}"
# One wineserver for the whole run, so that Wine starts fast in every test.
WINEARCH=win32 WINEDEBUG=-all wineserver -p 2>/dev/null || true
status=0
ctest --preset default -j "$(nproc)" "$@" || status=$?
WINEARCH=win32 wineserver -k 2>/dev/null || true
exit "$status"
