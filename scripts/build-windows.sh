#!/usr/bin/env bash
# Builds the Windows programs (vk6update.exe, vk6update-cli.exe) and the Windows unit tests with mingw-w64
# and the cross-built Qt kit, into build-windows/ (or $VK6_WIN_BUILD_DIR), warnings as errors as on Linux.
# The resource generators run natively: the Linux build (scripts/build.sh) is made first when missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host_build=${VK6_BUILD_DIR:-$root/build}
win_build=${VK6_WIN_BUILD_DIR:-$root/build-windows}

kit=$("$root/scripts/setup-windows-kit.sh" | tail -1)
if [[ ! -x $host_build/resources/vk6gen-sounds || ! -x $host_build/sim/vk6gen-sample ]]; then
  "$root/scripts/build.sh"
fi

# GoogleTest from Debian's sources, built by the same cross compiler as the tests.
gtest_src=/usr/src/googletest
[[ -d $gtest_src ]] || { echo "build-windows: $gtest_src missing (package googletest)" >&2; exit 1; }

# -O2 as the Linux build: GCC 12 at -O3 warns falsely about std::optional (maybe-uninitialized).
# A unity build: each target's sources compiled in a few batches parse Qt's headers a few times instead of
# once per file, which makes a clean build about three times as fast. Names at file scope must then be
# unique within a target, even in anonymous namespaces.
cmake -S "$root" -B "$win_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_TOOLCHAIN_FILE="$kit/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-toolchain.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DVK6_HOST_BUILD_DIR="$host_build" -DVK6_GTEST_SOURCE_DIR="$gtest_src" "$@" >/dev/null
cmake --build "$win_build" --parallel
echo "build-windows: $win_build ($(basename "$kit"))"
