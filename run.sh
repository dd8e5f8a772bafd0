#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQORVEL_BUILD_TESTS=OFF -DQORVEL_BUILD_BENCH=OFF
cmake --build build-release -j"$(nproc)" --target qorvel qorvel-sample-db
exec ./scripts/start-sandbox.sh build-release
