#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-svg-dev libqt6gui6 libgl-dev libxkbcommon-dev
    # Qt's platform headers: the tests switch accessibility on as a screen reader's bridge does.
    qt6-base-private-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # The exporter reads iCalendar files through libical.
    libical-dev
    clang-14 libclang-rt-14-dev
    fonts-liberation
    xvfb xdotool x11-utils imagemagick openbox poppler-utils
    at-spi2-core python3-pyatspi dbus-daemon dbus-bin
    # The Python bindings: SIP generates them for PyQt6.
    sip-tools python3-pyqtbuild pyqt6-dev python3-pyqt6 python3-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
