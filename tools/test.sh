#!/usr/bin/env bash
# The one test command: installs what is missing, configures, builds and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${NORVA_BUILD_DIR:-$here/build}"

NORVA_BUILD_DIR="$build" bash "$here/tools/build-tests.sh"
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
