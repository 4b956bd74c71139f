#!/usr/bin/env bash
# Checks that launcher/ and native/ share code only through common/: no
# source, header or build file of the one names a path of the other.
#
#     check_layout.sh ROOT
set -euo pipefail
root=$1
status=0
check() {
  local tree=$1 other=$2 hits
  # A path of the other tree: "other/..." after a quote, a slash, a brace or
  # a blank ("../native/...", "${PROJECT_SOURCE_DIR}/native/...").
  hits=$(grep -rnE "([\"'/{} ]|^)${other}/" "$root/$tree" \
    --include='*.cpp' --include='*.h' --include='*.in' --include='*.rc' \
    --include='CMakeLists.txt' --include='*.cmake' || true)
  if [ -n "$hits" ]; then
    while IFS= read -r hit; do
      echo "FAIL: $tree/ reaches into $other/: ${hit#"$root"/}"
    done <<<"$hits"
    status=1
  fi
}
for tree in launcher native; do
  [ -d "$root/$tree" ] || { echo "FAIL: no $tree/ under $root"; exit 1; }
done
check launcher native
check native launcher
[ "$status" -eq 0 ] && echo "ok: launcher/ and native/ meet only in common/"
exit "$status"
