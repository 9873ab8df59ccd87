#!/usr/bin/env bash
# How long vk6sim takes to end after SIGTERM: idle, with a client holding its port, with --state, and at
# points of a paced update by vk6update-cli (bit-rate matching, erase, program, verify, restart). Prints the
# figures; asserts nothing. Usage: tests/bench/sim_exit_time.sh [BUILD_DIR]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build}
sim=$build/sim/vk6sim
cli=$build/cli/vk6update-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VK6_COM_DIR=$work/com VK6_LOCK_DIR=$work/lock
mkdir -p "$VK6_COM_DIR" "$VK6_LOCK_DIR" "$work/state"

micros() { echo "${EPOCHREALTIME/./}"; }

# One run: the seconds an update runs before the signal ('' for none), 'hold' to keep the port open from
# this shell, then vk6sim's own options. Prints the time from kill to the reaped process.
run() {
  local after=$1 hold=$2
  shift 2
  rm -f "$VK6_COM_DIR/COM61"
  "$sim" --com 61 "$@" --report "$work/report.json" >/dev/null 2>"$work/sim.err" &
  local pid=$! client=
  for _ in $(seq 100); do [[ -e $VK6_COM_DIR/COM61 ]] && break; sleep 0.02; done
  [[ $hold == hold ]] && exec 3<>"$VK6_COM_DIR/COM61"
  if [[ -n $after ]]; then
    "$cli" update --port COM61 --reset-wait 0 --quiet >/dev/null 2>&1 &
    client=$!
    sleep "$after"
  else
    sleep 0.2
  fi
  local state=idle
  if [[ -n $client ]]; then kill -0 "$client" 2>/dev/null && state="update at ${after} s" || state="after the update"; fi
  [[ $hold == hold ]] && state="$state, port held open"
  local start
  start=$(micros)
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  local took=$(($(micros) - start))
  [[ $hold == hold ]] && exec 3>&-
  if [[ -n $client ]]; then
    kill "$client" 2>/dev/null || true
    wait "$client" 2>/dev/null || true
  fi
  local options="$*"
  printf '  %-32s %-28s %3d.%03d ms (exit status %d)\n' "$state" "${options//$work\/state/DIR}" \
    $((took / 1000)) $((took % 1000)) "$status"
}

echo "vk6sim: time from SIGTERM to its end"
run "" no
run "" no --no-wire-timing
run "" hold
run "" no --state "$work/state"
for after in 0.2 1 3 8 14 17; do run "$after" no; done
run 3 no --state "$work/state"
run 3 no --adapter-latency-ms 16
