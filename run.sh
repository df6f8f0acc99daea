#!/bin/bash
# Installs what is missing, builds the programs (not the tests), and starts
# the program on its local defaults: the demo book, and the local stand-in
# server where a feature needs one.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh programs

BIN=./build/bin
PORT=$(sed -n 's/^VOK_SERVER_PORT:STRING=//p' build/CMakeCache.txt)
SERVER_LOG=build/vokserver.log

# The stand-in server is the sync server of the demo: accounts (demo@example.com,
# password demo1234), sync, packs, the update check and speech, on loopback.
# Its own data stays under the build folder; it stops with the program.
# VOK_OFFER_UPDATE=1 makes it offer its demo update package.
SERVER_PID=""
SERVER_ARGS=()
[ "${VOK_OFFER_UPDATE:-0}" = "1" ] && SERVER_ARGS=(--offer-update)
if (exec 3<>/dev/tcp/127.0.0.1/"$PORT") 2>/dev/null; then
    echo "A server already answers on 127.0.0.1:$PORT; using it."
else
    echo "Starting the stand-in server on 127.0.0.1:$PORT (log: $SERVER_LOG)."
    "$BIN/vokserver" --port "$PORT" --root "$BIN/standin" --data ./build/standin-data "${SERVER_ARGS[@]}" \
        >"$SERVER_LOG" 2>&1 &
    SERVER_PID=$!
fi
cleanup() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; true; }
trap cleanup EXIT INT TERM

if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
    echo "Starting vok under Xvfb: no display found, so nothing will be visible."
    xvfb-run -a -s "-screen 0 1280x800x24" "$BIN/vok" "$@"
else
    echo "Starting vok."
    "$BIN/vok" "$@"
fi
