#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $VK6_BUILD_DIR).
# SOURCE_DATE_EPOCH (the commit's date) dates the generated resources, so that builds are reproducible.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VK6_BUILD_DIR:-$root/build}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$("$root/scripts/source-date-epoch.sh")}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel
