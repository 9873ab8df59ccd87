#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer (LeakSanitizer included, no suppressions) and UBSan into
# build-asan/ (or $VK6_ASAN_BUILD_DIR) and runs the test suite there. Any report fails the test that caused it.
# Left out: the short noise soak (many whole updates; the ordinary build runs it) — see VK6_ASAN_EXCLUDE.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VK6_ASAN_BUILD_DIR:-$root/build-asan}
exclude=${VK6_ASAN_EXCLUDE:-noise_soak}

# GCC's -Wmaybe-uninitialized misfires inside std::regex and std::function at -O1 with ASan.
# float-cast-overflow is not part of "undefined": a setting cast into a narrower frame field would pass.
sanitizers="address,undefined,float-cast-overflow"
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=$sanitizers -fno-sanitize-recover=all -Wno-maybe-uninitialized"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVK6_HARDENING=OFF -DCMAKE_C_FLAGS_DEBUG="$flags" \
  -DCMAKE_CXX_FLAGS_DEBUG="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" >/dev/null
cmake --build "$build" --parallel

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 900 -E "$exclude"
