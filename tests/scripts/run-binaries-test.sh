#!/usr/bin/env bash
# Checks that scripts/run-binaries.sh fails when one test program fails,
# wherever it stands in the order and however it ends, and passes when all
# pass. A stand-in build holds tiny programs that ctest lists as test
# programs do.
# Usage: tests/scripts/run-binaries-test.sh [path to run-binaries.sh]
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
script="${1:-$here/scripts/run-binaries.sh}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

program() { # name, body
  printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
mkdir -p "$work/bin"
program passes 'exit 0'
program fails 'echo "one test failed"; exit 1'
program crashes 'kill -SEGV $$'

failures=0
# expect: 0 for a run that passes, 1 for one that fails
check() { # what, expect, programs...
  local what="$1" expect="$2"
  shift 2
  local build="$work/build-${what// /-}"
  mkdir -p "$build"
  : >"$build/CTestTestfile.cmake"
  local p
  for p in "$@"; do
    echo "add_test($p.Case \"$work/bin/$p\" \"--gtest_filter=Case\")" >>"$build/CTestTestfile.cmake"
  done
  local out status
  out="$("$script" "$build" 42 2>&1)"
  status=$?
  if { [ "$expect" -eq 0 ] && [ "$status" -ne 0 ]; } || { [ "$expect" -ne 0 ] && [ "$status" -eq 0 ]; }; then
    echo "FAIL: $what: exit status $status" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  elif [ "$expect" -ne 0 ] && ! grep -q "^FAILED  " <<<"$out"; then
    echo "FAIL: $what: the failed program is not named" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

check "all pass" 0 passes
check "the first fails" 1 fails passes
check "the last fails" 1 passes fails
check "one crashes" 1 passes crashes passes
[ "$failures" -eq 0 ]
