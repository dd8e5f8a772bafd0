#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 1500
# The engine, window and text suites again in the locale of a Turkish store
# machine: every test program takes the locale from the environment, as the
# window does.
LANG=tr_TR.UTF-8 LC_ALL=tr_TR.UTF-8 \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 1500 -L turkish
