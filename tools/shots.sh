#!/bin/sh
# Takes the interface pictures of both editions in both skins (the default
# one and the dark "graphite"), at 1x and at 2x (QT_SCALE_FACTOR=2), with the
# largest font level, by running the picture tests of the build under Xvfb
# with real fonts; each picture test also checks the contrast of its texts:
#   tools/shots.sh [output folder] [test name ...]
# Pictures go to <output>/<edition>-<skin>-<scale>x/<test>/, logs beside them. The
# Chinese edition ("zh") runs with the shipped app key, the Japanese one
# ("ja") with an app key ending in "-jp", each with its built translation.
# VOK_SHOTS_DISPLAY picks the X display (default 85), VOK_SHOTS_FONT_LEVEL
# the font size level (default 1, the largest), VOK_SHOTS_SCALES the scales
# (default "1 2"), VOK_SHOTS_EDITIONS the editions (default "zh ja"),
# VOK_SHOTS_SKINS the skins (default "default graphite").
set -u
cd "$(dirname "$0")/.."
OUT=${1:-/tmp/vok-shots}
[ $# -gt 0 ] && shift
BIN=build/tests/bin
TESTS=${*:-"library_tst_homeshots library_tst_learnshots learning_tst_cardshots learning_tst_cards2shots
    learning_tst_figureshots library_tst_krecordshots library_tst_booklistshots library_tst_accountshots
    library_tst_navigation library_tst_packshots library_tst_statshots study_tst_examshots study_tst_dictshots
    study_tst_estimateshots sync_tst_packdialogshots sync_tst_shareshots"}
DISPLAY_NUMBER=${VOK_SHOTS_DISPLAY:-85}
LEVEL=${VOK_SHOTS_FONT_LEVEL:-1}

Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null' EXIT INT TERM
sleep 1

failed=0
for edition in ${VOK_SHOTS_EDITIONS:-zh ja}; do
    key=""
    [ "$edition" = ja ] && key="vokshots-jp"
    for skin in ${VOK_SHOTS_SKINS:-default graphite}; do
    for scale in ${VOK_SHOTS_SCALES:-1 2}; do
        dir="$OUT/$edition-$skin-${scale}x"
        mkdir -p "$dir"
        for test in $TESTS; do
            if [ ! -x "$BIN/$test" ]; then
                echo "$test: not built" >&2
                failed=1
                continue
            fi
            if env QT_QPA_PLATFORM=xcb DISPLAY=":$DISPLAY_NUMBER" QT_SCALE_FACTOR="$scale" \
                VOK_SHOTS_DIR="$dir" VOK_SHOTS_LANGUAGE="$edition" VOK_SHOTS_APP_KEY="$key" \
                VOK_SHOTS_FONT_LEVEL="$LEVEL" VOK_SHOTS_SKIN="$skin" PHONON_BACKEND=phonon_gstreamer \
                QTWEBENGINE_DISABLE_SANDBOX=1 QT_QUICK_BACKEND=software "$BIN/$test" >"$dir/$test.log" 2>&1; then
                echo "$edition $skin ${scale}x $test: pictures taken"
            else
                echo "$edition $skin ${scale}x $test: FAILED (see $dir/$test.log)"
                failed=1
            fi
        done
    done
    done
done
exit $failed
