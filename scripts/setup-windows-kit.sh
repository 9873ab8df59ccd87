#!/usr/bin/env bash
# Installs the Windows cross tools (mingw-w64, Wine, NSIS, icoutils for the .exe's icon) and cross-builds
# the Qt kit the Windows programs need, once per machine: Qt Core, Gui and Widgets with the Windows platform
# plugin, shared DLLs (so that a user can replace them), release only, nothing the tool does not use. The
# kit goes to a cache outside the clone ($VK6_WIN_KIT_CACHE, default /var/cache/vk6update) and is skipped
# when a kit built from the same source and the same configuration is already there. Prints the kit's path
# on the last line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${VK6_WIN_KIT_CACHE:-/var/cache/vk6update}
qt_version=6.4.2
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

packages=(g++-mingw-w64-x86-64-posix wine64 nsis xdotool dpkg-dev zip unzip ninja-build cmake icoutils
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n)
"$root/scripts/install-missing-packages.sh" "windows kit" "${packages[@]}"

# Everything that decides what the kit is: a change to any of it builds a new kit beside the old one.
configure_options=(
  -release -shared -xplatform win32-g++ -qt-host-path /usr
  -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu -no-feature-vulkan -no-feature-tabletevent
  -no-feature-network -no-feature-sql -no-feature-printsupport -no-feature-testlib -no-feature-xml
  -no-feature-concurrent -no-feature-sqlmodel
  -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -no-freetype -no-libjpeg
)
toolchain=$root/cmake/mingw-w64-toolchain.cmake
fingerprint=$({
  printf '%s\n' "$qt_version" "${configure_options[@]}"
  cat "$toolchain"
  x86_64-w64-mingw32-g++-posix --version | head -1
} | sha256sum | cut -c1-12)
kit=$cache/qt-$qt_version-mingw64-$fingerprint

if [[ -f $kit/.complete ]]; then
  echo "windows kit: $kit is there (built in $(cat "$kit/.complete") s)" >&2
  echo "$kit"
  exit 0
fi

# The same qtbase as the Linux build: Debian's source package, with Debian's patches.
fetch_source() {
  if ! apt-cache showsrc qt6-base 2>/dev/null | grep -q "^Version: $qt_version"; then
    echo "windows kit: adding a deb-src entry for Debian's mirror" >&2
    uris=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
    uris=${uris:-$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)}
    uris=${uris:-http://deb.debian.org/debian}
    $SUDO tee /etc/apt/sources.list.d/vk6update-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: $uris
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $SUDO apt-get update -qq
  fi
  (cd "$work/src" && $SUDO apt-get source -qq "qt6-base=$qt_version*" >/dev/null 2>&1 ||
    $SUDO apt-get source -qq qt6-base >/dev/null)
  source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -1)
  [[ -n $source_dir ]] || { echo "windows kit: no qtbase $qt_version source" >&2; exit 1; }
}

start=$SECONDS
$SUDO mkdir -p "$cache"
work=$cache/build-$fingerprint
# A build that was interrupted (a machine stopped, a killed job) goes on where it was.
resume=0
if [[ -f $work/build/build.ninja && -f $work/configured ]]; then
  resume=1
  echo "windows kit: resuming the build in $work" >&2
else
  $SUDO rm -rf "$work" "$kit"
  $SUDO mkdir -p "$work/src"
fi

if ((!resume)); then
  fetch_source
  # The kit remembers its toolchain file: keep a copy with the kit, not a path into this clone.
  $SUDO mkdir -p "$kit"
  $SUDO cp "$toolchain" "$kit/mingw-w64-toolchain.cmake"
fi
source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -1)
$SUDO mkdir -p "$work/build"
(
  cd "$work/build"
  if ((!resume)); then
    "$source_dir/configure" -prefix "$kit" "${configure_options[@]}" -- -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$kit/mingw-w64-toolchain.cmake" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure.log" 2>&1 ||
      { tail -40 "$work/configure.log" >&2; exit 1; }
    touch "$work/configured"
  fi
  cmake --build . --parallel >"$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; exit 1; }
  cmake --install . >"$work/install.log" 2>&1 || { tail -40 "$work/install.log" >&2; exit 1; }
)
# The licences travel with the DLLs that a package copies from the kit.
$SUDO cp -rT "$source_dir/LICENSES" "$kit/LICENSES"
$SUDO rm -rf "$work"
elapsed=$((SECONDS - start))
echo "$elapsed" | $SUDO tee "$kit/.complete" >/dev/null
echo "windows kit: built $kit in $elapsed s$( ((resume)) && echo " (resumed)") ($(du -sh "$kit" | cut -f1))" >&2
echo "$kit"
