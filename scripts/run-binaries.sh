#!/usr/bin/env bash
# Runs each test program of a build once as one process, its tests shuffled, as
# a developer runs it directly: ctest runs one test per process, so state that
# one test leaves behind for the next (settings, caches, windows, timers, a
# pending exit) fails here. Every program gets the same seed, printed first.
# Usage: scripts/run-binaries.sh [build-dir] [seed]   (default: build, a new seed)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
if [ ! -d "$build" ]; then
  echo "No build in $build; build it first (scripts/setup.sh)." >&2
  exit 1
fi
build="$(cd "$build" && pwd)"
seed="${2:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}"

# The programs ctest knows, each once, in its order. ctest writes a log of
# every listing into the folder it lists; it lists the build from a folder
# of its own, so the build's last test log stays.
listing="$(mktemp -d)"
trap 'rm -rf "$listing"' EXIT
printf 'subdirs([==[%s]==])\n' "$build" >"$listing/CTestTestfile.cmake"
mapfile -t programs < <(ctest --test-dir "$listing" -N -V |
  sed -n 's/^[0-9]*: Test command: \(.*\) "--gtest_filter=.*/\1/p' | awk '!seen[$0]++')
if [ ${#programs[@]} -eq 0 ]; then
  echo "No test programs found in $build." >&2
  exit 1
fi

echo "Each test program as one process, shuffled with seed $seed" \
  "(scripts/run-binaries.sh $build $seed repeats this order)"
log="$listing/log"
failed=()
for program in "${programs[@]}"; do
  start=$SECONDS
  # As ctest runs them: on Qt's offscreen platform, in the program's folder; a
  # program that hangs fails after 15 minutes instead of holding up the run.
  if (cd "$(dirname "$program")" && QT_QPA_PLATFORM=offscreen timeout 900 "$program" \
        --gtest_shuffle --gtest_random_seed="$seed") >"$log" 2>&1; then
    echo "Passed  ${program#"$build"/} ($((SECONDS - start)) s)"
  else
    status=$?
    cat "$log"
    echo "FAILED  ${program#"$build"/} (exit status $status, $((SECONDS - start)) s)"
    failed+=("${program#"$build"/}")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "${#failed[@]} of ${#programs[@]} test programs failed with seed $seed: ${failed[*]}" >&2
  exit 1
fi
echo "All ${#programs[@]} test programs passed as one process each, seed $seed."
