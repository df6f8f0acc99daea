#!/bin/sh
# Installs the Debian packages the build, the tests and the demo run need.
# Every package is checked with dpkg first, so a second run costs a second.
set -e

PACKAGES="cmake g++ make pkg-config \
    qtbase5-dev qttools5-dev qttools5-dev-tools libqt5sql5-sqlite libqt5svg5-dev \
    libqwt-qt5-dev libquazip1-qt5-dev \
    libphonon4qt5-dev phonon4qt5 phonon4qt5-backend-gstreamer \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
    qtwebengine5-dev libcpp-httplib-dev libsqlite3-dev qtkeychain-qt5-dev \
    sqlite3 xvfb xauth fonts-wqy-microhei fonts-noto-cjk espeak-ng qttranslations5-l10n"

missing=""
for p in $PACKAGES; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# The GStreamer backend goes in the same command as phonon4qt5, otherwise
# apt picks the VLC backend.
$SUDO apt-get install -y -q --no-install-recommends $missing
