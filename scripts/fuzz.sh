#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) into build-fuzz/ (or
# $VK6_FUZZ_BUILD_DIR) and runs each for a bounded time, starting from its corpus in tests/fuzz/corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 20] [target ...]
# New inputs stay in the build directory; a crash leaves its input there and fails the script.
# The mutation seed is fixed (VK6_FUZZ_SEED, default 1) so that a failing run can be repeated; set
# VK6_FUZZ_SEED=0 for a random seed when hunting locally.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VK6_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-20}
seed=${VK6_FUZZ_SEED:-1}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(intel_hex motorola hex_field reader_replies boot_replies sim_device)
fi

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVK6_FUZZ=ON -DVK6_HARDENING=OFF \
  -DVK6_BUILD_GUI=OFF -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --parallel --target "${targets[@]/#/vk6fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  mkdir -p "$work" "$build/artifacts"
  log="$build/fuzz-$target.log"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/tests/fuzz/vk6fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -seed="$seed" -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$work" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz: $target FAILED, see $log and $build/artifacts/"
    tail -n 40 "$log"
    status=1
  fi
  # Executions and coverage of the run: the final stats and the last coverage line.
  grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" | tr '\n' ' ' || true
  grep -E '#[0-9]+.*cov:' "$log" | tail -n 1 || true
  echo
done
exit $status
