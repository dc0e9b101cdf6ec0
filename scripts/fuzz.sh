#!/usr/bin/env bash
# libFuzzer targets of fuzz/, built with clang, ASan and UBSan against the
# headless desktop.
#   scripts/fuzz.sh TARGET SECONDS [FLAGS...]
#                                    fuzz one target (fuzz/TARGET.cpp) for a while,
#                                    with more libFuzzer flags if given (such as
#                                    -len_control=0 to try long inputs at once);
#                                    new inputs go to build/fuzz-corpus/TARGET,
#                                    crashes to build/fuzz-crashes/TARGET
#   scripts/fuzz.sh --replay         run every file of every fuzz/corpus/<target>
#                                    through its target once (no fuzzing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build() {
  if [[ ! -f build/fuzz/build.ninja ]]; then
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELTRANE_FUZZ=ON -DVELTRANE_BENCHMARKS=OFF >/dev/null
  fi
  ninja -C build/fuzz -j "$(nproc)" "$@"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [[ ${1:-} == --replay ]]; then
  targets=()
  for src in fuzz/*.cpp; do targets+=("fuzz_$(basename "$src" .cpp)"); done
  build "${targets[@]}"
  failed=0 files=0
  for src in fuzz/*.cpp; do
    name=$(basename "$src" .cpp)
    corpus=fuzz/corpus/$name
    [[ -d $corpus ]] || { echo "fuzz: $name has no corpus folder $corpus"; failed=1; continue; }
    n=$(find "$corpus" -type f | wc -l)
    if build/fuzz/fuzz_"$name" -runs=0 "$corpus" >"build/fuzz-replay-$name.log" 2>&1; then
      echo "fuzz: $name replayed $n files"
      files=$((files + n))
    else
      echo "fuzz: $name FAILED on its corpus:"; tail -n 30 "build/fuzz-replay-$name.log"; failed=1
    fi
  done
  ((failed == 0)) && echo "fuzz replay: $files corpus files, all checks passed"
  exit $failed
fi

name=${1:?usage: scripts/fuzz.sh TARGET SECONDS | --replay}
seconds=${2:?usage: scripts/fuzz.sh TARGET SECONDS | --replay}
[[ -f fuzz/$name.cpp ]] || { echo "fuzz: no target fuzz/$name.cpp" >&2; exit 64; }
build "fuzz_$name"
mkdir -p "build/fuzz-corpus/$name" "build/fuzz-crashes/$name"
shift 2
exec build/fuzz/fuzz_"$name" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="build/fuzz-crashes/$name/" "$@" "build/fuzz-corpus/$name" "fuzz/corpus/$name"
