#!/bin/sh
# Installs the Debian packages the build, the tests and the demo run need.
# One dpkg-query asks for all of them at once, so when nothing is missing the
# script ends in a blink without calling the package manager.
set -e

PACKAGES="cmake g++ make ninja-build pkg-config \
    qtbase5-dev qttools5-dev qttools5-dev-tools libqt5sql5-sqlite libqt5svg5-dev \
    libqwt-qt5-dev libquazip1-qt5-dev \
    libphonon4qt5-dev phonon4qt5 phonon4qt5-backend-gstreamer \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good \
    qtwebengine5-dev libcpp-httplib-dev libsqlite3-dev qtkeychain-qt5-dev \
    sqlite3 xvfb xauth fonts-dejavu-core fonts-wqy-microhei fonts-noto-cjk espeak-ng qttranslations5-l10n"

if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "Packages: no dpkg here; install the equivalents of these yourself: $PACKAGES"
    exit 0
fi

# dpkg-query names the packages it knows with their state ("ii" when
# installed) and complains on stderr about the ones it has never seen.
installed=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' $PACKAGES 2>/dev/null |
    awk '$1 == "ii" { printf "%s ", $2 }' || true)"
missing=""
for p in $PACKAGES; do
    case "$installed" in
    *" $p "*) ;;
    *) missing="$missing $p" ;;
    esac
done

if [ -z "$missing" ]; then
    echo "Packages: all installed."
    exit 0
fi

echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# The GStreamer backend goes in the same command as phonon4qt5, otherwise
# apt picks the VLC backend.
$SUDO apt-get install -y -q --no-install-recommends $missing
