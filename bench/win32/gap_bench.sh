#!/usr/bin/env bash
# Runs the gap benchmark under Wine in a fresh prefix with the simulated
# shell running, so each change is pushed onto a launcher as on a real
# Start Screen.
#   bench/win32/gap_bench.sh [build_dir] [runs] [gap bench program]
# (default build/win64, 5 runs, the build's own benchmark)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
runs=${2:-5}
bench=${3:-$build/veltrane_gapbench.exe}
cd "$root"
source scripts/wine_env.sh
source scripts/shellsim.sh
trap 'shellsim_stop "$build" >/dev/null 2>&1; wine_env_stop' EXIT
wine_env_start gapbench
shellsim_setup "$WINEPREFIX" "$build"
shellsim_start "$build" >/dev/null
echo "load before: $(uptime)"
wine_exe "$bench" "$runs"
echo "load after: $(uptime)"
