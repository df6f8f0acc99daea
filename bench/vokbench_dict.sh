#!/bin/sh
# The dictionary benchmark on WordNet 3.0: installs the dictionary (dict-wn,
# dictd format), the StarDict tools and sdcv when they are missing, converts
# the same data for sdcv, builds the benchmark and runs it. Extra arguments
# go to the benchmark (for example --words 200).
set -e
cd "$(dirname "$0")/.."

missing=""
for package in dict-wn stardict-tools sdcv; do
    dpkg -s "$package" >/dev/null 2>&1 || missing="$missing $package"
done
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
fi

[ -f build/CMakeCache.txt ] || ./scripts/build.sh
cmake --build build --target vokbench_dict -j "${VOK_JOBS:-2}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp /usr/share/dictd/wn.index "$work/"
zcat /usr/share/dictd/wn.dict.dz > "$work/wn.dict"
# dictd2dic reads wn.index and wn.dict of the current folder.
(cd "$work" && /usr/lib/stardict-tools/dictd2dic wn > /dev/null)
build/bin/vokbench_dict --wordnet "$work" --stardict "$work" "$@"
