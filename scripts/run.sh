#!/usr/bin/env bash
# Installs what is missing, builds the viewer and the demo generator, writes the demo
# resources into demo/, and opens the viewer there, so its file list shows them at once.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh --target kadrograf kadrograf-demo
build/tools/kadrograf-demo demo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the viewer cannot open." >&2
  echo "The demo resources are in $(pwd)/demo." >&2
  exit 1
fi
cd demo
exec ../build/src/app/kadrograf
