#!/usr/bin/env bash
# Runs the Windows programs under Wine, in a Wine prefix of its own: the unit tests, then vk6update-cli.exe
# against the native vk6sim on a pseudo-terminal mapped as COM9, then the window under Xvfb, then the
# installer (install, the installed CLI, uninstall). Expects scripts/build-windows.sh to have built
# build-windows/, scripts/package-windows.sh the installer, and scripts/build.sh the native vk6sim.
# Every check prints PASS or FAIL; the run fails when one did.
set -Eeuo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host_build=${VK6_BUILD_DIR:-$root/build}
win_build=${VK6_WIN_BUILD_DIR:-$root/build-windows}
wine=/usr/lib/wine/wine64
kit=$("$root/scripts/setup-windows-kit.sh" | tail -1)

work=$(mktemp -d -t vk6wine.XXXXXX)
sim_pid=
xvfb_pid=
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko prompt, and no desktop entries for files the tests make.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  if [[ -n ${VK6_KEEP_WINE_WORK:-} ]]; then echo "windows: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
# A command outside the checks that fails ends the run: say which, where the test log shows it.
trap 'echo "FAIL test-windows.sh line $LINENO: $BASH_COMMAND (exit $?)"' ERR

start=$SECONDS
"$wine" wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver -w
# One wineserver for the whole run: otherwise each program starts one and the next may meet it
# while it shuts down (its 3 s linger), a race a loaded machine loses.
/usr/lib/wine/wineserver -p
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
# The module: flash and EEPROM stay in $work/state across its power cycles (a stop and a start).
start_sim() {
  "$host_build/sim/vk6sim" --com 9 --state "$work/state" --report "$work/sim.json" "$@" >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 200); do [[ -e $VK6_COM_DIR/COM9 ]] && break; sleep 0.1; done
  if [[ ! -e $VK6_COM_DIR/COM9 ]]; then
    echo "FAIL sim-start: vk6sim $* made no COM9 in 20 s; it said:"
    sed 's/^/    /' "$work/sim.out"
    exit 1
  fi
  ln -sfn "$(readlink "$VK6_COM_DIR/COM9")" "$WINEPREFIX/dosdevices/com9"
  # A driver lists its port in the serial map; Wine fills it at start-up only (with COM1).
  local try
  for try in 1 2 3; do
    "$wine" reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v VK6Sim9 /t REG_SZ /d COM9 /f \
      >/dev/null 2>"$work/reg.err" && return 0
    sleep 1
  done
  echo "FAIL sim-start: COM9 not entered in the serial map:"
  sed 's/^/    /' "$work/reg.err"
  exit 1
}
stop_sim() {
  kill -INT "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}
cli_exe=$win_build/cli/vk6update-cli.exe
# run NAME ARGS...: vk6update-cli.exe with ARGS; stdout in $work/NAME.out, stderr in NAME.err, status in
# NAME.status.
run() {
  local name=$1 status=0
  shift
  # A run that hangs fails its checks instead of holding up the whole test command.
  timeout -k 10 300 "$wine" "$cli_exe" "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  echo "$status" >"$work/$name.status"
}
status_is() { [[ $(cat "$work/$1.status") == "$2" ]] || { echo "  $1: status $(cat "$work/$1.status"), not $2"; false; }; }
says() {  # NAME TEXT: its stdout or stderr has TEXT
  cat "$work/$1.out" "$work/$1.err" | grep -qF -- "$2" ||
    { echo "  $1 does not say: $2"; cat "$work/$1.out" "$work/$1.err" | tail -5 | sed 's/^/    /'; false; }
}
# json NAME EXPRESSION: the Python expression, on the JSON object `j` of NAME.out, is true.
json() {
  python3 - "$work/$1.out" "$2" <<'EOF'
import json, sys
j = json.load(open(sys.argv[1], encoding="utf-8"))
if not eval(sys.argv[2]):
    print("  not true:", sys.argv[2], "in", {k: j.get(k) for k in ("result", "exit_code", "failure_reason", "failure_detail", "skipped", "bit_rate", "error")})
    sys.exit(1)
EOF
}
# The flash below the boot program's protected top is the image the JSON of NAME names.
flash_is_image() {
  python3 - "$work/$1.out" "$work/state/flash.bin" <<'EOF'
import hashlib, json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
flash = open(sys.argv[2], "rb").read()
written = flash[: len(flash) - 16 * 1024]
digest = hashlib.sha256(written).hexdigest()
assert digest == report["image_sha256"], (digest, report["image_sha256"])
EOF
}
fast=(--reset-wait 50)

run help --help
windows_help() { ! grep -qE 'dialout|/run/lock|VK6_COM_DIR' "$work/help.out" && grep -q 'SERIAL PORTS' "$work/help.out"; }
check help-speaks-of-windows windows_help

start_sim --no-wire-timing
run ports ports
check ports-lists-com9 grep -q '^COM9' "$work/ports.out"
run scan scan --port COM9
check scan-finds-the-module says scan "PORT   : 9"
run update update --port COM9 --json "${fast[@]}"
check update-ok json update 'j["result"] == "OK" and j["exit_code"] == 0 and j["rom_version_after"] == "V1.02.000"'
check update-status status_is update 0
stop_sim
check flash-is-the-image flash_is_image update

start_sim --no-wire-timing
run skip update --port COM9 --skip-if-current --json "${fast[@]}"
check skip-if-current json skip 'j["result"] == "OK" and j["skipped"] is True and j["pages_written"] == 0'
run auto update --port COM9 --bitrate auto --json "${fast[@]}"
check bitrate-auto json auto 'j["result"] == "OK" and j["bit_rate"] == 1000000'
stop_sim

# Refusals: the same statuses and reasons as on Linux.
start_sim --no-wire-timing
printf ':10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF01\r\n:00000001FF\r\n' >"$work/bad.hex"
run bad-image update --port COM9 --image "$(winpath "$work/bad.hex")" --json
check bad-image-refused json bad-image 'j["exit_code"] == 1 and j["failure_reason"] == "image-import" and "nothing was sent" in j["failure_detail"]'
run no-image update --port COM9 --image 'C:\none.hex' --json
check missing-image-refused json no-image 'j["exit_code"] == 2 and "No such file" in j["error"]'
run no-port update --port COM8 --json
check missing-port-refused json no-port 'j["exit_code"] == 1 and j["failure_reason"] == "port-open" and "COM8" in j["failure_detail"]'
run bad-line update --port COM9 --speed fast
check bad-command-line status_is bad-line 2
stop_sim

# A failed erase: NG with its reason and the recovery command, which then brings the module back.
start_sim --no-wire-timing --nak-erase 1
run ng update --port COM9 "${fast[@]}"
check failed-update-status status_is ng 1
check failed-update-reason says ng "原因: アドレス指定ブロック消去 (0x59) にエラー"
check failed-update-recovery says ng "その後、再書込みを行ってください: vk6update-cli update --rewrite --port COM9"
stop_sim
start_sim --no-wire-timing
run recovered update --rewrite --port COM9 --json "${fast[@]}"
check recovery-command-updates json recovered 'j["result"] == "OK"'
stop_sim
check recovered-flash-is-the-image flash_is_image recovered

# A second process: the port is held while a slow update writes; then Ctrl-C (Wine turns SIGINT into the
# console's Ctrl-C event) stops the writer at its next safe point with status 130 and the recovery command.
start_sim --restart-ms 10 --page-program-us 15000
timeout -k 10 300 "$wine" "$cli_exe" update --port COM9 --json --debug --tx-log "${fast[@]}" \
  >"$work/stopped.out" 2>"$work/stopped.err" &
writer_pid=$!
for _ in $(seq 300); do grep -q "TX: 43" "$work/stopped.err" 2>/dev/null && break; sleep 0.1; done
run held update --port COM9 --json
check held-port-refused json held 'j["exit_code"] == 1 and "in use by process" in j["failure_detail"]'
# To the program itself: `timeout` would pass a signal on to it twice (to it and to its process group).
pkill -INT -P "$writer_pid" || true
status=0
wait "$writer_pid" || status=$?
echo "$status" >"$work/stopped.status"
check ctrl-c-status status_is stopped 130
check ctrl-c-json json stopped 'j["interrupted_by"] == "SIGINT" and j["module_state"] == "flash-incomplete" and "--rewrite --port COM9" in j["recovery"]'
stop_sim
start_sim --no-wire-timing
run after-stop update --rewrite --port COM9 --json "${fast[@]}"
check ctrl-c-recovery json after-stop 'j["result"] == "OK"'
stop_sim

echo "--- vk6update.exe under Xvfb against vk6sim on COM9"
# The window records its run in the audit trail: its line is the proof of the OK, not a look at the screen.
settings_dir=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/VK6Update
mkdir -p "$settings_dir"
audit=$work/audit.jsonl
# The port the module last answered on is what the start offers (as on a bench that has updated before).
printf '[General]\nlastPort=9\n[line]\nauditLog=true\nauditLogFile=%s\n' \
  "$(winpath "$audit" | sed 's/\\/\\\\/g')" >"$settings_dir/vk6update.ini"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
sleep 1
start_sim --no-wire-timing
"$wine" "$win_build/app/vk6update.exe" >"$work/window.out" 2>&1 &
window_pid=$!
# The port choice at the start: OK on the preselected port, then the scan finds the module.
window_key() {  # key, then the title of the window it goes to
  local id=
  for _ in $(seq 100); do
    id=$(xdotool search --name "$2" 2>/dev/null | tail -1) && [[ -n $id ]] && break
    sleep 0.2
  done
  [[ -n $id ]] || { echo "  no window titled $2"; return 1; }
  # Xvfb has no window manager: focus the window by hand, then type.
  xdotool windowfocus --sync "$id" key "$1"
}
window_key Return "シリアルポートのオープン" || true
sleep 3
# F9 again when no update has ended 15 s after it: a key that came while the scan still ran, or that
# xdotool could not deliver (an X error focusing the window), is lost. While an update runs the window
# greys the command, and after it the result window holds the keys, so a repeated key starts nothing.
for _ in 1 2 3 4; do
  window_key F9 "VK6 ファームウェア" || true
  for _ in $(seq 75); do [[ -s $audit ]] && break 2; sleep 0.2; done
done
import -window root "$work/window.png" 2>/dev/null && cp "$work/window.png" "${VK6_WINDOW_SHOT:-/dev/null}" || true
check window-update-ok python3 - "$audit" <<'EOF'
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
record = json.loads(lines[-1])
assert record["result"] == "OK", record
EOF
kill "$window_pid" 2>/dev/null || true
stop_sim

# The version the build was configured with (the changelog's newest entry, packaging/changelog).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt")
[[ -n $version ]] || { echo "test-windows: no configured build in $win_build (scripts/build-windows.sh)" >&2; exit 1; }
setup=$win_build/vk6update-$version-setup.exe
if [[ -f $setup ]]; then
  echo "--- the installer: silent install, the installed CLI, silent uninstall"
  installed=$WINEPREFIX/drive_c/Program\ Files/vk6update
  menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/VK6\ Firmware\ Update
  uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\vk6update'
  "$wine" "$setup" /S
  check installer-installs test -f "$installed/vk6update-cli.exe" -a -f "$installed/platforms/qwindows.dll" \
    -a -f "$menu/VK6 Firmware Update.lnk"
  registered() { "$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q "REG_SZ *$version"; }
  check installer-registers-its-version registered
  # The installed programs on their own: no kit, no compiler runtime from outside their folder.
  start_sim --no-wire-timing
  status=0
  env -u WINEPATH -u QT_PLUGIN_PATH timeout -k 10 300 "$wine" "$installed/vk6update-cli.exe" update \
    --port COM9 --json "${fast[@]}" >"$work/installed.out" 2>"$work/installed.err" || status=$?
  echo "$status" >"$work/installed.status"
  check installed-cli-updates json installed 'j["result"] == "OK"'
  stop_sim
  check installed-flash-is-the-image flash_is_image installed
  # The uninstaller runs from a copy in the temporary folder: wait for its work to be done.
  "$wine" "$installed/uninstall.exe" /S
  for _ in $(seq 150); do [[ -e $installed ]] || break; sleep 0.2; done
  check uninstall-leaves-no-folder test ! -e "$installed"
  check uninstall-leaves-no-menu test ! -e "$menu"
  unregistered() { ! "$wine" reg query "$uninstall_key" >/dev/null 2>&1; }
  check uninstall-leaves-no-key unregistered
else
  echo "FAIL installer: $setup is missing (scripts/package-windows.sh builds it)"
  failures=$((failures + 1))
fi

# A run that its timeout ended hung, even when its output was complete (a stall at its exit, after the JSON).
no_run_timed_out() {
  local hung=() file
  for file in "$work"/*.status; do
    case $(cat "$file") in 124 | 137) hung+=("$(basename "$file" .status)") ;; esac
  done
  ((${#hung[@]} == 0)) || { echo "  ended by their timeout: ${hung[*]}"; false; }
}
check no-run-timed-out no_run_timed_out

echo "==> windows: $failures failed"
# Not a bare (( )): its failure would also set off the ERR trap, as if a command outside the checks failed.
((failures == 0)) || exit 1
