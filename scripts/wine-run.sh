#!/usr/bin/env bash
# Runs a Windows program under the project's Wine prefix, headless.
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-installer}"
unset DISPLAY
# Under heavy load Wine's own loader now and then dies of SIGSEGV as the
# process starts. A fault in the program itself never looks like that: Wine
# turns it into a Windows exception and the program ends with its code. Such
# a start is tried once more.
for attempt in 1 2; do
  wine "$@"
  status=$?
  if [ "$status" -eq 139 ] && [ "$attempt" -eq 1 ]; then
    echo "wine-run: Wine itself ended by SIGSEGV; starting the program once more" >&2
    continue
  fi
  exit "$status"
done
