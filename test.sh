#!/bin/sh
# Installs what is missing, builds, and runs every test. Exits non-zero when
# anything fails.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
JOBS=${VOK_JOBS:-$(nproc 2>/dev/null || echo 2)}
cd build
ctest --output-on-failure -j "$JOBS"
