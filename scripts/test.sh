#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
"$root/scripts/build.sh"
build=${VK6_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 600
# Reliability: the suite again under ASan/LSan/UBSan, then every fuzz target for a bounded time.
"$root/scripts/sanitize.sh"
"$root/scripts/fuzz.sh" "${VK6_FUZZ_SECONDS:-20}"
