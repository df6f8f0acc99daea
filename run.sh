#!/bin/sh
# Installs what is missing, builds, and starts the program on its local
# defaults: the local visitor account, the demo book, and the local stand-in
# server where a feature needs one.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh

if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
    echo "No display found: starting vok under Xvfb (a virtual screen; nothing will be visible)."
    exec xvfb-run -a -s "-screen 0 1280x800x24" ./build/bin/vok "$@"
fi
exec ./build/bin/vok "$@"
