#!/usr/bin/env bash
# Builds every deliverable and lists them with their file types.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
echo
echo "Deliverables in build/out:"
cd build/out
for f in *; do
  [ -f "$f" ] && printf '  %-20s %s\n' "$f" "$(file -b "$f")"
done
