#!/usr/bin/env bash
# Runs the Windows programs under Wine, in a Wine prefix of its own: the unit tests, then vk6update-cli.exe
# against the native vk6sim on a pseudo-terminal mapped as COM9. Expects scripts/build-windows.sh to have
# built build-windows/ and scripts/build.sh the native build (for vk6sim).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host_build=${VK6_BUILD_DIR:-$root/build}
win_build=${VK6_WIN_BUILD_DIR:-$root/build-windows}
wine=/usr/lib/wine/wine64
kit=$("$root/scripts/setup-windows-kit.sh" | tail -1)

work=$(mktemp -d -t vk6wine.XXXXXX)
sim_pid=
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start=$SECONDS
"$wine" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver -w
echo "wine: prefix ready in $((SECONDS - start)) s"

# The DLLs a program loads: the kit's Qt and the compiler's runtime, found through WINEPATH.
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
winpath() { "$wine" winepath -w "$1" 2>/dev/null; }
export WINEPATH="$(winpath "$kit/bin");$(winpath "$gcc_dlls");$(winpath /usr/x86_64-w64-mingw32/lib)"
export QT_PLUGIN_PATH=$(winpath "$kit/plugins")

failures=0
check() {  # name, then the command; counts a failure without stopping the run
  local name=$1
  shift
  if "$@"; then
    echo "PASS $name"
  else
    echo "FAIL $name"
    failures=$((failures + 1))
  fi
}

echo "--- unit tests (vk6unit_tests.exe)"
check unit-tests "$wine" "$win_build/tests/unit/vk6unit_tests.exe" --gtest_brief=1

echo "--- vk6update-cli.exe against vk6sim on COM9"
export VK6_COM_DIR=$work/com
mkdir -p "$VK6_COM_DIR"
start_sim() {
  "$host_build/sim/vk6sim" --com 9 --no-wire-timing --state "$work/state" --report "$work/sim.json" "$@" \
    >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [[ -e $VK6_COM_DIR/COM9 ]] && break; sleep 0.1; done
  ln -sfn "$(readlink "$VK6_COM_DIR/COM9")" "$WINEPREFIX/dosdevices/com9"
  # A driver lists its port in the serial map; Wine fills it at start-up only (with COM1).
  "$wine" reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v VK6Sim9 /t REG_SZ /d COM9 /f >/dev/null 2>&1
}
stop_sim() {
  kill -INT "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}
cli() { "$wine" "$win_build/cli/vk6update-cli.exe" "$@"; }

start_sim
cli ports >"$work/ports.txt" || true
check ports-lists-com9 grep -q COM9 "$work/ports.txt"
status=0
cli update --port COM9 --json >"$work/update.json" || status=$?
check update-ok test "$status" -eq 0
stop_sim
check flash-is-the-image python3 - "$work/update.json" "$work/state/flash.bin" <<'EOF'
import hashlib, json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
flash = open(sys.argv[2], "rb").read()
assert report["result"] == "OK", report
written = flash[: len(flash) - 16 * 1024]  # below the boot program's protected top
digest = hashlib.sha256(written).hexdigest()
assert digest == report["image_sha256"], (digest, report["image_sha256"])
EOF

echo "==> windows: $failures failed"
((failures == 0))
