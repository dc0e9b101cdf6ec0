#!/usr/bin/env bash
# Times the program's start to its window shown against a bare window, under
# Wine, in a fresh prefix with the simulated shell running (so a saved picture
# is pushed as on a real Start Screen).
#   bench/win32/startup_bench.sh [build_dir] [runs] [another veltrane.exe...]
# (default build/win64, 7 runs); programs named after the runs take turns
# with the build's own in the same runs, to compare two builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
runs=${2:-7}
others=("${@:3}")
cd "$root"
source scripts/wine_env.sh
source scripts/shellsim.sh
trap 'shellsim_stop "$build" >/dev/null 2>&1; wine_env_stop' EXIT
wine_env_start startupbench
shellsim_setup "$WINEPREFIX" "$build"
shellsim_start "$build" >/dev/null
echo "load before: $(uptime)"
programs=("$(_shellsim_winpath "$build/veltrane.exe")")
for p in "${others[@]}"; do programs+=("$(_shellsim_winpath "$p")"); done
wine_exe "$build/veltrane_startupbench.exe" "$runs" "${programs[@]}"
echo "load after: $(uptime)"
