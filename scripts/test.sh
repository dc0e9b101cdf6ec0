#!/usr/bin/env bash
# Runs every test: native unit tests, the same under ASan/UBSan, every fuzz
# corpus replayed through its target, the Windows test binary under Wine for
# x64 and x86, the simulated shell's own check, and an end-to-end run of the
# real program (x64 and x86) under Wine and Xvfb. Installs what it needs first.
# Where the kernel cannot execute 32-bit programs, the x86 runs go through
# QEMU's user-mode emulator, fetched without touching the system; only where
# even that fails are they reported as not run, with the reason.
# VELTRANE_WINE32_LOADER=/nonexistent shows that path.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
# The x86 programs are built everywhere (their compile is a check), but only a
# kernel that executes 32-bit code, or the emulator, can run them.
source scripts/wine_loader.sh
wine_x86_prepare "$root/build/x86-emulation"
x86=(win32)
x86_skip=
case $WINE_X86_MODE in
  # A crash under the emulator could still hang where it would end natively;
  # the time limit keeps one such run from taking all of CI's. Measured on two
  # cores under a load average of 25: 6.5 and 15.5 minutes.
  emulated) x86=("win32 (emulated)" timeout -k 60 1800 env "${WINE_X86_ENV[@]}") ;;
  none) x86_skip="not run (this machine cannot execute 32-bit programs, and $WINE_X86_REASON)" ;;
esac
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
  ((rc == 124)) && last="timed out${last:+, last seen: $last}"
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
# The explorer's sequences come from one seed here, so a run gives the same
# answer each time; scripts/explore.sh goes on with new seeds, and RC_PARAMS
# from the caller takes its place.
export RC_PARAMS=${RC_PARAMS:-seed=20270105}
run "native unit tests" build/native/veltrane_tests --gtest_brief=1
run "native unit tests, ASan+UBSan" env ASAN_OPTIONS=detect_leaks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 build/asan/veltrane_tests --gtest_brief=1
run "fuzz corpora replayed" bash scripts/fuzz.sh --replay
run "Windows tests under Wine, win64" bash -c '
  source scripts/wine_env.sh; trap wine_env_stop EXIT; wine_env_start wintests
  wine_exe build/win64/veltrane_wintests.exe --gtest_brief=1'
if [[ -n $x86_skip ]]; then
  skip "Windows tests under Wine, ${x86[0]}" "$x86_skip"
else
  run "Windows tests under Wine, ${x86[0]}" "${x86[@]:1}" bash -c '
    source scripts/wine_env.sh; trap wine_env_stop EXIT; wine_env_start wintests
    wine_exe build/win32/veltrane_wintests.exe --gtest_brief=1'
fi
run "simulated shell" bash tools/test_shellsim.sh build/win64
run "end to end, win64" bash tests/e2e/smoke.sh build/win64
run "end to end, a screen that turns, win64" bash tests/e2e/turn.sh build/win64
if [[ -n $x86_skip ]]; then
  skip "end to end, ${x86[0]}" "$x86_skip"
else
  run "end to end, ${x86[0]}" "${x86[@]:1}" bash tests/e2e/smoke.sh build/win32
fi

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
((skipped)) && echo "test: $skipped runs NOT RUN on this machine; the rest decide the result"
exit $status
