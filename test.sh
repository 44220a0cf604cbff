#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (sanitizers, warnings as errors) and
# runs every test under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_TESTS=ON \
    -DKORVANE_SANITIZE=ON -DKORVANE_WERROR=ON >/dev/null
cmake --build build-test
cd build-test
# The end-to-end scripts drive the real program by timing; one that misses a window once gets a
# second run. A fault that fails every time still fails.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --timeout 300 --repeat until-pass:2 -j "$(nproc)" "$@"
