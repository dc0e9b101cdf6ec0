#!/usr/bin/env bash
# Installs what building and testing need, from Debian packages, when missing.
#   bash scripts/setup.sh --x86-emulator DIR
# instead puts QEMU's user-mode emulator for 32-bit x86 programs into DIR and
# prints its path, changing nothing on the system (see x86_emulator below).
set -euo pipefail

# On a kernel that cannot execute 32-bit programs, the x86 runs go through
# QEMU. The release's own QEMU takes over a minute to start each 32-bit Wine
# process, so the emulator comes from the release's backports, through a
# private apt configuration: the system's sources, preferences and installed
# packages stay as they are. The archive is the one the system already uses.
x86_emulator() {
  local dir=$1
  local qemu=$dir/usr/bin/qemu-i386
  if "$qemu" --version >/dev/null 2>&1; then
    echo "$qemu"
    return
  fi
  local codename mirror
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [[ -n $codename ]] || { echo "setup: /etc/os-release names no release" >&2; return 1; }
  mirror=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' \
    "Release: $codename" 'Identifier: Packages' 'Component: main' | head -n 1) || mirror=
  [[ -n $mirror ]] || { echo "setup: apt has no source for $codename main" >&2; return 1; }
  local apt=$dir/apt
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  echo "deb $mirror $codename-backports main" >"$apt/sources.list"
  local opts=(-q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
    -o APT::Architectures="$(dpkg --print-architecture)" -o APT::Sandbox::User="$(id -un)")
  echo "setup: fetching QEMU's user-mode emulator from $codename-backports" >&2
  apt-get "${opts[@]}" update >&2 || { echo "setup: apt-get update of $codename-backports failed" >&2; return 1; }
  (cd "$apt" && apt-get "${opts[@]}" download qemu-user >&2) ||
    { echo "setup: $codename-backports offers no qemu-user" >&2; return 1; }
  dpkg-deb --fsys-tarfile "$apt"/qemu-user_*.deb | tar -x -C "$dir" ./usr/bin/qemu-i386 ||
    { echo "setup: the qemu-user package holds no qemu-i386" >&2; return 1; }
  rm -rf "$apt"
  "$qemu" --version >&2 || { echo "setup: $qemu does not run" >&2; return 1; }
  echo "$qemu"
}
if [[ ${1:-} == --x86-emulator ]]; then
  mkdir -p "$2"
  x86_emulator "$(cd "$2" && pwd)"
  exit
fi

packages=(
  cmake ninja-build g++ pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev
  libstb-dev libpixman-1-dev
  libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
  wine wine64 xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core fonts-dejavu-extra
  clang libclang-rt-14-dev
)
# Wine's 32-bit side runs the x86 program; it comes from the i386 architecture.
packages+=(wine32:i386)

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: adding the i386 architecture"
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
