#!/usr/bin/env bash
# Installs what the build needs, builds the game in release mode and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKIRA_TESTS=OFF -DVELKIRA_BENCH=OFF
cmake --build build/release
exec ./build/release/velkira "$@"
