#!/usr/bin/env bash
# Counts the program's calls into the window system (user32 and win32u, each
# one a round trip to the server or the X display at worst) from its start to
# its window shown, from Wine's relay log, with no config.ini.
#   bench/win32/startup_calls.sh [build_dir] [veltrane.exe]
# (default build/win64 and its own program). Prints the total and the
# functions called most.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
program=${2:-$build/veltrane.exe}
cd "$root"
source scripts/wine_env.sh
source scripts/shellsim.sh
app=$(mktemp -d /tmp/veltrane-calls-XXXXXX)
log=$app/relay.log
trap 'shellsim_stop "$build" >/dev/null 2>&1; wine_env_stop; rm -rf "$app"' EXIT
wine_env_start startupcalls
shellsim_setup "$WINEPREFIX" "$build"
shellsim_start "$build" >/dev/null
cp "$program" "$app/veltrane.exe"
probe() { WINEDEBUG=-all wine_exe "$build/veltrane_probe.exe" "$@"; }
WINEDEBUG=+relay,+tid wine_exe "$app/veltrane.exe" 2>"$log" &
pid=$!
# Wine's token is an elevated administrator's: the warning comes first.
probe message 120000 >/dev/null && probe message-ok >/dev/null
probe wait-visible 120000 >/dev/null
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
# The program's own calls up to the main window's ShowWindow, whichever thread.
awk '/Call user32\.ShowWindow\(/ { exit } { print }' "$log" |
  grep -oE 'Call (user32|win32u)\.[A-Za-z0-9_]+' | sed 's/^Call //' >"$app/calls"
echo "user32 and win32u calls before the window shows: $(wc -l <"$app/calls")"
sort "$app/calls" | uniq -c | sort -rn | head -25
