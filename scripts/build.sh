#!/usr/bin/env bash
# Builds the native tree (tests, benchmarks), the sanitizer tree and the two
# Windows trees, each Windows tree with its own test program, probe and
# simulated shell. Usage: scripts/build.sh [native|asan|win64|win32]...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VELTRANE_JOBS:-$(nproc)}

configure_and_build() {
  local dir=$1; shift
  local targets=$1; shift
  if [[ ! -f $root/build/$dir/build.ninja ]]; then
    cmake -S "$root" -B "$root/build/$dir" -G Ninja "$@" >/dev/null
  fi
  # shellcheck disable=SC2086
  ninja -C "$root/build/$dir" -j "$jobs" $targets
}

trees=("$@")
((${#trees[@]})) || trees=(native asan win64 win32)
for t in "${trees[@]}"; do
  echo "build: $t"
  case $t in
    native) configure_and_build native "" -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
    asan) configure_and_build asan veltrane_tests -DCMAKE_BUILD_TYPE=Debug \
      -DVELTRANE_SANITIZE=ON -DVELTRANE_BENCHMARKS=OFF ;;
    win64) configure_and_build win64 "" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" ;;
    win32) configure_and_build win32 "" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" ;;
    *) echo "build: unknown tree $t" >&2; exit 64 ;;
  esac
done
