#!/usr/bin/env bash
# Runs a Windows program under the project's Wine prefix, headless.
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-installer}"
unset DISPLAY
exec wine "$@"
