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
probe() { wine_exe "$build/veltrane_probe.exe" "$@"; }
equals() { [[ $1 == "$2" ]] || { echo "e2e:   got '$1', expected '$2'"; return 1; }; }
no_box() { ! probe message 2000 >/dev/null; }

app=$(mktemp -d /tmp/veltrane-e2e-app-XXXXXX)
cp "$build/veltrane.exe" "$app/"
exe="$app/veltrane.exe"
cleanup() {
  shellsim_stop "$build" >/dev/null 2>&1; wine_env_stop
  # The small drive of the full-drive checks, should they end half way.
  if mountpoint -q "$app-drive" 2>/dev/null; then umount -l "$app-drive"; fi
  rm -rf "$app" "$app-drive"
}
trap cleanup EXIT

wine_env_start e2e
shellsim_setup "$WINEPREFIX" "$build"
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
wine_exe "$exe" >/dev/null 2>&1 &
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

probe trackbar 0 200
sleep 1

# Load a picture through the dialog, drag the selection, apply and save.
picture="$app/landscape.png"
convert -size 1920x1080 gradient:'#1d3557-#f1c27d' -fill '#e63946' -draw 'circle 960,540 960,700' "$picture"
ini() { sed -n "s/^$1=//p" "$app/config.ini" | tr -d '\r'; }
shown() { shellsim_report "$build" "$app/report.txt" >/dev/null; shellsim_value "$app/report.txt" start_screen_shows; }
probe click "Load Picture"
check "open dialog takes the picture" probe open-file "$(_shellsim_winpath "$picture")"
sleep 3
read -r vx vy vw vh < <(probe child-rect VeltranePaintBox | tr -d '\r')
check "image view is 663 x 481" equals "$vw x $vh" "663 x 481"
# On a 1280 x 800 screen the selection starts at (0, 54), 160 x 100: drag its
# inside 200 right and 100 down, as a hand would, in small steps.
xdotool mousemove $((vx + 80)) $((vy + 100)) mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((vx + 80 + step * 20)) $((vy + 100 + step * 10)); sleep 0.05
done
xdotool mouseup 1
sleep 1
before=$(shown)
probe click "Apply && Save"  # the button's own text; one & shows
sleep 3
check "config.ini holds the picture" equals "$(ini Picture)" "$(_shellsim_winpath "$picture")"
check "config.ini holds the dragged selection" equals "$(ini Left) $(ini Top) $(ini Width) $(ini Height)" "200 154 160 100"
check "config.ini holds both opacities" equals "$(ini Opacity) $(ini TilesOpacity)" "200 181"
check "Apply && Save brings up the Start Screen" test "$(shown)" -gt "$before"
import -window root "$shot" 2>/dev/null && echo "e2e: screenshot saved to $shot"

# A display-mode change re-applies and saves without bringing it up.
before=$(shown)
# (A write that changes nothing leaves the file alone, so a hand edit shows
# whether it was written.)
sed -i 's/^Height=.*/Height=999\r/' "$app/config.ini"
probe display-change 1280 800
sleep 3
check "display change rewrites config.ini" equals "$(ini Height)" "100"
check "display change leaves the Start Screen alone" equals "$(shown)" "$before"

# Closing and starting again restores picture, selection and opacities.
probe close
probe wait-gone 20000
sed -i 's/^Height=.*/Height=1\r/' "$app/config.ini"
wine_exe "$exe" >/dev/null 2>&1 &
answer_admin_warning
probe wait-visible 30000
sleep 2
check "restart rewrites config.ini" equals "$(ini Height)" "100"
check "restart keeps the selection" equals "$(ini Left) $(ini Top) $(ini Width)" "200 154 160"
check "restart restores the Start Screen opacity" probe has-text 200
check "restart restores the tiles opacity" probe has-text DARK

# The shell restarts, as Explorer after a crash: its new launcher gets the
# layered style and the saved opacities back, quietly, and the tray icon
# shows its tip.
report() { shellsim_report "$build" "$app/report.txt" >/dev/null; shellsim_value "$app/report.txt" "$1"; }
old_launcher=$(report launcher_hwnd)
ini_before=$(md5sum <"$app/config.ini")
before=$(shown)
check "the shell restarts" shellsim_restart "$build"
sleep 3
check "the restarted shell's launcher is a new window" test "$(report launcher_hwnd)" != "$old_launcher"
check "the new launcher is layered" equals "$(report launcher_layered)" "1"
# The push itself is refused across processes under Wine; its renewal of the
# layered style then forgets the alpha, which the shell read before that.
check "the new launcher was given the saved opacity" equals "$(report launcher_alpha_given)" "200"
check "the new tile surface has the saved opacity" equals "$(report tiles_layered) $(report tiles_alpha)" "1 181"
check "the restore shows no box" no_box
check "the restore leaves the Start Screen down" equals "$(shown)" "$before"
check "the restore writes nothing" equals "$(md5sum <"$app/config.ini")" "$ini_before"
read -r shown_icon tx ty < <(probe tray-icon | tr -d '\r')
check "the tray icon is there after the restart" equals "$shown_icon" "1"
xdotool mousemove "$tx" "$ty"; sleep 1; xdotool mousemove $((tx + 1)) "$ty"
check "the tray icon keeps its tip" equals "$(probe tooltip 5000 | tr -d '\r')" "Brindock"
xdotool mousemove 10 10

# The shell settings: a pattern, the tile rows and the log-on entry.
click_control() {  # a real mouse click in the middle of a control
  local x y w h
  read -r x y w h < <(probe child-rect "$1" | tr -d '\r')
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
reg_value() {  # reg_value <key> <name>: the data as reg.exe prints it
  wine64 reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
accent='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Accent'
grid='HKCU\Software\Microsoft\Windows\CurrentVersion\ImmersiveShell\Grid'
shell_says() { shellsim_report "$build" "$app/report.txt" >/dev/null; shellsim_value "$app/report.txt" "$1"; }
# What the shell saw since an earlier look at its events.
events_since() { local now; now=$(shell_says events); now=${now#"$1"}; echo "${now#,}"; }
click_control Image16
sleep 1
check "pattern 16 writes accent 115" equals "$(reg_value "$accent" AccentId_v8.00)" "0x73"

# The shell shows its own 4 rows until it takes up another count at Win+Q.
check "the shell starts with 4 rows" equals "$(shell_says tile_rows)" "4"
check "the row count can be typed" probe set-text 4 7
mark=$(shell_says events)
probe click Apply
sleep 4
check "Apply writes the row count" equals "$(reg_value "$grid" Layout_MaximumRowCount)" "0x7"
check "the shell took up 7 rows" equals "$(shell_says tile_rows)" "7"
check "Apply: Win+Q with the Windows key held, then the Start Screen over the search pane" \
  equals "$(events_since "$mark")" "winq:held,tasklist"
mark=$(shell_says events)
probe click Default
sleep 4
check "Default deletes the row count" equals "$(reg_value "$grid" Layout_MaximumRowCount)" ""
check "Default shows the shell's own 4" probe has-text 4
check "Default disables itself" equals "$(probe enabled Default | tr -d '\r')" "0"
check "the shell is back to its 4 rows" equals "$(shell_says tile_rows)" "4"
check "Default: Win+Q with the Windows key held, then the Start Screen" \
  equals "$(events_since "$mark")" "winq:held,tasklist"

# The colour strip opens the settings pane, which takes the keyboard: End and
# Enter reach it and nothing else.
mark=$(shell_says events)
click_control Image502x52
sleep 2
check "colour strip: Win+I, then End and Enter in the settings pane" \
  equals "$(events_since "$mark")" "wini:held,end:settings,enter:settings"

# The pattern preview only brings up the Start Screen.
mark=$(shell_says events)
click_control img320x240
sleep 2
check "pattern preview brings up the Start Screen" equals "$(events_since "$mark")" "tasklist"
check "the Start Screen is in front" equals "$(shell_says foreground)" "ImmersiveLauncher"
check "the preview leaves the accent as it was" equals "$(reg_value "$accent" AccentId_v8.00)" "0x73"
probe click "Run at startup"
sleep 1
check "Run at startup registers the quoted path with -hidden" equals \
  "$(reg_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' Veltrane)" \
  "\"$(_shellsim_winpath "$exe")\" -hidden"
probe click "Run at startup"
sleep 1
check "unticking removes it" equals "$(reg_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' Veltrane)" ""

# A start that shows one message and, once it is answered, ends by itself.
# (On Windows 7 the quit request is already queued, so the elevation warning
# that follows the refusal closes at once: nothing more to answer.)
expect_refusal() {  # expect_refusal <what> <message>
  wine_exe "$exe" >/dev/null 2>&1 &
  local pid=$!
  check "$1 shows its message" equals "$(probe message 30000 | tr -d '\r')" "$2"
  probe message-ok
  check "$1 ends by itself" timeout 30 tail --pid=$pid -f /dev/null
}

expect_refusal "second copy" "Application is already running in systray."

# "Hide" leaves only the tray icon; a click on it brings the window back.
probe click Hide
sleep 1
check "Hide hides the window" equals "$(probe info | tr -d '\r' | sed -n 's/^visible=//p')" "0"
read -r shown_icon tx ty < <(probe tray-icon | tr -d '\r')
check "the tray shows the program's icon" equals "$shown_icon" "1"
xdotool mousemove "${tx:-0}" "${ty:-0}" click 1
check "a click on the tray icon brings the window back" probe wait-visible 10000

# "Exit" ends the program and takes its icon out of the tray.
probe click Exit
check "Exit ends the program" probe wait-gone 20000
sleep 1
check "the tray icon is gone" equals "$(probe tray-icon | tr -d '\r')" "0"

# "-hidden" leaves the window hidden.
wine_exe "$exe" -hidden >/dev/null 2>&1 &
answer_admin_warning
check "hidden start creates the window" probe wait-window 30000
sleep 2
check "hidden start keeps it hidden" equals "$(probe info | tr -d '\r' | sed -n 's/^visible=//p')" "0"
probe close
probe wait-gone 20000

# Pictures from outside. With the program running hidden, a second copy
# given a picture hands it over and ends at once with exit code 0 and no
# window; the running copy applies it fitted, saves it and stays hidden.
wine_exe "$exe" -hidden >/dev/null 2>&1 &
answer_admin_warning
probe wait-window 30000
sleep 2
run_to_end() {  # run_to_end <program> [args]: its exit code, 124 after a minute
  wine_exe "$@" >/dev/null 2>&1 &
  local pid=$!
  timeout 60 tail --pid=$pid -f /dev/null || { kill $pid; return 124; }
  wait $pid
}
wide="$app/wide picture.png"
convert -size 1600x600 gradient:'#264653-#e9c46a' "$wide"
no_second_window() { ! probe message 3000 >/dev/null; }
run_to_end "$exe" "$(_shellsim_winpath "$wide")"
check "a second copy with a picture exits 0" equals "$?" "0"
check "the second copy shows nothing" no_second_window
sleep 3
check "the handed-over picture is saved" equals "$(ini Picture)" "$(_shellsim_winpath "$wide")"
# 1600 x 600 shown 663 x 249 in the view: the largest 16:10 crop (the
# screen's 1280 x 800) is 398 x 249, centred.
check "the handed-over picture is fitted" equals "$(ini Left) $(ini Top) $(ini Width) $(ini Height)" "132 116 398 249"
check "the running copy stays hidden" equals "$(probe info | tr -d '\r' | sed -n 's/^visible=//p')" "0"
# A picture that cannot be read: one message, config.ini as it was.
printf 'not a picture' >"$app/broken.png"
cp "$app/config.ini" "$app/config.before"
run_to_end "$exe" "$(_shellsim_winpath "$app/broken.png")"
check "a second copy with a bad picture exits 0" equals "$?" "0"
message=$(probe message 30000 | tr -d '\r')
check "a bad picture gives its message" equals "${message%%$'\n'*}" "$(_shellsim_winpath "$app/broken.png")"
probe message-ok
check "only one message" no_second_window
check "a bad picture leaves config.ini unchanged" cmp -s "$app/config.ini" "$app/config.before"
# A folder given as the picture: the message says it is a folder.
mkdir -p "$app/Holiday photos.jpg"
run_to_end "$exe" "$(_shellsim_winpath "$app/Holiday photos.jpg")"
message=$(probe message 30000 | tr -d '\r')
check "a folder as the picture is called a folder" equals "$message" "\"$(_shellsim_winpath "$app/Holiday photos.jpg")\" is a folder, not a picture."
probe message-ok
check "a folder leaves config.ini unchanged" cmp -s "$app/config.ini" "$app/config.before"

# Four copies started together, each with a picture, as Explorer starts one
# per selected file: one runs, the others hand their pictures to it and end.
probe close
probe wait-gone 20000
four=()
for n in 1 2 3 4; do
  convert -size 900x600 "gradient:#1d3557-#f1faee" -rotate $((n * 90)) "$app/four $n.png"
  four+=("$(_shellsim_winpath "$app/four $n.png")")
done
four_pids=()
for n in 0 1 2 3; do
  wine_exe "$exe" -hidden "${four[$n]}" >/dev/null 2>&1 &
  four_pids+=($!)
done
answer_admin_warning
probe wait-window 30000
ended_copies() {  # how many of the four have ended
  local pid n=0
  for pid in "${four_pids[@]}"; do kill -0 "$pid" 2>/dev/null || n=$((n + 1)); done
  echo "$n"
}
for _ in $(seq 60); do [[ $(ended_copies) == 3 ]] && break; sleep 1; done
check "of four copies started together, three end" equals "$(ended_copies)" "3"
check "one window runs" equals "$(probe count-windows | tr -d '\r')" "1"
sleep 3
check "config.ini holds one of the four pictures" bash -c 'p=$1; shift; for f; do [[ $p == "$f" ]] && exit 0; done; exit 1' _ "$(ini Picture)" "${four[@]}"
check "no message after the four" no_second_window

# The Explorer verb from the tray menu: the keys appear for every picture type
# and go again. Explorer's menu cannot be shown under Wine, so its command is
# run by hand as Explorer would, with the picture for %1.
verb_key() { echo "HKCU\\Software\\Classes\\SystemFileAssociations\\$1\\shell\\Veltrane.SetAsStartBackground"; }
reg_default() { wine64 reg query "$1" /ve 2>/dev/null | tr -d '\r' | awk '$1 == "(Default)" { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'; }
verb_keys_present() {  # how many of the dialog's picture types carry the verb
  local n=0 e
  for e in .jpg .jpeg .gif .png .bmp .tif .tiff .ico .emf .wmf; do
    wine64 reg query "$(verb_key "$e")\\command" >/dev/null 2>&1 && n=$((n + 1))
  done
  echo "$n"
}
class_keys() { wine64 reg query 'HKCU\Software\Classes' /s 2>/dev/null | tr -d '\r' | grep '^HKEY' | sort; }
class_keys_before=$(class_keys)
probe tray-menu-up 2  # Exit, then the verb's entry above the separator
sleep 2
check "ticking writes the verb for all ten picture types" equals "$(verb_keys_present)" "10"
check "the verb's text" equals "$(reg_default "$(verb_key .jpg)")" "Set as Start background"
command=$(reg_default "$(verb_key .png)\\command")
check "the verb's command" equals "$command" "\"$(_shellsim_winpath "$exe")\" \"%1\""
check "the choice is saved" equals "$(ini ExplorerVerb)" "1"
picture_win=$(_shellsim_winpath "$picture")
registered_exe=${command#\"}
registered_exe=${registered_exe%%\"*}
run_to_end "$registered_exe" "$picture_win"
check "the registered command exits 0" equals "$?" "0"
sleep 3
check "the registered command sets the picture" equals "$(ini Picture)" "$picture_win"
probe tray-menu-up 2
sleep 2
check "unticking removes the verb" equals "$(verb_keys_present)" "0"
check "unticking leaves no key that ticking made" equals "$(class_keys)" "$class_keys_before"
check "the choice is saved off" equals "$(ini ExplorerVerb)" "0"
probe close
probe wait-gone 20000

# A folder where config.ini should be: the write fails, the user is told
# which file, and the program runs on.
rm -f "$app/config.ini"
mkdir "$app/config.ini"
wine_exe "$exe" >/dev/null 2>&1 &
answer_admin_warning
message=$(probe message 30000 | tr -d '\r')
check "unwritable settings file is reported" equals "$message" "Unable to write to $(_shellsim_winpath "$app")\\config.ini."
probe message-ok
check "program runs on after the write error" probe wait-visible 30000

# Without the Start Screen only the Start Screen label follows its bar.
shellsim_stop "$build" >/dev/null
probe trackbar 0 150
probe trackbar 1 120
sleep 1
check "Start Screen label without a Start Screen" probe has-text 150
check "tiles label unchanged without a Start Screen" probe has-text 255
probe close
probe wait-gone 20000
rmdir "$app/config.ini"

# At an early log-on the program starts before the shell makes its launcher:
# the launcher, once there, gets the saved picture's opacities.
shellsim_start "$build" --no-launcher >/dev/null
printf '[Settings]\r\nPicture=%s\r\nLeft=200\r\nTop=154\r\nWidth=160\r\nOpacity=200\r\nTilesOpacity=181\r\n' \
  "$(_shellsim_winpath "$picture")" >"$app/config.ini"
wine_exe "$exe" >/dev/null 2>&1 &
answer_admin_warning
probe wait-visible 30000
sleep 2
ini_before=$(md5sum <"$app/config.ini")
check "the launcher comes late" shellsim_add_launcher "$build"
sleep 3
check "the late launcher is layered" equals "$(report launcher_layered)" "1"
check "the late launcher was given the saved opacity" equals "$(report launcher_alpha_given)" "200"
check "the late tile surface has the saved opacity" equals "$(report tiles_layered) $(report tiles_alpha)" "1 181"
check "the late launcher's restore shows no box" no_box
check "the late launcher's restore writes nothing" equals "$(md5sum <"$app/config.ini")" "$ini_before"
probe close
probe wait-gone 20000
shellsim_stop "$build" >/dev/null
rm -f "$app/config.ini"

# A system that reports Windows 7 is refused, and the program ends by itself.
wine_env_set_version win7
expect_refusal "Windows 7" "This tool is only for Windows 8"
wine_env_set_version win8

# Names outside the ANSI code page: a picture chosen in the open dialog and a
# slideshow folder chosen from the tray menu (by its access keys) come back
# after a restart, and config.ini has become UTF-16LE to hold them.
unicode_checks() {
  local folder="$app/Фото" photo second picture_win folder_win
  photo="$folder/Ωmega 日本.png"
  second="$folder/Ωmega 日本 2.png"
  mkdir -p "$folder"
  cp "$picture" "$photo"
  cp "$picture" "$second"
  picture_win=$(_shellsim_winpath "$photo")
  folder_win=$(_shellsim_winpath "$folder")
  uini() { iconv -f UTF-16 -t UTF-8 "$app/config.ini" | sed -n "s/^$1=//p" | tr -d '\r'; }
  wine_exe "$exe" >/dev/null 2>&1 &
  answer_admin_warning
  probe wait-visible 30000
  sleep 2
  probe click "Load Picture"
  check "open dialog takes a picture named in Greek and Japanese" probe open-file "$picture_win"
  sleep 3
  probe click "Apply && Save"
  sleep 3
  check "config.ini has become UTF-16LE" equals "$(head -c 2 "$app/config.ini" | od -An -tx1 | tr -d ' ')" "fffe"
  check "config.ini holds the picture's name" equals "$(uini Picture)" "$picture_win"
  probe tray-menu
  sleep 1
  xdotool key f
  check "the folder picker takes a Cyrillic folder" probe open-file "$folder_win"
  sleep 2
  check "config.ini holds the folder's name" equals "$(uini SlideshowFolder)" "$folder_win"
  probe close
  probe wait-gone 20000
  wine_exe "$exe" >/dev/null 2>&1 &
  answer_admin_warning
  probe wait-visible 30000
  sleep 3
  # The restore reads the picture and rewrites the file with it.
  check "restart shows no error" equals "$(probe message 2000 | tr -d '\r')" ""
  check "restart keeps the picture's name" equals "$(uini Picture)" "$picture_win"
  # The folder is read back: the next picture is the other one in it.
  probe tray-menu
  sleep 1
  xdotool key n
  sleep 3
  check "restart keeps the folder's name" equals "$(uini SlideshowFolder)" "$folder_win"
  check "the slideshow reads the folder after the restart" equals "$(uini Picture)" "$(_shellsim_winpath "$second")"
  probe close
  probe wait-gone 20000
  rm -f "$app/config.ini"
}
unicode_checks

# The keyboard alone, as the dialog manager would have it: the first control
# in the tab order has the focus, Tab walks the tab order, Enter and Space
# press the focused button, and the focus comes back after a message box and
# after "Hide" and a click on the tray icon. The "?", the opacity bars and the
# link are stops too: Enter on the "?" shows the about box, and the bars take
# the track bar's keys.
keyboard_checks() {
  local focus_path=() i
  # A row count is set, so "Default" is enabled and in the tab order.
  wine64 reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ImmersiveShell\Grid' \
    /v Layout_MaximumRowCount /t REG_DWORD /d 4 /f >/dev/null 2>&1
  wine_exe "$exe" >/dev/null 2>&1 &
  answer_admin_warning
  probe wait-visible 30000
  sleep 2
  # On Wine's virtual desktop the X keyboard focus may sit elsewhere: a click
  # on a label activates the window without moving its focus.
  click_control "Number of rows:"
  sleep 1
  # The row box shows whatever count the run left: its class is enough.
  focus() { probe focus | tr -d '\r' | sed 's/^Edit|.*/Edit/'; }
  focus_is() {  # waits a little: activation comes back through the X server
    local n
    for n in 1 2 3 4 5 6 7 8 9 10; do [[ $(focus) == "$1" ]] && return 0; sleep 0.5; done
    equals "$(focus)" "$1"
  }
  check "the first control in the tab order has the focus" focus_is "Button|Exit"
  for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19; do
    xdotool key Tab
    sleep 0.3
    focus_path+=("$(focus)")
  done
  check "Tab walks the tab order" equals "${focus_path[*]}" \
    "Button|Apply && Save VeltranePaintBox| Button|Load Picture Button|Run at startup Button|Smooth Button|&Whole picture Button|Hide VeltranePicture|img320x240 VeltranePicture|Image1 VeltranePicture|Image502x52 Edit Button|Apply Button|Default msctls_trackbar32| msctls_trackbar32| Static|? Static|http://veltrane.example.org Button|Exit Button|Apply && Save"
  xdotool key Return
  check "Enter presses the focused button" equals "$(probe message 10000 | tr -d '\r')" "Please load a picture first!"
  probe message-ok
  sleep 1
  check "the focus comes back after the message box" focus_is "Button|Apply && Save"
  xdotool key space
  check "Space presses it too" equals "$(probe message 10000 | tr -d '\r')" "Please load a picture first!"
  probe message-ok
  sleep 1
  for i in 1 2 3 4 5 6; do xdotool key Tab; sleep 0.3; done
  check "Tab reaches Hide" equals "$(focus)" "Button|Hide"
  xdotool key Return
  sleep 1
  check "Enter on Hide hides the window" equals "$(probe info | tr -d '\r' | sed -n 's/^visible=//p')" "0"
  probe tray-click
  probe wait-visible 10000
  sleep 1
  check "after the tray click the focus is back on Hide" focus_is "Button|Hide"
  xdotool key shift+Tab
  check "Shift+Tab goes back to Whole picture" focus_is "Button|&Whole picture"
  xdotool key Tab
  check "Tab reaches Hide again" focus_is "Button|Hide"
  # A pattern chosen by the keyboard alone: the grid is one stop, the arrows
  # walk it as it shows, Enter chooses.
  xdotool key Tab
  sleep 0.3
  xdotool key Tab
  check "the grid's one stop is its first thumbnail" focus_is "VeltranePicture|Image1"
  xdotool key Right
  sleep 0.3
  xdotool key Down
  check "Right then Down reaches pattern 7" focus_is "VeltranePicture|Image7"
  xdotool key Return
  sleep 1
  check "Enter on pattern 7 writes accent 106" equals "$(reg_value "$accent" AccentId_v8.00)" "0x6a"
  # Both opacities from the keyboard: the strip, the row box, Apply and
  # Default lie between the grid and the first bar. (The shell is gone by
  # now: the value label tells what the bar did.)
  for i in 1 2 3 4 5; do xdotool key Tab; sleep 0.3; done
  check "Tab reaches the Start Screen bar" focus_is "msctls_trackbar32|"
  xdotool key Prior
  sleep 1
  check "Page Up on the Start Screen bar takes it a fifth down, to 224" probe has-text 224
  xdotool key Home
  sleep 1
  check "Home takes it to 100" probe has-text 100
  xdotool key Tab
  sleep 0.3
  xdotool key Tab
  check "Tab reaches the about label at the window's bottom right" focus_is "Static|?"
  xdotool key Return
  check "Enter on the about label shows the about box" equals \
    "$(probe message 10000 | tr -d '\r' | head -c 18)" "Veltrane v1.2 beta"
  probe message-ok
  sleep 1
  check "the focus comes back to the about label" focus_is "Static|?"
  xdotool key Tab
  check "the link is the last stop" focus_is "Static|http://veltrane.example.org"
  probe close
  probe wait-gone 20000
}
keyboard_checks

# "Whole picture": ticked by its access key, kept by "Apply && Save" across a
# restart, and followed by a slideshow change of a portrait picture.
whole_picture_checks() {
  local folder="$app/portraits" tall tall_win
  mkdir -p "$folder"
  tall="$folder/tall.png"
  tall_win=$(_shellsim_winpath "$tall")
  convert -size 900x1400 gradient:'#1d3557-#f1c27d' -fill '#e63946' -draw 'circle 450,500 450,650' "$tall"
  is_ticked() { probe checked "&Whole picture" | tr -d '\r'; }
  wine_exe "$exe" >/dev/null 2>&1 &
  answer_admin_warning
  probe wait-visible 30000
  sleep 2
  probe click "Load Picture"
  check "open dialog takes the landscape again" probe open-file "$(_shellsim_winpath "$picture")"
  sleep 3
  check "Whole picture starts unticked" equals "$(is_ticked)" "0"
  click_control "Number of rows:"
  sleep 1
  xdotool key alt+w
  sleep 1
  check "Alt+W ticks Whole picture" equals "$(is_ticked)" "1"
  probe click "Apply && Save"
  sleep 3
  check "Apply && Save stores WholePicture=1" equals "$(ini WholePicture)" "1"
  probe close
  probe wait-gone 20000
  wine_exe "$exe" >/dev/null 2>&1 &
  answer_admin_warning
  probe wait-visible 30000
  sleep 3
  check "after a restart Whole picture is ticked" equals "$(is_ticked)" "1"
  probe tray-menu
  sleep 1
  xdotool key f
  check "the folder picker takes the portrait folder" probe open-file "$(_shellsim_winpath "$folder")"
  sleep 2
  probe tray-menu
  sleep 1
  xdotool key n
  sleep 3
  check "a slideshow change brings the portrait" equals "$(ini Picture)" "$tall_win"
  check "and keeps the whole picture on" equals "$(ini WholePicture)" "1"
  check "the portrait's change shows no message" equals "$(probe message 2000 | tr -d '\r')" ""
  probe close
  probe wait-gone 20000
}
whole_picture_checks

# A full drive under the program's folder: the save at start-up needs one
# page more than is left, so the system's rewrite is cut at 4096 bytes while
# it answers that all went well. config.ini must keep every byte, the user is
# told, and nothing of the save is left beside it. The small drive is a tmpfs
# of its own, which only a root allowed to mount may make.
full_drive_checks() {
  local disk="$app-drive" page=4096 size
  mkdir -p "$disk"
  size=$(( ($(stat -c %s "$exe") / page + 8) * page ))
  if ! mount -t tmpfs -o "size=$size" tmpfs "$disk" 2>/dev/null; then
    echo "e2e: SKIPPED (not passed): the full drive, as mounting a small tmpfs is not allowed here"
    rmdir "$disk"
    return
  fi
  cp "$exe" "$disk/"
  # The slideshow's keys and another program's section, short of a page by
  # less than the keys the restore adds.
  {
    printf '[Settings]\r\nPicture=%s\r\nLeft=200\r\nTop=154\r\nWidth=160\r\nOpacity=200\r\n' \
      "$(_shellsim_winpath "$picture")"
    printf 'SlideshowFolder=C:\\Slides\r\nSlideshowMinutes=5\r\n[Other]\r\nnote='
  } >"$disk/config.ini"
  local pad=$(( page - 10 - $(stat -c %s "$disk/config.ini") ))
  { head -c "$pad" /dev/zero | tr '\0' n; printf '\r\n'; } >>"$disk/config.ini"
  cp "$disk/config.ini" "$app/config-before.ini"
  # Every page taken, then one given back: room for the copy, not for more.
  dd if=/dev/zero of="$disk/fill" bs=$page 2>/dev/null
  truncate -s "-$page" "$disk/fill"
  wine_exe "$disk/veltrane.exe" >/dev/null 2>&1 &
  answer_admin_warning
  check "a save on a full drive says it cannot write" equals "$(probe message 30000 | tr -d '\r')" \
    "Unable to write to $(_shellsim_winpath "$disk/config.ini")."
  probe message-ok
  probe wait-visible 30000
  check "a save on a full drive keeps config.ini byte for byte" cmp -s "$disk/config.ini" "$app/config-before.ini"
  check "a save on a full drive leaves no copy beside it" test ! -e "$disk/config.ini.new"
  probe close
  probe wait-gone 20000
  umount "$disk" 2>/dev/null || { sleep 3; umount "$disk"; } || umount -l "$disk"
  rmdir "$disk"
}
full_drive_checks

# A copy started while the running one is still starting (its elevation
# warning not answered yet) is told to ask again, and does until that copy is
# ready; then its picture is taken and it ends without a word.
late_handover_checks() {
  wine_exe "$exe" -hidden >/dev/null 2>&1 &
  check "a start waits on its warning" equals "$(probe message 30000 | tr -d '\r')" "$admin_warning"
  local late="$app/late.png"
  convert -size 900x600 "gradient:#2a9d8f-#e76f51" "$late"
  wine_exe "$exe" "$(_shellsim_winpath "$late")" >/dev/null 2>&1 &
  local late_pid=$!
  sleep 4
  check "the second copy keeps asking while the first is not ready" kill -0 "$late_pid"
  probe message-ok
  check "it ends once the first is ready" timeout 30 tail --pid=$late_pid -f /dev/null
  sleep 3
  check "its picture was taken and saved" equals "$(ini Picture)" "$(_shellsim_winpath "$late")"
  check "no message after it" no_second_window
  probe close
  probe wait-gone 20000
}
late_handover_checks

echo "e2e: $passed checks passed, $failed failed"
((failed == 0))
