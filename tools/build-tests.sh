#!/usr/bin/env bash
# Builds what the tests run, the way the test command does: installs what is missing,
# configures and builds everything in $NORVA_BUILD_DIR (default build/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${NORVA_BUILD_DIR:-$here/build}"

bash "$here/tools/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Automoc keeps a per-target stamp that does not notice headers added by a merge (the sources
# are globbed); dropping the stamps makes it look again, which costs a second on a warm build.
find "$build" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$build" --parallel "$(nproc)"
