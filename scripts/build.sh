#!/bin/bash
# Configures ./build once and builds the targets named on the command line
# (everything when none): run.sh builds "programs", test.sh everything.
# The terminal shows the build's own progress; the compiler's and the build
# tools' messages go to build/build.log.
set -e
cd "$(dirname "$0")/.."
JOBS=${VOK_JOBS:-$(nproc 2>/dev/null || echo 2)}
LOG=build/build.log
mkdir -p build
: >"$LOG"

configure() {
    local args=(-S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    local how="make"
    # Ninja finds a build with nothing to do in about a second; make walks
    # every target's automoc step first.
    if command -v ninja >/dev/null 2>&1; then
        args+=(-G Ninja)
        how="Ninja"
    fi
    # A compiler cache, when the machine has one, makes rebuilds of other
    # checkouts of the tree cheap; a clean machine builds without it.
    if command -v ccache >/dev/null 2>&1; then
        args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        how="$how, ccache"
    fi
    [ -n "$VOK_SERVER_PORT" ] && args+=(-DVOK_SERVER_PORT="$VOK_SERVER_PORT")
    echo "Configuring build/ ($how)."
    if ! cmake "${args[@]}" >>"$LOG" 2>&1; then
        cat "$LOG" >&2
        exit 1
    fi
}

# A folder configured earlier keeps its generator: cmake --build drives
# whichever it was made with.
if [ ! -f build/CMakeCache.txt ]; then
    configure
elif grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles' build/CMakeCache.txt && command -v ninja >/dev/null 2>&1; then
    echo "build/ was configured for make; remove it once to build with Ninja, which rebuilds faster."
fi

# The progress lines of Ninja ("[12/340] ...") and of make ("[ 40%] ...") are
# shown, on one line that rewrites itself on a terminal; the rest is in the log.
show_progress() {
    local line width=$(($(tput cols 2>/dev/null || echo 80) - 1))
    local progress='^\[ *[0-9]+(/[0-9]+|%)\] '
    while IFS= read -r line; do
        [[ $line =~ $progress ]] || continue
        if [ -t 1 ]; then
            printf '\r%s\033[K' "${line:0:$width}"
        else
            printf '%s\n' "$line"
        fi
    done
    [ -t 1 ] && printf '\r\033[K'
    return 0
}

targets=("$@")
target_args=()
[ ${#targets[@]} -gt 0 ] && target_args=(--target "${targets[@]}")
echo "Building ${targets[*]:-everything} in build/ (compiler messages: $LOG)."
set +e
cmake --build build -j "$JOBS" "${target_args[@]}" 2>&1 | tee -a "$LOG" | show_progress
status=${PIPESTATUS[0]}
set -e
warnings=$(grep -c 'warning:' "$LOG" || true)
if [ "$status" -ne 0 ]; then
    echo "The build failed; its errors:" >&2
    grep -E -A3 'error|FAILED|Error [0-9]' "$LOG" | head -n 40 >&2
    echo "The whole output is in $LOG." >&2
    exit "$status"
fi
echo "Built, $warnings warning(s) (in $LOG)."
