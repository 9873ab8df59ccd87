#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated R/W on COM1 (its link wins over /dev/ttyS0, so the
# port choice preselects it) and then the update tool, which finds it at start-up. Without a display
# vk6update-cli updates it instead, drawing its progress bar.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
"$root/scripts/build.sh"
build=${VK6_BUILD_DIR:-$root/build}

export VK6_COM_DIR=${VK6_COM_DIR:-$(mktemp -d -t vk6com.XXXXXX)}
state=${VK6_SIM_STATE:-$HOME/.local/share/vk6sim/rw}
mkdir -p "$state"
sim_pid=""
if [[ -x "$build/sim/vk6sim" ]]; then
  "$build/sim/vk6sim" --com 1 --state "$state" &
  sim_pid=$!
  trap '[[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null' EXIT
  for _ in $(seq 50); do [[ -e "$VK6_COM_DIR/COM1" ]] && break; sleep 0.1; done
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # No display: the command-line tool finds the simulated R/W on COM1 and updates it, with the bar.
  echo "run: no display; updating the simulated R/W with vk6update-cli"
  "$build/cli/vk6update-cli" update --port COM1
else
  "$build/app/vk6update"
fi
