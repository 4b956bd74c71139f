#!/usr/bin/env bash
# Runs one case of the extraction test program with COM1 and LPT1 of the Wine
# prefix pointed at empty files of the test, and puts the prefix's links
# back afterwards.
#   run_with_devices.sh WINE_RUN PROGRAM GTEST_FILTER
set -uo pipefail
wine=$1 program=$2 filter=$3
devices="${WINEPREFIX:-$HOME/.wine-installer}/dosdevices"
scratch=$(mktemp -d)
saved=()
for port in com1 lpt1; do
  if [ -L "$devices/$port" ]; then saved+=("$port=$(readlink "$devices/$port")"); fi
done
restore() {
  for port in com1 lpt1; do rm -f "$devices/$port"; done
  for entry in "${saved[@]}"; do ln -s "${entry#*=}" "$devices/${entry%%=*}"; done
  rm -rf "$scratch"
}
trap restore EXIT
for port in com1 lpt1; do
  : > "$scratch/$port"
  ln -sfn "$scratch/$port" "$devices/$port"
done
ZIPKIT_TEST_COM1="$scratch/com1" ZIPKIT_TEST_LPT1="$scratch/lpt1" "$wine" "$program" --gtest_filter="$filter"
