#!/usr/bin/env bash
# Checks that the editor started with --help or -h prints its usage and
# stops, as desktop programs do, where a display would show its window.
# Usage: tests/scripts/help-test.sh path-to-zonaris
set -uo pipefail
program="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
failures=0
for option in --help -h; do
  # A window left open would hold the run until the time-out.
  out="$(HOME="$home" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    timeout 20 "$program" "$option" 2>&1)"
  status=$?
  if [ "$status" -ne 0 ] || ! grep -q "^Usage: zonaris " <<<"$out"; then
    echo "FAIL: $option: exit status $status" >&2
    echo "$out" >&2
    failures=$((failures + 1))
  else
    echo "ok: $option"
  fi
done
[ "$failures" -eq 0 ]
