#!/usr/bin/env bash
# Checks that scripts/run-binaries.sh leaves the build it is given as it
# was: the last test log of the build's own ctest run stays, and a build
# without one gets none.
# Usage: tests/scripts/run-binaries-log-test.sh [path to run-binaries.sh]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
script="${1:-$here/scripts/run-binaries.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/passes"
chmod +x "$work/bin/passes"

failures=0
for logged in yes no; do
  build="$work/build-$logged"
  mkdir -p "$build"
  echo "add_test(passes.Case \"$work/bin/passes\" \"--gtest_filter=Case\")" >"$build/CTestTestfile.cmake"
  if [ "$logged" = yes ]; then
    mkdir -p "$build/Testing/Temporary"
    echo "the build's own last run" >"$build/Testing/Temporary/LastTest.log"
  fi
  before="$(cd "$build" && find . -print0 | sort -z | xargs -0 stat -c '%n %s %Y' && cat Testing/Temporary/* 2>/dev/null)"
  if ! out="$("$script" "$build" 42 2>&1)"; then
    echo "FAIL: the run failed:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  fi
  after="$(cd "$build" && find . -print0 | sort -z | xargs -0 stat -c '%n %s %Y' && cat Testing/Temporary/* 2>/dev/null)"
  if [ "$before" != "$after" ]; then
    echo "FAIL: a build with a log: $logged: the build changed" >&2
    diff <(echo "$before") <(echo "$after") >&2
    failures=$((failures + 1))
  else
    echo "ok: a build with a log: $logged"
  fi
done
[ "$failures" -eq 0 ]
