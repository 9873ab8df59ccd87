#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, skipping what is already there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev libasound2-dev qt6-qpa-plugins libgl-dev qt6-translations-l10n
  qt6-tools-dev qt6-l10n-tools
  libgtest-dev googletest
  fonts-vlgothic xvfb xauth
  clang-format lintian man-db groff-base bash-completion desktop-file-utils appstream librsvg2-bin
  binutils srecord stress-ng devscripts
  clang libclang-rt-14-dev
)

"$root/scripts/install-missing-packages.sh" setup "${packages[@]}"
