#!/usr/bin/env bash
# Runs the explorer (random sequences of what a user, the desktop and other
# programs do, with the README's promises checked after every step) again and
# again with new seeds for MINUTES minutes (10 unless given), and stops at the
# first failure with its shrunk steps and the line that replays it.
# VELTRANE_EXPLORE_SKIP, _RUNS and _STEPS are passed on (see
# tests/explore/explore_test.cpp).
# Usage: scripts/explore.sh [MINUTES]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
tests=${VELTRANE_EXPLORE_TESTS:-$root/build/native/veltrane_tests}
[[ -x $tests ]] || VELTRANE_JOBS=${VELTRANE_JOBS:-4} bash "$root/scripts/build.sh" native >/dev/null
end=$(($(date +%s) + minutes * 60))
runs=0
sequences=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
while (($(date +%s) < end)); do
  seed=$(od -An -N8 -tu8 /dev/urandom | tr -d ' ')
  RC_PARAMS="seed=$seed" "$tests" --gtest_filter=Explore.PromisesHoldInEveryOrder \
    >"$log" 2>&1
  rc=$?
  runs=$((runs + 1))
  if ((rc != 0)); then
    echo
    sed -n '/Falsifiable/,/gtest_filter=Explore/p' "$log" | grep -v '^$'
    grep -q Falsifiable "$log" || tail -n 30 "$log"
    echo "explore: failed on run $runs (seed $seed) after $sequences sequences without a fault"
    exit 1
  fi
  done_now=$(sed -n 's/^explored \([0-9]*\) sequences.*/\1/p' "$log")
  sequences=$((sequences + ${done_now:-0}))
  printf '\rexplore: %d runs, %d sequences, nothing found, %d s left   ' "$runs" "$sequences" \
    $((end - $(date +%s) > 0 ? end - $(date +%s) : 0))
done
echo
echo "explore: $runs runs, $sequences sequences in $minutes min, nothing found"
