#!/usr/bin/env bash
# End-to-end check of the simulated Windows 8 shell under Wine and Xvfb, in a
# fresh prefix and on a display of its own.
#   tools/test_shellsim.sh [build_dir]     (default: build-tools-win)
# SHELLSIM_SHOT=<file.png> keeps a screenshot taken while the search pane is up.
# Prints one line per check, then "shellsim: N checks passed" (exit 0) or
# "shellsim: F of N checks failed" (exit 1).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$(realpath "${1:-$root/build-tools-win}")
source "$root/scripts/shellsim.sh"
probe=$(_shellsim_tool "$build" shellsim_probe.exe) || exit 1
shell=$(_shellsim_tool "$build" veltrane-shellsim.exe) || exit 1

work=$(mktemp -d /tmp/shellsim-test.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
report=$work/report.txt
xvfb_pid=

cleanup() {
  [[ -n ${SHELLSIM_PID:-} ]] && shellsim_stop "$build" >/dev/null 2>&1
  [[ -d $WINEPREFIX ]] && wineserver -k >/dev/null 2>&1
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "shellsim: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

wine64 wineboot -i >/dev/null 2>&1 || { echo "shellsim: wineboot failed" >&2; exit 1; }
wine64 reg add 'HKCU\Software\Wine' /v Version /d win8 /f >/dev/null 2>&1

passed=0
failed=0
check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok   $what"
  else
    failed=$((failed + 1))
    echo "FAIL $what"
  fi
}
is() { [[ $(shellsim_value "$report" "$1") == "$2" ]]; }
isnt() { [[ $(shellsim_value "$report" "$1") != "$2" ]]; }
take_report() { shellsim_report "$build" "$report"; }

sys=$WINEPREFIX/drive_c/windows/system32
had_wine_dll=0
[[ -e $sys/imageres.dll ]] && had_wine_dll=1
check "patterns and taskman installed" \
  eval 'shellsim_install_patterns "$WINEPREFIX" "$build" && shellsim_install_taskman "$WINEPREFIX" "$build"'
check "installed imageres.dll is ours" cmp -s "$sys/imageres.dll" "$(_shellsim_tool "$build" imageres.dll)"
if ((had_wine_dll)); then
  check "Wine's own imageres.dll kept aside" test -e "$sys/imageres.dll.wine-orig"
fi
check "accent and grid keys seeded" shellsim_seed_registry

check "shell starts and shows its launcher" shellsim_start "$build" --searchpane-ms 4000
check "report while running" take_report
check "launcher and tile surface exist" eval 'isnt launcher_hwnd 0x0 && isnt tiles_hwnd 0x0 && is launcher_visible 1'
check "nothing layered, no search pane yet" eval 'is launcher_layered 0 && is launcher_alpha none && is tiles_layered 0 && is searchpane 0'
check "keyboard hook installed" is hook_installed 1

wine_exe "$shell" >/dev/null 2>&1
check "a second shell refuses to start" test $? -eq 3

# The probe acts as the program under test would, from its own process.
probe() {  # probe <part>
  local out rc
  out=$(wine_exe "$probe" "$1" 2>&1)
  rc=$?
  sed 's/^/  probe: /' <<<"$out"
  check "probe: $1" test "$rc" -eq 0
}

probe windows
probe winq
take_report
check "launcher layered at alpha 200" eval 'is launcher_layered 1 && is launcher_alpha 200'
check "tile surface no longer layered" eval 'is tiles_layered 0 && is tiles_alpha none'
check "injected Win+Q opened the search pane" eval 'is searchpane 1 && is searchpane_opens 1'
check "the shell saw Win+Q with the Windows key held" is events "winq:held"
if [[ -n ${SHELLSIM_SHOT:-} ]]; then
  import -display "$DISPLAY" -window root "$SHELLSIM_SHOT" 2>/dev/null
fi
probe library
probe tasklist
take_report
check "SC_TASKLIST reached the shell" eval 'is start_screen_shows 1 && is events "winq:held,tasklist"'
check "the Start Screen came to the front" is foreground ImmersiveLauncher

# Broken Win+Q sequences are told apart from the real one.
wine_exe "$probe" winq-let-go >/dev/null 2>&1
wine_exe "$probe" q-after-win >/dev/null 2>&1
take_report
check "Windows key let go before Q, and Q without it, are reported" \
  is events "winq:held,tasklist,winq:let-go,q:no-win"

# Win+I opens the settings pane, which takes the keyboard: End and Enter
# reach it, and Enter closes it.
wine_exe "$probe" wini-end-enter >/dev/null 2>&1
take_report
check "Win+I, End, Enter: the settings pane had the keys" \
  eval 'is settingspane_opens 1 && is settingspane 0 && [[ $(shellsim_value "$report" events) == *,wini:held,end:settings,enter:settings ]]'

# SHChangeNotify(SHCNE_ASSOCCHANGED) as the program sends it. Wine 8 accepts
# the registrations but delivers this notification to no window, not even
# one of the sending process; the notes say what this Wine did.
check "the shell registered for association changes" is assoc_registered 1
wine_exe "$probe" assoc 2>&1 | grep '^note'
sleep 1
take_report
if [[ $(shellsim_value "$report" events) == *assoc-changed* ]]; then
  echo "note SHChangeNotify from another process reached the shell"
else
  echo "note SHChangeNotify from another process did not reach the shell"
fi

for _ in $(seq 20); do
  take_report
  is searchpane 0 && break
  sleep 0.5
done
check "search pane closes by itself" is searchpane 0

wine64 reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ImmersiveShell\Grid' \
  /v Layout_MaximumRowCount /t REG_DWORD /d 6 /f >/dev/null 2>&1
take_report
check "row count waits for Win+Q" eval 'is max_rows 6 && is tile_rows 4'
wine_exe "$probe" winq >/dev/null 2>&1
take_report
check "Win+Q makes the tiles take up 6 rows" eval 'is tile_rows 6 && is searchpane_opens 3'

# A restart as Explorer's: the windows go and come back new, with nothing
# another program put on them, and the taskbar says it is there again.
wine_exe "$probe" windows >/dev/null 2>&1  # the launcher layered at 200 again
take_report
old_launcher=$(shellsim_value "$report" launcher_hwnd)
old_pid=$(shellsim_value "$report" shell_pid)
check "the shell knows the alpha it was given" is launcher_alpha_given 200
check "restart answers once the new launcher is there" shellsim_restart "$build"
take_report
check "the restarted shell has a new launcher and tile surface" \
  eval 'isnt launcher_hwnd "$old_launcher" && isnt launcher_hwnd 0x0 && isnt tiles_hwnd 0x0 && is launchers_made 2'
check "the new launcher is as the shell makes it" \
  eval 'is launcher_layered 0 && is launcher_alpha none && is launcher_alpha_given -1 && is tiles_layered 0 && is launcher_visible 1'
check "the same shell runs on" is shell_pid "$old_pid"

check "shell stops" shellsim_stop "$build"
take_report
stopped_rc=$?
check "report after stop says not running" eval '((stopped_rc == 2)) && is running 0'

# A shell that starts before its launcher, as at an early log-on.
check "shell starts without its launcher" shellsim_start "$build" --no-launcher
take_report
late_rc=$?
check "no launcher yet" eval '((late_rc == 2)) && is running 0'
check "the launcher comes when asked" shellsim_add_launcher "$build"
take_report
check "then launcher and tile surface exist" \
  eval 'isnt launcher_hwnd 0x0 && isnt tiles_hwnd 0x0 && is launchers_made 1'
check "that shell stops too" shellsim_stop "$build"

total=$((passed + failed))
if ((failed)); then
  echo "shellsim: $failed of $total checks failed"
  exit 1
fi
echo "shellsim: $passed checks passed"
