#!/usr/bin/env bash
# Packs what a Windows user downloads from build-windows/ (scripts/build-windows.sh):
# vk6update-<version>-win64.zip and the NSIS installer vk6update-<version>-setup.exe, both in build-windows/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win_build=${VK6_WIN_BUILD_DIR:-$root/build-windows}
# The version the build was configured with (the changelog's newest entry, packaging/changelog).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
[[ -n $version ]] || { echo "package-windows: no configured build in $win_build (scripts/build-windows.sh)" >&2; exit 1; }
zip=$win_build/vk6update-$version-win64.zip
setup=$win_build/vk6update-$version-setup.exe

rm -f "$zip" "$setup"
(cd "$win_build" && cpack -G ZIP >/dev/null)
[[ -f $zip ]] || { echo "package-windows: cpack made no $zip" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && unzip -q "$zip")
folder=$work/vk6update-$version-win64
for needed in vk6update.exe vk6update-cli.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
  styles/qwindowsvistastyle.dll qt.conf libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
  licences/vk6update.txt translations/qtbase_ja.qm; do
  [[ -f $folder/$needed ]] || { echo "package-windows: the ZIP has no $needed" >&2; exit 1; }
done
makensis -V2 -DVERSION="$version" -DSOURCE_DIR="$folder" -DOUTPUT="$setup" \
  "$root/packaging/windows/installer.nsi" | grep -v 'Insecure filename' || true
[[ -f $setup ]] || { echo "package-windows: makensis made no $setup" >&2; exit 1; }
echo "package-windows: $(basename "$zip") ($(du -h "$zip" | cut -f1)), $(basename "$setup") ($(du -h "$setup" | cut -f1))"
