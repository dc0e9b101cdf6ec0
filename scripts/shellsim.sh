# shellsim.sh: helpers for the simulated Windows 8 shell under Wine.
# Source it from bash; every function works on the current WINEPREFIX and
# DISPLAY, and runs each Windows program through the loader of its own
# architecture (wine_loader.sh).
#
# <build_dir> is a MinGW build tree (e.g. build-tools-win); the tools are
# looked for in <build_dir>/tools/, then in <build_dir> itself.
#
#   shellsim_install_patterns <prefix> <build_dir>
#       Puts our imageres.dll (pattern thumbnails, previews, colour strip) into
#       <prefix>/drive_c/windows/system32/ (syswow64/ for a 32-bit build),
#       keeping any DLL already there as imageres.dll.wine-orig.
#   shellsim_install_taskman <prefix> <build_dir>
#       Installs the shell as system32/taskman.exe (the same rule). Wine's default window
#       procedure runs taskman.exe for WM_SYSCOMMAND/SC_TASKLIST, so with this
#       in place that command brings the simulated Start Screen forward (the
#       report's start_screen_shows counts it).
#   shellsim_seed_registry
#       Creates the current user's Accent and Grid keys, empty, as a Windows 8
#       user profile has them. Values are left to the caller.
#   shellsim_setup <prefix> <build_dir>
#       All three above, and every program of the prefix on one Wine virtual
#       desktop of the display's size with a taskbar, whose notification area
#       holds tray icons (a bare X display has none): what the end-to-end run
#       and scripts/run.sh both do before starting the shell.
#   shellsim_start <build_dir> [shell options...]
#       Starts the shell in the background and waits (up to 15 s) until its
#       launcher window exists. Options: --searchpane-ms N (default 5000),
#       --no-hook, --no-hotkey, --no-launcher (the shell runs without its
#       launcher until shellsim_add_launcher; the wait is then for the shell
#       alone). Output goes to $SHELLSIM_LOG (default <prefix>/shellsim.log).
#       Returns non-zero if the shell never appears.
#   shellsim_add_launcher <build_dir>
#       The running shell makes its launcher (and tile surface) now.
#   shellsim_restart <build_dir>
#       The shell restarts as Explorer does: its launcher, tile surface and
#       panes are destroyed and made anew, then "TaskbarCreated" is broadcast
#       to every top-level window. Returns once the new launcher exists.
#   shellsim_report <build_dir> <file>
#       Writes key=value lines about the running shell to <file> (a Linux
#       path). Returns 0 while a shell runs, 2 when none does (running=0).
#   shellsim_value <file> <key>
#       Prints one value from a report.
#   shellsim_stop <build_dir>
#       Closes the shell and waits for its process to end.
#
# Report keys: running; launcher_/tiles_ hwnd, exstyle (hex), layered (0/1),
# visible, alpha (from GetLayeredWindowAttributes, 'none' when unavailable),
# rect; searchpane, settingspane (0/1: open now); foreground (class of the
# foreground window); searchpane_opens, settingspane_opens, winq_by_hook,
# winq_by_hotkey, wini, end_keys, enter_keys, start_screen_shows,
# launcher_exstyle_changes, tiles_exstyle_changes, display_changes (counters
# since start); tile_rows (rows the tiles show: taken from
# Layout_MaximumRowCount at start and at each Win+Q, 4 without it);
# hook_installed, hotkey_registered, assoc_registered (SHChangeNotifyRegister
# accepted the shell), shell_pid, launchers_made (launcher windows made since
# start), launcher_alpha_given (the alpha another program last set on the
# launcher, read now or just before its layered style was last taken off,
# which forgets it; -1 for none since the launcher was made); accent_id and max_rows (registry, 'none'
# when absent); screen (WxH); events: what the shell saw, in order, comma
# separated:
#   winq:held / wini:held    Win+Q / Win+I, the Windows key down across the
#                            letter's press and release
#   winq:let-go / wini:let-go  the Windows key came up before the letter
#   q:no-win / i:no-win      the letter without the Windows key (no combination)
#   end:settings / enter:settings    the key reached the settings pane that
#                            Win+I opened (it takes the keyboard focus)
#   end:elsewhere / enter:elsewhere  the key went to another window
#   tasklist                 WM_SYSCOMMAND SC_TASKLIST (Wine's default window
#                            procedure runs taskman.exe, which is the shell)
#   show-start               --show-start
#   assoc-changed            SHChangeNotify(SHCNE_ASSOCCHANGED) arrived (Wine 8
#                            delivers it to no window, so there it never shows)

source "$(dirname "${BASH_SOURCE[0]}")/wine_loader.sh"

_shellsim_tool() {
  local dir=$1 name=$2
  if [[ -f $dir/tools/$name ]]; then
    echo "$dir/tools/$name"
  elif [[ -f $dir/$name ]]; then
    echo "$dir/$name"
  else
    echo "shellsim: $name not found under $dir" >&2
    return 1
  fi
}

_shellsim_winpath() {
  local path
  path=$(realpath -m -- "$1") || return 1
  echo "Z:${path//\//\\}"
}

# The folder that a program built like <file> sees as system32: a 32-bit
# program in a 64-bit prefix is sent to syswow64.
_shellsim_sysdir() {
  local prefix=$1 file=$2
  if [[ $(pe_machine "$file") == 014c && -d $prefix/drive_c/windows/syswow64 ]]; then
    echo "$prefix/drive_c/windows/syswow64"
  else
    echo "$prefix/drive_c/windows/system32"
  fi
}

shellsim_install_patterns() {
  local prefix=${1:?prefix} dll sys
  dll=$(_shellsim_tool "${2:?build_dir}" imageres.dll) || return 1
  sys=$(_shellsim_sysdir "$prefix" "$dll")
  [[ -d $sys ]] || { echo "shellsim: no $sys (run wineboot first)" >&2; return 1; }
  if [[ -e $sys/imageres.dll && ! -e $sys/imageres.dll.wine-orig ]]; then
    mv -- "$sys/imageres.dll" "$sys/imageres.dll.wine-orig" || return 1
  fi
  cp -- "$dll" "$sys/imageres.dll"
}

shellsim_install_taskman() {
  local prefix=${1:?prefix} exe sys
  exe=$(_shellsim_tool "${2:?build_dir}" veltrane-shellsim.exe) || return 1
  sys=$(_shellsim_sysdir "$prefix" "$exe")
  [[ -d $sys ]] || { echo "shellsim: no $sys (run wineboot first)" >&2; return 1; }
  cp -- "$exe" "$sys/taskman.exe"
}

shellsim_seed_registry() {
  local key
  for key in 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Accent' \
             'HKCU\Software\Microsoft\Windows\CurrentVersion\ImmersiveShell\Grid'; do
    wine64 reg add "$key" /f >/dev/null 2>&1 || return 1
  done
}

shellsim_setup() {
  shellsim_install_patterns "$@" && shellsim_install_taskman "$@" && shellsim_seed_registry ||
    return 1
  local size
  size=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ && !size { size = $2 } END { print size }') || true
  wine64 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1 &&
    wine64 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell \
      /d "${size:-1280x800}" /f >/dev/null 2>&1 &&
    wineserver -w
}

shellsim_start() {
  local exe log
  exe=$(_shellsim_tool "${1:?build_dir}" veltrane-shellsim.exe) || return 1
  shift
  log=${SHELLSIM_LOG:-${WINEPREFIX:?WINEPREFIX not set}/shellsim.log}
  wine_exe "$exe" "$@" >"$log" 2>&1 &
  SHELLSIM_PID=$!
  wine_exe "$exe" --wait 15000 || {
    echo "shellsim: the shell did not appear (log: $log)" >&2
    return 1
  }
}

shellsim_report() {
  local exe file
  exe=$(_shellsim_tool "${1:?build_dir}" veltrane-shellsim.exe) || return 1
  file=$(_shellsim_winpath "${2:?file}") || return 1
  wine_exe "$exe" --report "$file"
}

shellsim_value() {
  sed -n "s/^${2:?key}=//p" "${1:?file}" | head -n 1
}

shellsim_add_launcher() {
  local exe
  exe=$(_shellsim_tool "${1:?build_dir}" veltrane-shellsim.exe) || return 1
  wine_exe "$exe" --add-launcher
}

shellsim_restart() {
  local exe
  exe=$(_shellsim_tool "${1:?build_dir}" veltrane-shellsim.exe) || return 1
  wine_exe "$exe" --restart
}

shellsim_stop() {
  local exe rc=0
  exe=$(_shellsim_tool "${1:?build_dir}" veltrane-shellsim.exe) || return 1
  wine_exe "$exe" --quit || rc=$?
  # 2 means no shell was running, which is what stopping wants.
  [[ $rc -eq 2 ]] && rc=0
  if [[ -n ${SHELLSIM_PID:-} ]]; then
    wait "$SHELLSIM_PID" 2>/dev/null
    unset SHELLSIM_PID
  fi
  return "$rc"
}
