#!/bin/bash
# Installs what is missing, builds, and starts the program on its local
# defaults: the local visitor account, the demo book, and the local stand-in
# server where a feature needs one.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh

BIN=./build/bin
PORT=$(sed -n 's/^VOK_SERVER_PORT:STRING=//p' build/CMakeCache.txt)

# The stand-in server is the sync server of the demo: accounts (demo@example.com,
# password demo1234), sync, packs, the update check and speech, on loopback.
# Its own data stays under the build folder; it stops with the program.
# VOK_OFFER_UPDATE=1 makes it offer its demo update package.
SERVER_PID=""
SERVER_ARGS=""
[ "${VOK_OFFER_UPDATE:-0}" = "1" ] && SERVER_ARGS="--offer-update"
if ! (exec 3<>/dev/tcp/127.0.0.1/"$PORT") 2>/dev/null; then
    "$BIN/vokserver" --port "$PORT" --root "$BIN/standin" --data ./build/standin-data $SERVER_ARGS >/dev/null 2>&1 &
    SERVER_PID=$!
fi
cleanup() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; true; }
trap cleanup EXIT INT TERM

if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
    echo "No display found: starting vok under Xvfb (a virtual screen; nothing will be visible)."
    xvfb-run -a -s "-screen 0 1280x800x24" "$BIN/vok" "$@"
else
    "$BIN/vok" "$@"
fi
