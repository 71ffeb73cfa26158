#!/usr/bin/env bash
# Builds the demonstration program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DBUILD_TESTING=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "yearcal-demo is built at build/demo/yearcal-demo, but there is no display to show it on."
    echo "Run it from a desktop session, or under a virtual X server:"
    echo "    xvfb-run -a build/demo/yearcal-demo"
    exit 1
fi
exec build/demo/yearcal-demo
