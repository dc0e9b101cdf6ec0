#!/usr/bin/env bash
# Checks scripts/wine_loader.sh with stand-in loaders: each program goes to the
# loader of its own architecture, and the 32-bit check believes only a loader
# that runs. Usage: tests/scripts/wine_loader_test.sh <win64 build> <win32 build>
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
win64=$1 win32=$2
work=$(mktemp -d /tmp/veltrane-loader-XXXXXX)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "loader: FAILED: $what"; fi
}
equals() { [[ $1 == "$2" ]] || { echo "loader:   got '$1', expected '$2'"; return 1; }; }

# A stand-in loader prints its name, the WINELOADER it was given and its arguments.
for name in wine32 wine64; do
  printf '#!/bin/sh\necho "%s loader=$WINELOADER $*"\n' "$name" >"$work/$name"
  chmod +x "$work/$name"
done
printf '#!/bin/sh\nexit 126\n' >"$work/broken"
chmod +x "$work/broken"

with() {  # with <32-bit loader> <64-bit loader> <command...>: in a fresh shell
  VELTRANE_WINE32_LOADER=$1 VELTRANE_WINE64_LOADER=$2 bash -c \
    'source "$0/scripts/wine_loader.sh"; "$@"' "$root" "${@:3}"
}

check "x64 program goes to the 64-bit loader" equals \
  "$(with "$work/wine32" "$work/wine64" wine_exe "$win64/veltrane.exe" -hidden)" \
  "wine64 loader=$work/wine64 $win64/veltrane.exe -hidden"
check "x86 program goes to the 32-bit loader" equals \
  "$(with "$work/wine32" "$work/wine64" wine_exe "$win32/veltrane.exe" -hidden)" \
  "wine32 loader=$work/wine32 $win32/veltrane.exe -hidden"
check "builtins go to the 64-bit loader" equals \
  "$(with "$work/wine32" "$work/wine64" wine64 reg add X)" "wine64 loader=$work/wine64 reg add X"
check "exported WINELOADER is the 64-bit one" equals \
  "$(with "$work/wine32" "$work/wine64" printenv WINELOADER)" "$work/wine64"
check "PE machine of the x64 program" equals "$(with x x pe_machine "$win64/veltrane.exe")" 8664
check "PE machine of the x86 program" equals "$(with x x pe_machine "$win32/veltrane.exe")" 014c
check "a 32-bit loader that runs is believed" with "$work/wine32" x wine_can_run_x86
check "a 32-bit loader that cannot execute is not" eval '! with "$work/broken" x wine_can_run_x86'
check "a missing 32-bit loader is not" eval '! with /nonexistent x wine_can_run_x86'

total=$((passed + failed))
if ((failed)); then
  echo "loader: $failed of $total checks failed"
  exit 1
fi
echo "loader: $passed checks passed"
