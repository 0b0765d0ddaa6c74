#!/usr/bin/env bash
# Builds the editor (installing missing Debian packages first), then starts it,
# optionally with a file or folder to open.
# Usage: scripts/run.sh [file-or-folder]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: run it as 'xvfb-run scripts/run.sh [file]', or set QT_QPA_PLATFORM=offscreen." >&2
  exit 1
fi
exec "$here/build/src/app/zonaris" "$@"
