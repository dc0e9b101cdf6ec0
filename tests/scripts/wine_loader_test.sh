#!/usr/bin/env bash
# Checks scripts/wine_loader.sh with stand-in loaders: each program goes to the
# loader of its own architecture, the 32-bit check believes only a loader that
# runs, and where none runs the x86 programs go through a stand-in emulator, or
# are not run, with the reason. Nothing here runs Wine, QEMU or apt.
# Usage: tests/scripts/wine_loader_test.sh <win64 build> <win32 build>
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
win64=$1 win32=$2
work=$(mktemp -d /tmp/veltrane-loader-XXXXXX)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
check() {  # check <description> <command...>
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "loader: FAILED: $what"; fi
}
equals() { [[ $1 == "$2" ]] || { echo "loader:   got '$1', expected '$2'"; return 1; }; }

# A stand-in loader prints its name, the WINELOADER it was given and its arguments.
for name in wine32 wine64; do
  printf '#!/bin/sh\necho "%s loader=$WINELOADER $*"\n' "$name" >"$work/$name"
  chmod +x "$work/$name"
done
printf '#!/bin/sh\nexit 126\n' >"$work/broken"
chmod +x "$work/broken"

with() {  # with <32-bit loader> <64-bit loader> <command...>: in a fresh shell
  VELTRANE_WINE32_LOADER=$1 VELTRANE_WINE64_LOADER=$2 bash -c \
    'source "$0/scripts/wine_loader.sh"; "$@"' "$root" "${@:3}"
}

check "x64 program goes to the 64-bit loader" equals \
  "$(with "$work/wine32" "$work/wine64" wine_exe "$win64/veltrane.exe" -hidden)" \
  "wine64 loader=$work/wine64 $win64/veltrane.exe -hidden"
check "x86 program goes to the 32-bit loader" equals \
  "$(with "$work/wine32" "$work/wine64" wine_exe "$win32/veltrane.exe" -hidden)" \
  "wine32 loader=$work/wine32 $win32/veltrane.exe -hidden"
check "builtins go to the 64-bit loader" equals \
  "$(with "$work/wine32" "$work/wine64" wine64 reg add X)" "wine64 loader=$work/wine64 reg add X"
check "exported WINELOADER is the 64-bit one" equals \
  "$(with "$work/wine32" "$work/wine64" printenv WINELOADER)" "$work/wine64"
check "PE machine of the x64 program" equals "$(with x x pe_machine "$win64/veltrane.exe")" 8664
check "PE machine of the x86 program" equals "$(with x x pe_machine "$win32/veltrane.exe")" 014c
check "a 32-bit loader that runs is believed" with "$work/wine32" x wine_can_run_x86
check "a 32-bit loader that cannot execute is not" eval '! with "$work/broken" x wine_can_run_x86'
check "a missing 32-bit loader is not" eval '! with /nonexistent x wine_can_run_x86'

# How x86 programs run: natively, emulated, or not at all. The stand-in system
# keeps its loaders where Debian does, with Wine's libraries beside them.
sys=$work/usr
mkdir -p "$sys/lib/wine" "$sys/lib/i386-linux-gnu/wine" "$sys/share/wine"
cp "$work/broken" "$sys/lib/wine/wine"
cp "$work/wine64" "$sys/lib/wine/wine64"
printf '#!/bin/sh\necho server\n' >"$sys/lib/wine/wineserver"
chmod +x "$sys/lib/wine/wineserver"
# The stand-in emulator prints what it was asked to run and the DLL overrides.
printf '#!/bin/sh\necho "qemu $* overrides=$WINEDLLOVERRIDES"\n' >"$work/qemu"
printf '#!/bin/sh\n[ "$1" = --version ]\n' >"$work/qemu-no-wine"
chmod +x "$work/qemu" "$work/qemu-no-wine"

prepare() {  # prepare <32-bit loader> <qemu> <folder> <command...>: after wine_x86_prepare
  VELTRANE_WINE32_LOADER=$1 VELTRANE_WINE64_LOADER=$sys/lib/wine/wine64 VELTRANE_QEMU_I386=$2 \
    bash -c 'source "$0/scripts/wine_loader.sh"; wine_x86_prepare "$1" >/dev/null 2>&1
      mode() { echo "$WINE_X86_MODE|$WINE_X86_REASON"; }
      # A run as the test command starts it, in a shell of its own.
      in_run() { env "${WINE_X86_ENV[@]}" bash -c '\''source "$0/scripts/wine_loader.sh"; "$@"'\'' "$ROOT" "$@"; }
      ROOT=$0 "${@:2}"' "$root" "$3" "${@:4}"
}
emulated() { prepare "$sys/lib/wine/wine" "$work/qemu" "$work/emu" in_run "$@"; }
own=$work/emu/wine/lib/wine

check "a 32-bit loader that runs: native" equals "$(prepare "$work/wine32" x "$work/n" mode)" "native|"
check "a loader that cannot execute, an emulator that runs it: emulated" equals \
  "$(prepare "$sys/lib/wine/wine" "$work/qemu" "$work/emu" mode)" "emulated|"
check "x86 program: the real 32-bit loader under the emulator, named as Wine re-executes it" \
  equals "$(WINEDLLOVERRIDES= emulated wine_exe "$win32/veltrane.exe" -hidden)" \
  "qemu -0 $own/wine $own/wine-i386 $win32/veltrane.exe -hidden overrides=winedbg.exe=d"
check "the debugger stays off under the emulator, other overrides kept" equals \
  "$(WINEDLLOVERRIDES='mscoree,mshtml=' emulated wine_exe "$win32/veltrane.exe")" \
  "qemu -0 $own/wine $own/wine-i386 $win32/veltrane.exe overrides=mscoree,mshtml=;winedbg.exe=d"
check "x64 program and WINELOADER: the 64-bit loader beside the emulated one" equals \
  "$(emulated wine_exe "$win64/veltrane.exe")" "wine64 loader=$own/wine64 $win64/veltrane.exe"
check "the loaders are copies, so Wine finds the private folder from their real path" eval \
  '[[ $(realpath "$own/wine64") == "$own/wine64" && $(realpath "$own/wine-i386") == "$own/wine-i386" ]] &&
   cmp -s "$own/wine-i386" "$sys/lib/wine/wine" && cmp -s "$own/wine64" "$sys/lib/wine/wine64"'
check "the libraries and data are where Wine looks, relative to the private loaders" eval \
  '[[ -d $own/../i386-linux-gnu/wine && -d $own/../../share/wine && -x $own/wineserver ]]'
check "the system's own loader is left as it was" cmp -s "$sys/lib/wine/wine" "$work/broken"

no_fetch=$work/no-fetch
mkdir -p "$no_fetch"
printf '#!/bin/sh\necho "E: no network" >&2\nexit 100\n' >"$no_fetch/apt-get"
chmod +x "$no_fetch/apt-get"
while IFS='|' read -r what loader qemu reason; do
  check "not run: $what" equals \
    "$(PATH=$no_fetch:$PATH prepare "$loader" "$qemu" "$work/none" mode)" "none|$reason"
done <<EOF
no 32-bit loader|/nonexistent|$work/qemu|there is no 32-bit Wine loader at /nonexistent
an emulator that does not run|$sys/lib/wine/wine|/nonexistent|QEMU's emulator /nonexistent does not run
an emulator that cannot run Wine|$sys/lib/wine/wine|$work/qemu-no-wine|the 32-bit Wine loader does not start under $work/qemu-no-wine
no emulator to be had|$sys/lib/wine/wine||QEMU's emulator is not at hand: setup: apt has no source for $(. /etc/os-release && echo "$VERSION_CODENAME") main
EOF

# The emulator fetched as the test command fetches it, from a stand-in apt that
# logs its calls and serves a package holding the stand-in emulator.
fetch=$work/fetch
mkdir -p "$fetch/bin" "$fetch/pkg/DEBIAN" "$fetch/pkg/usr/bin"
printf 'Package: qemu-user\nVersion: 1\nArchitecture: all\nMaintainer: t <t@t>\nDescription: t\n' \
  >"$fetch/pkg/DEBIAN/control"
cp "$work/qemu" "$fetch/pkg/usr/bin/qemu-i386"
dpkg-deb --root-owner-group -Zgzip --build "$fetch/pkg" "$fetch/qemu-user_1_all.deb" >/dev/null
cat >"$fetch/bin/apt-get" <<EOF
#!/bin/bash
echo "\$*" >>"$fetch/calls"
case "\$*" in
  *indextargets*) echo http://mirror.invalid/debian/ ;;
  *" update") for a; do [[ \$a == Dir::Etc::SourceList=* ]] && cat "\${a#*=}"; done >>"$fetch/calls"; true ;;
  *" download qemu-user") cp "$fetch/qemu-user_1_all.deb" . ;;
  *) exit 100 ;;
esac
EOF
chmod +x "$fetch/bin/apt-get"
fetched() { PATH=$fetch/bin:$PATH prepare "$sys/lib/wine/wine" "" "$fetch/emu" mode; }
check "the emulator fetched when none is named: emulated" equals "$(fetched)" "emulated|"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
check "fetched from the backports of the system's own archive" \
  grep -qx "deb http://mirror.invalid/debian/ $codename-backports main" "$fetch/calls"
check "through a private apt configuration only" equals "$(grep -E ' (update|download)' "$fetch/calls" |
  grep -c -e "SourceList=$fetch/emu/.*SourceParts=/dev/null.*Lists=$fetch/emu/")" 2
check "the private apt folder is gone once the emulator is out" test ! -e "$fetch/emu/qemu/apt"
rm "$fetch/calls"
check "a fetched emulator is used again, apt left alone" eval \
  '[[ $(fetched) == "emulated|" && ! -e $fetch/calls ]]'

total=$((passed + failed))
if ((failed)); then
  echo "loader: $failed of $total checks failed"
  exit 1
fi
echo "loader: $passed checks passed"
