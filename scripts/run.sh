#!/usr/bin/env bash
# Installs what is missing, builds the viewer, the command-line converter and the demo
# generator, writes the demo resources into demo/, and opens the viewer there, so its
# file list shows them at once. Without a display it converts the demo resources with
# the command-line converter instead and says where the results are.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh --target kadrograf kadrograf-cli kadrograf-demo
build/tools/kadrograf-demo demo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): converting the demo with kadrograf-cli instead."
  build/src/cli/kadrograf-cli export-all demo -o demo/converted
  echo "The demo resources are in $(pwd)/demo; the GIF and BMP files made from them are in $(pwd)/demo/converted."
  exit 0
fi
cd demo
exec ../build/src/app/kadrograf
