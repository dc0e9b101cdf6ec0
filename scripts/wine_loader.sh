# wine_loader.sh: runs Windows programs through the Wine loader of their own
# architecture. Source it from bash.
#
# Debian's `wine` wrapper takes the 32-bit loader for every program as soon as
# wine32 is installed, even where the kernel cannot execute 32-bit code; then
# every program fails, the 64-bit ones too. So nothing here goes through it:
#   wine64 <program|builtin> [args]   the 64-bit loader (reg, wineboot, x64 programs)
#   wine32 <program> [args]           the 32-bit loader (x86 programs only)
#   wine_exe <file.exe|.dll> [args]   the loader that matches the file's PE header
#   wine_can_run_x86                  true when this machine can execute the 32-bit loader
#   wine_x86_prepare <folder>         how x86 programs run here: natively, emulated, or not
# VELTRANE_WINE32_LOADER and VELTRANE_WINE64_LOADER name other loaders: the
# emulated runs set them, and tests use them to see a machine that can run
# 32-bit programs as one that cannot, while the check itself still runs.
WINE64_LOADER=${VELTRANE_WINE64_LOADER:-/usr/lib/wine/wine64}
WINE32_LOADER=${VELTRANE_WINE32_LOADER:-/usr/lib/wine/wine}
# Programs that Wine itself starts (a child process) find their loader here.
export WINELOADER=$WINE64_LOADER

wine64() { WINELOADER=$WINE64_LOADER "$WINE64_LOADER" "$@"; }
wine32() { WINELOADER=$WINE32_LOADER "$WINE32_LOADER" "$@"; }

# Prints the PE machine field of a Windows program: 8664 (x64) or 014c (x86).
pe_machine() {
  local pe
  pe=$(od -An -t u4 -j 60 -N 4 -- "$1" 2>/dev/null | tr -d ' ') || return 1
  [[ -n $pe ]] || return 1
  od -An -t x2 -j $((pe + 4)) -N 2 -- "$1" | tr -d ' '
}

wine_exe() {
  if [[ $(pe_machine "$1") == 014c ]]; then wine32 "$@"; else wine64 "$@"; fi
}

wine_can_run_x86() {
  [[ -x $WINE32_LOADER ]] && "$WINE32_LOADER" --version >/dev/null 2>&1
}

# wine_x86_prepare <folder>: decides how this machine runs x86 programs.
#   WINE_X86_MODE=native    the kernel executes the 32-bit loader
#   WINE_X86_MODE=emulated  it does not, but QEMU's user-mode emulator does; a
#                           run started with `env "${WINE_X86_ENV[@]}"` goes
#                           through a private loader folder built in <folder>
#   WINE_X86_MODE=none      neither; WINE_X86_REASON says why
# The emulator is VELTRANE_QEMU_I386 when set, else scripts/setup.sh fetches it.
wine_x86_prepare() {
  local folder=$1
  WINE_X86_ENV=()
  WINE_X86_REASON=
  if wine_can_run_x86; then
    WINE_X86_MODE=native
    return 0
  fi
  WINE_X86_MODE=none
  if [[ ! -x $WINE32_LOADER ]]; then
    WINE_X86_REASON="there is no 32-bit Wine loader at $WINE32_LOADER"
    return 1
  fi
  local qemu=${VELTRANE_QEMU_I386:-} err
  if [[ -z $qemu ]]; then
    echo "x86: this kernel cannot execute 32-bit programs; setting up QEMU's emulator" >&2
    err=$(mktemp)
    qemu=$(bash "$(dirname "${BASH_SOURCE[0]}")/setup.sh" --x86-emulator "$folder/qemu" 2>"$err")
    if [[ -z $qemu ]]; then
      cat "$err" >&2
      WINE_X86_REASON="QEMU's emulator is not at hand: $(grep . "$err" | tail -n 1)"
      rm -f "$err"
      return 1
    fi
    rm -f "$err"
  fi
  if ! "$qemu" --version >/dev/null 2>&1; then
    WINE_X86_REASON="QEMU's emulator $qemu does not run"
    return 1
  fi
  local loaders
  loaders=$(_wine_emulated_loaders "$folder/wine" "$qemu") || {
    WINE_X86_REASON="the private Wine loader folder cannot be made in $folder/wine"
    return 1
  }
  if ! VELTRANE_WINE32_LOADER=$loaders/wine bash -c \
    'source "$0"; wine_can_run_x86' "${BASH_SOURCE[0]}"; then
    WINE_X86_REASON="the 32-bit Wine loader does not start under $qemu"
    return 1
  fi
  WINE_X86_MODE=emulated
  WINE_X86_ENV=(VELTRANE_WINE32_LOADER="$loaders/wine" VELTRANE_WINE64_LOADER="$loaders/wine64")
}

# Wine re-executes "wine" from the folder of the running loader (wine64 does
# so for every x86 program it starts), and finds its libraries and data
# relative to that folder. So the emulated loaders live in a copy of the
# system's loader folder, inside a tree of links that mirrors the two folders
# above it: there "wine" is a script that runs the real 32-bit loader under
# the emulator, and "wine64" a copy of the real one, so that its children find
# that script. Prints the private loader folder.
_wine_emulated_loaders() {
  local tree=$1 qemu=$2
  local loaders lib top entry
  loaders=$(cd "$(dirname "$WINE32_LOADER")" && pwd -P) || return 1
  lib=$(dirname "$loaders")
  top=$(dirname "$lib")
  rm -rf "$tree" || return 1
  mkdir -p "$tree" || return 1
  for entry in "${top%/}"/* "${top%/}"/.[!.]*; do
    [[ -e $entry && $entry != "$lib" ]] && ln -s "$entry" "$tree/"
  done
  local mine
  mine=$tree/$(basename "$lib")
  mkdir -p "$mine" || return 1
  for entry in "${lib%/}"/* "${lib%/}"/.[!.]*; do
    [[ -e $entry && $entry != "$loaders" ]] && ln -s "$entry" "$mine/"
  done
  mine=$mine/$(basename "$loaders")
  mkdir -p "$mine" || return 1
  for entry in "$loaders"/*; do
    [[ -e $entry ]] && ln -s "$entry" "$mine/"
  done
  rm -f "$mine/wine" "$mine/wine64" "$mine/wine-preloader" "$mine/wine64-preloader"
  # Copies, not links: Wine takes its folder from the real path of the loader.
  cp "$WINE32_LOADER" "$mine/wine-i386" && cp "$WINE64_LOADER" "$mine/wine64" || return 1
  # -0 keeps the name Wine re-executes. A crash must not start the debugger:
  # under the emulator it deadlocks, and the run would hang until killed.
  cat >"$mine/wine" <<EOF || return 1
#!/bin/sh
WINEDLLOVERRIDES="\${WINEDLLOVERRIDES:+\$WINEDLLOVERRIDES;}winedbg.exe=d" \\
  exec $(printf %q "$qemu") -0 "\$0" $(printf %q "$mine/wine-i386") "\$@"
EOF
  chmod +x "$mine/wine" && echo "$mine"
}
