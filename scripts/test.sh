#!/usr/bin/env bash
# Runs every test: native unit tests, the same under ASan/UBSan, every fuzz
# corpus replayed through its target, the Windows test binary under Wine for
# x64 and x86, the simulated shell's own check, and an end-to-end run of the
# real program (x64 and x86) under Wine and Xvfb. Installs what it needs first.
# Where the kernel cannot execute 32-bit programs, the x86 runs are built but
# reported as not run (VELTRANE_WINE32_LOADER=/nonexistent shows that path).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
# The x86 programs are built everywhere (their compile is a check), but only a
# kernel that executes 32-bit code can run them. Asked once, of the loader itself.
source scripts/wine_loader.sh
x86_skip=
wine_can_run_x86 || x86_skip="not run (this machine cannot execute 32-bit programs)"
bash scripts/build.sh native asan win64 win32 || { echo "test: build failed"; exit 1; }

status=0
summary=()
run() {  # run <name> <command...>: keeps the last line a runner prints as its summary
  local name=$1; shift
  echo "=== $name"
  local log
  log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local last
  last=$(grep -E '\[  PASSED  \]|\[  FAILED  \]|checks passed|tests? ran' "$log" | tail -n 1)
  summary+=("$name: ${last:-no summary} (exit $rc)")
  ((rc == 0)) || status=1
  rm -f "$log"
}
skipped=0
skip() {  # skip <name> <why>: a run left out, said as such and never counted as passed
  echo "=== $1: $2"
  summary+=("$1: $2")
  skipped=$((skipped + 1))
}

run "Wine loader choice" bash tests/scripts/wine_loader_test.sh build/win64 build/win32
run "native unit tests" build/native/veltrane_tests --gtest_brief=1
run "native unit tests, ASan+UBSan" env ASAN_OPTIONS=detect_leaks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 build/asan/veltrane_tests --gtest_brief=1
run "fuzz corpora replayed" bash scripts/fuzz.sh --replay
for tree in win64 win32; do
  if [[ $tree == win32 && -n $x86_skip ]]; then
    skip "Windows tests under Wine, $tree" "$x86_skip"
    continue
  fi
  run "Windows tests under Wine, $tree" bash -c '
    source scripts/wine_env.sh; trap wine_env_stop EXIT; wine_env_start wintests
    wine_exe "build/$1/veltrane_wintests.exe" --gtest_brief=1' _ "$tree"
done
run "simulated shell" bash tools/test_shellsim.sh build/win64
run "end to end, win64" bash tests/e2e/smoke.sh build/win64
if [[ -n $x86_skip ]]; then
  skip "end to end, win32" "$x86_skip"
else
  run "end to end, win32" bash tests/e2e/smoke.sh build/win32
fi

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
((skipped)) && echo "test: $skipped runs NOT RUN on this machine; the rest decide the result"
exit $status
