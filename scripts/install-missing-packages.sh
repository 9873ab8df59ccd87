#!/usr/bin/env bash
# Installs those of the Debian packages named that are not installed yet, through apt (with sudo when not
# root), and says which on stderr as LABEL: installing ...; does nothing when all are there. The set-up
# scripts share it. Everything goes to stderr: a caller's stdout stays its own.
#   scripts/install-missing-packages.sh LABEL PACKAGE...
set -euo pipefail
label=$1
shift
missing=()
for package in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
((${#missing[@]})) || exit 0
echo "$label: installing ${missing[*]}" >&2
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
$SUDO apt-get update -qq >&2
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
