#!/usr/bin/env bash
# Prints the time the packages are dated with (SOURCE_DATE_EPOCH, https://reproducible-builds.org): the
# committer date of the commit the tree is checked out at, or outside a checkout the date of the newest
# entry of packaging/changelog. Two builds of one commit thus stamp the same dates into the resources, the
# manual pages and the .deb archives.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null) && [[ -n $epoch ]]; then
  echo "$epoch"
else
  dpkg-parsechangelog --file "$root/packaging/changelog" --show-field Timestamp
fi
