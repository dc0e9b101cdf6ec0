# wine_env.sh: a private Wine prefix and display for one run. Source it.
#   wine_env_start <name>  makes a fresh prefix reporting Windows 8, starts Xvfb
#                          when there is no display, and sets WINEPREFIX/DISPLAY.
#   wine_env_set_version <win7|win8>
#   wine_env_stop          ends this run's wineserver and Xvfb, removes the prefix.
source "$(dirname "${BASH_SOURCE[0]}")/wine_loader.sh"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
WINE_ENV_XVFB_PID=
WINE_ENV_OWN_PREFIX=

wine_env_start() {
  local name=$1
  if [[ -z ${DISPLAY:-} ]]; then
    local n
    for n in $(seq 90 140); do
      [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
      Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
      WINE_ENV_XVFB_PID=$!
      export DISPLAY=":$n"
      break
    done
    local i
    for i in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
  fi
  WINEPREFIX=$(mktemp -d "/tmp/veltrane-$name-XXXXXX")
  export WINEPREFIX
  WINE_ENV_OWN_PREFIX=$WINEPREFIX
  wine64 wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  wine_env_set_version win8
  # Wine has no Segoe UI and falls back to a wider face, which the window's
  # fixed layout cannot hold; this one has close enough widths.
  wine64 reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' \
    /d 'DejaVu Sans Condensed' /f >/dev/null 2>&1
}

# Takes effect for programs started afterwards. No waiting for the server
# here: other programs of the prefix may be running.
wine_env_set_version() {
  wine64 reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1
}

wine_env_stop() {
  [[ -n $WINE_ENV_OWN_PREFIX ]] && { wineserver -k 2>/dev/null || true; rm -rf "$WINE_ENV_OWN_PREFIX"; }
  [[ -n $WINE_ENV_XVFB_PID ]] && { kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true; }
  WINE_ENV_OWN_PREFIX=
  WINE_ENV_XVFB_PID=
}
