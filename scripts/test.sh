#!/usr/bin/env bash
# Installs what is missing (the Windows kit too, once per machine), checks the format, builds (warnings are
# errors), runs every test, builds the packages, builds the Windows programs and runs their tests under
# Wine, then the suite again under ASan/LSan/UBSan and every fuzz target for a bounded time. Prints the
# time of each phase and the kit's build time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VK6_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen

phases=()
current=
phase() {
  local name=$1 start=$SECONDS
  shift
  current=$name
  echo "==> $name"
  "$@"
  phases+=("$(printf '%-10s %4d s' "$name" $((SECONDS - start)))")
  echo "==> $name: $((SECONDS - start)) s"
}
report() {
  local status=$?
  echo "==> phases:"
  printf '    %s\n' "${phases[@]}"
  echo "==> total: $SECONDS s$( ((status == 0)) || echo ", FAILED in $current (exit $status)")"
}
trap report EXIT

setup() {
  "$root/scripts/setup-debian.sh"
  "$root/scripts/setup-windows-kit.sh" >/dev/null  # its time on stderr
}
windows() {
  "$root/scripts/build-windows.sh"
  "$root/scripts/package-windows.sh"
  "$root/scripts/test-windows.sh"
}

phase setup setup
phase format "$root/scripts/format-check.sh"
phase build "$root/scripts/build.sh"
phase tests ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 600
phase package "$root/scripts/package-check.sh"
phase windows windows
phase sanitize "$root/scripts/sanitize.sh"
phase fuzz "$root/scripts/fuzz.sh" "${VK6_FUZZ_SECONDS:-20}"
