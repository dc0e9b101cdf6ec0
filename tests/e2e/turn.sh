#!/usr/bin/env bash
# A screen that turns, under Wine: the program starts on a portrait screen
# (Wine's virtual desktop, 768 x 1366) with a wide picture from the command
# line, then the display mode really changes to landscape and to other
# proportions, so the system itself sends WM_DISPLAYCHANGE. Checks the window
# on the portrait screen and the crops config.ini keeps for each shape.
#   tests/e2e/turn.sh <build_dir> [screenshot folder]
# Wine's virtual desktop offers the size it starts at and landscape modes
# only, so the turn back to portrait is left to the headless tests.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shots=${2:-$build}
source "$root/scripts/wine_env.sh"
source "$root/scripts/shellsim.sh"

passed=0
failed=0
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "turn: FAILED: $what"; fi
}
# Its messages to stderr are of no use here, and a Wine process it starts
# could keep the caller's pipe open.
probe() { wine_exe "$build/veltrane_probe.exe" "$@" 2>/dev/null; }
equals() { [[ $1 == "$2" ]] || { echo "turn:   got '$1', expected '$2'"; return 1; }; }

# A display of its own, square, so that the desktop can take either shape.
xvfb=
for n in $(seq 141 199); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  Xvfb ":$n" -screen 0 1366x1366x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  export DISPLAY=":$n"
  break
done
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done

app=$(mktemp -d /tmp/veltrane-turn-app-XXXXXX)
cp "$build/veltrane.exe" "$app/"
cleanup() {
  shellsim_stop "$build" >/dev/null 2>&1
  wine_env_stop
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$app"
}
trap cleanup EXIT

wine_env_start turn
shellsim_setup "$WINEPREFIX" "$build"
wine64 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 768x1366 /f >/dev/null 2>&1
wineserver -w
shellsim_start "$build" >/dev/null

ini() { sed -n "s/^$1=//p" "$app/config.ini" | tr -d '\r'; }
crop() { local p=${1:-}; echo "$(ini "${p}Left") $(ini "${p}Top") $(ini "${p}Width") $(ini "${p}Height")"; }
report() { shellsim_report "$build" "$app/report.txt" >/dev/null; shellsim_value "$app/report.txt" "$1"; }

picture="$app/wide.png"
convert -size 3000x1000 gradient:'#1d3557-#f1c27d' -fill '#e63946' \
  -draw 'circle 1500,500 1500,900' -fill '#2a9d8f' -draw 'rectangle 100,100 400,900' "$picture"
wine_exe "$app/veltrane.exe" "$(_shellsim_winpath "$picture")" >/dev/null 2>&1 &
text=$(probe message 30000 | tr -d '\r')
[[ $text == "There is no need to start this application as admin." ]] && probe message-ok
check "main window appears" probe wait-visible 30000
sleep 3

# The window lies inside the work area, centred across it.
fits_work_area() {
  local info wl wt wr wb al at ar ab
  info=$(probe info | tr -d '\r')
  IFS=, read -r wl wt wr wb <<<"$(sed -n 's/^window=//p' <<<"$info")"
  IFS=, read -r al at ar ab <<<"$(sed -n 's/^workarea=//p' <<<"$info")"
  [[ $wl -ge $al && $wt -ge $at && $wr -le $ar && $wb -le $ab ]] &&
    (((wl - al) - (ar - wr) <= 1 && (ar - wr) - (wl - al) <= 1)) ||
    { echo "turn:   window $wl,$wt,$wr,$wb on the work area $al,$at,$ar,$ab"; return 1; }
}
check "the screen is portrait" equals "$(report screen)" "768x1366"
# Drawn smaller than at 96 dpi, which would be 967 pixels wide.
check "the window is drawn to fit the portrait screen" fits_work_area
# The picture shows 663 x 221 at (0, 130) in the view: the largest portrait
# crop is as high as it, 124.25 wide, centred.
check "the portrait crop is all picture" equals "$(crop)" "269 130 124 221"
check "one crop only before a turn" equals "$(ini PortraitWidth)" ""
import -window root "$shots/turn-portrait.png" 2>/dev/null

changes=$(report launcher_exstyle_changes)
check "a real mode change to landscape" probe display-mode 1366 768
sleep 4
check "the program saw one display change" equals "$(report display_changes)" "1"
check "its window steps reached the launcher" test "$(report launcher_exstyle_changes)" -gt "$changes"
# The same middle of the picture, the same area, in 16:9.
check "the landscape crop is the portrait one turned" equals "$(crop)" "221 178 221 124"
check "the portrait crop is kept apart" equals "$(crop Portrait)" "269 130 124 221"
check "the Start Screen stays closed" equals "$(report start_screen_shows)" "0"
check "the window came back onto the landscape screen" fits_work_area
client() { probe info | tr -d '\r' | sed -n 's/^client=//p'; }
check "there the window is drawn at 96 dpi again" equals "$(client)" "967x577"
import -window root "$shots/turn-landscape.png" 2>/dev/null

# Other proportions of the same orientation reshape the crop in place.
check "a real mode change to 5:4" probe display-mode 1280 1024
sleep 4
read -r _ _ w h <<<"$(crop)"
check "the crop takes 5:4" test $((w * 1024 / 1280 - h)) -le 1 -a $((h - w * 1024 / 1280)) -le 1
check "the portrait crop stays as it was" equals "$(crop Portrait)" "269 130 124 221"
# A screen too small for the window at 96 dpi draws it smaller again.
check "a real mode change to 800 x 600" probe display-mode 800 600
sleep 4
check "the window is drawn smaller for it" equals "$(client)" "725x433"
check "and fits it" fits_work_area
import -window root "$shots/turn-small.png" 2>/dev/null
check "the program runs on" probe wait-visible 5000
probe close
check "and closes" probe wait-gone 20000

echo "turn: $passed checks passed, $failed failed"
((failed == 0))
