#!/usr/bin/env bash
# Installs the dependencies, builds both deliverables with the tests, and runs every test headless.
# SKORVEL_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >/dev/null

sanitize=OFF
build="${SKORVEL_BUILD_DIR:-$root/build}"
if [[ "${SKORVEL_SANITIZE:-0}" == 1 ]]; then
  sanitize=ON
  build="${SKORVEL_BUILD_DIR:-$root/build-sanitize}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKORVEL_BUILD_TESTS=ON -DSKORVEL_SANITIZE=$sanitize >/dev/null
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --no-tests=error
