#!/usr/bin/env bash
# Configures and builds everything into build/; the program folder is build/Kalvimo2017/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/compiler-cache.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${KVM_CMAKE_CACHE_ARGS[@]}" >/dev/null
cmake --build build -j"$(nproc)"
