#!/usr/bin/env bash
# Installs what is missing, builds sumtrail and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build-app -DCMAKE_BUILD_TYPE=Release -DSUMTRAIL_BUILD_TESTS=OFF
cmake --build build-app -j "$(nproc)"
# A first start lists the sample stores; modules already there stay untouched.
bash scripts/install-sample-modules.sh || echo "Could not install the sample store modules" >&2
exec ./build-app/src/sumtrail "$@"
