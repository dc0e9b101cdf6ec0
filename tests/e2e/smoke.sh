#!/usr/bin/env bash
# End to end: the real veltrane.exe under Wine and Xvfb, beside the simulated
# Windows 8 shell, driven from another process like a user would.
# Usage: tests/e2e/smoke.sh <win64 build dir> [screenshot.png]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shot=${2:-$build/e2e-screenshot.png}
source "$root/scripts/wine_env.sh"
source "$root/scripts/shellsim.sh"

passed=0
failed=0
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "e2e: FAILED: $what"; fi
}
probe() { wine "$build/veltrane_probe.exe" "$@"; }
equals() { [[ $1 == "$2" ]] || { echo "e2e:   got '$1', expected '$2'"; return 1; }; }

app=$(mktemp -d /tmp/veltrane-e2e-app-XXXXXX)
cp "$build/veltrane.exe" "$app/"
exe="$app/veltrane.exe"
cleanup() { shellsim_stop "$build" >/dev/null 2>&1; wine_env_stop; rm -rf "$app"; }
trap cleanup EXIT

wine_env_start e2e
shellsim_install_patterns "$WINEPREFIX" "$build"
shellsim_seed_registry
shellsim_start "$build" >/dev/null

# Wine gives its programs an elevated administrator token, so every start
# shows the elevation warning before the window; it is answered like a user.
admin_warning="There is no need to start this application as admin."
answer_admin_warning() {
  local text
  text=$(probe message 30000 | tr -d '\r')
  equals "$text" "$admin_warning" && probe message-ok
}

# The window appears with its caption and client size.
wine "$exe" >/dev/null 2>&1 &
check "elevation warning before the window" answer_admin_warning
check "main window appears" probe wait-window 30000
probe wait-visible 30000
info=$(probe info | tr -d '\r')
check "caption" equals "$(sed -n 's/^caption=//p' <<<"$info")" "Veltrane 1.3.3 beta"
check "client size" equals "$(sed -n 's/^client=//p' <<<"$info")" "967x577"
check "shown" equals "$(sed -n 's/^visible=//p' <<<"$info")" "1"
check "no maximise box, no sizing frame" equals \
  "$(sed -n 's/^maximizebox=//p;s/^sizeframe=//p' <<<"$info" | tr '\n' ' ')" "0 0 "
check "first start wrote config.ini" test -f "$app/config.ini"

# The Start Screen bar reaches the simulated launcher.
probe trackbar 0 200
sleep 1
shellsim_report "$build" "$app/report.txt" >/dev/null
check "Start Screen bar sets launcher alpha 200" equals "$(shellsim_value "$app/report.txt" launcher_alpha)" "200"
check "Start Screen bar makes the launcher layered" equals "$(shellsim_value "$app/report.txt" launcher_layered)" "1"
check "Start Screen label reads 200" probe has-text 200
probe trackbar 1 255
sleep 1
shellsim_report "$build" "$app/report.txt" >/dev/null
check "tiles bar at 255 takes the style off the tiles" equals "$(shellsim_value "$app/report.txt" tiles_layered)" "0"
check "tiles label reads OFF" probe has-text OFF
probe trackbar 1 181
sleep 1
check "tiles label reads DARK at 181" probe has-text DARK

sleep 2
import -window root "$shot" 2>/dev/null && echo "e2e: screenshot saved to $shot"

# A second copy shows the running-copy message and ends.
wine "$exe" >/dev/null 2>&1 &
second=$!
message=$(probe message 20000 | tr -d '\r')
check "second copy refuses" equals "$message" "Application is already running in systray."
probe message-ok
check "second copy ends" timeout 20 tail --pid=$second -f /dev/null

# Closing ends the program.
probe close
check "closing ends the program" probe wait-gone 20000

# "-hidden" leaves the window hidden.
wine "$exe" -hidden >/dev/null 2>&1 &
answer_admin_warning
check "hidden start creates the window" probe wait-window 30000
sleep 2
check "hidden start keeps it hidden" equals "$(probe info | tr -d '\r' | sed -n 's/^visible=//p')" "0"
probe close
probe wait-gone 20000

# A system that reports Windows 7 is refused, and the program ends by itself.
wine_env_set_version win7
wine "$exe" >/dev/null 2>&1 &
refused=$!
message=$(probe message 30000 | tr -d '\r')
check "Windows 7 refused" equals "$message" "This tool is only for Windows 8"
# The quit request is already queued, so the elevation warning that follows
# closes at once: nothing more to answer.
probe message-ok
check "refused program ends by itself" timeout 30 tail --pid=$refused -f /dev/null
wine_env_set_version win8

echo "e2e: $passed checks passed, $failed failed"
((failed == 0))
