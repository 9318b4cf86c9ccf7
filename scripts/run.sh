#!/usr/bin/env bash
# Installs what is missing, builds the viewer, the command-line converter and the demo
# generator, writes the demo resources into demo/ (a game folder as well as loose files),
# and opens the viewer there on the demo game: the "BIF" page lists the game's resources
# by name, the "Произвольно" page the loose files. Without a display it converts the
# demo game with the command-line converter instead and says where the results are.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh --target kadrograf kadrograf-cli kadrograf-demo
build/tools/kadrograf-demo demo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): converting the demo with kadrograf-cli instead."
  build/src/cli/kadrograf-cli export-all demo/chitin.key -o demo/converted
  echo "The demo game is in $(pwd)/demo; the GIF and BMP files made from its resources are in $(pwd)/demo/converted."
  exit 0
fi
cd demo
exec ../build/src/app/kadrograf chitin.key
