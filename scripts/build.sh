#!/bin/sh
# Configures and builds the project in ./build (shared by run.sh and test.sh).
set -e
cd "$(dirname "$0")/.."
JOBS=${VOK_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ ! -f build/CMakeCache.txt ]; then
    LAUNCHER=""
    # A compiler cache, when the machine has one, makes rebuilds of other
    # checkouts of the tree cheap; a clean machine builds without it.
    command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $LAUNCHER
fi
cmake --build build -j "$JOBS"
