#!/usr/bin/env bash
# Builds Veltrane and starts it. On Linux it runs under Wine in a fresh prefix
# that reports Windows 8, on a Wine virtual desktop (so the taskbar and its
# notification area exist), beside the simulated Windows 8 shell; on Xvfb
# when there is no display. Prints where it saved a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh win64
build=$root/build/win64
source scripts/wine_env.sh
source scripts/shellsim.sh

app=$root/build/run
mkdir -p "$app"
cp "$build/veltrane.exe" "$app/"
trap 'shellsim_stop "$build" >/dev/null 2>&1 || true; wine_env_stop' EXIT
wine_env_start run
shellsim_setup "$WINEPREFIX" "$build"
SHELLSIM_LOG=$app/shellsim.log shellsim_start "$build" >/dev/null
wine64 "$app/veltrane.exe" "$@" >/dev/null 2>&1 &
program=$!
probe() { wine64 "$build/veltrane_probe.exe" "$@"; }
probe wait-window 30000 || true
if [[ -n $WINE_ENV_XVFB_PID ]]; then
  # Nobody can click here: answer Wine's elevation warning (Wine runs every
  # program as administrator) so the screenshot shows the window.
  probe message 5000 >/dev/null && probe message-ok
fi
probe wait-visible 30000 || true
sleep 2
shot=$app/screenshot.png
import -window root "$shot" && echo "run: screenshot saved to $shot"

if [[ -n $WINE_ENV_XVFB_PID ]]; then
  echo "run: the program runs on a virtual display (no screen here); the screenshot shows it."
  if [[ -t 0 ]]; then
    read -r -p "run: press Enter to stop it " _
  fi
else
  echo "run: close the Veltrane window to end."
  wait "$program" || true
fi
