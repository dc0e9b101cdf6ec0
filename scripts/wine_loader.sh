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
# VELTRANE_WINE32_LOADER and VELTRANE_WINE64_LOADER name other loaders, for
# tests only: a machine that can run 32-bit programs is then seen as one that
# cannot, while the check itself still runs.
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
