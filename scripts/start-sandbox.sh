#!/usr/bin/env bash
# Starts the program with its application-data folder inside the checkout, so
# trying it never touches a user's own settings.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-release}"
export APPDATA="$PWD/sandbox/appdata"
mkdir -p "$APPDATA"
if [ -x "$BUILD_DIR/tools/qorvel-sample-db" ] && [ -x scripts/prepare-sample-store.sh ]; then
  ./scripts/prepare-sample-store.sh "$BUILD_DIR"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$BUILD_DIR/qorvel"
fi
exec "$BUILD_DIR/qorvel"
