#!/usr/bin/env bash
# Builds the Debian packages from the build tree and checks them as a user would meet them: lintian
# (pedantic, information tags too) reports nothing but the packages' documented overrides, the AppStream
# metainfo is valid, every file is where Debian puts it, vk6update-cli depends on no part of the desktop, the programs are
# hardened (hardening-check) and carry no .comment section, and the programs of an unpacked copy run:
# vk6update-cli updates the packaged vk6sim, and vk6update starts (offscreen) and keeps running.
# The packages are reproducible: a second, fresh build of the same tree in another directory (only the
# packaged programs, without the tests) gives byte-identical .deb files, and no program holds a build path.
# VK6_REPRO_CHECK=0 skips that second build (it costs a full build of the programs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VK6_BUILD_DIR:-$root/build}
work=$(mktemp -d)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$("$root/scripts/source-date-epoch.sh")}
sim_pid=
cleanup() {
  [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

rm -f "$build"/vk6update_*.deb "$build"/vk6update-cli_*.deb "$build"/vk6sim_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
cli_deb=$(ls "$build"/vk6update-cli_*_amd64.deb)
window_deb=$(ls "$build"/vk6update_*_amd64.deb)
sim_deb=$(ls "$build"/vk6sim_*_amd64.deb)
debs=("$cli_deb" "$window_deb" "$sim_deb")
echo "packages: $(basename "$cli_deb") $(basename "$window_deb") $(basename "$sim_deb")"

echo "--- reproducible: a second build in another directory"
if [[ ${VK6_REPRO_CHECK:-1} != 0 ]]; then
  # Another path, of another length, than the first build's.
  second=$work/second-build-tree
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  gui=$(sed -n 's/^VK6_BUILD_GUI:[A-Z]*=//p' "$build/CMakeCache.txt")
  started=$SECONDS
  cmake -S "$root" -B "$second" -G Ninja -DCMAKE_BUILD_TYPE="${build_type:-RelWithDebInfo}" \
    -DVK6_BUILD_GUI="${gui:-ON}" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$second" --parallel >"$work/second-build.log" 2>&1 ||
    { cat "$work/second-build.log" >&2; echo "the second build failed" >&2; exit 1; }
  (cd "$second" && cpack -G DEB >/dev/null)
  echo "second build and packages: $((SECONDS - started)) s (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
  differ=0
  for deb in "${debs[@]}"; do
    other=$second/$(basename "$deb")
    if cmp -s "$deb" "$other"; then
      echo " $(sha256sum "$deb" | cut -c1-16)  $(basename "$deb"): identical"
      continue
    fi
    differ=1
    echo "$(basename "$deb") differs between $build and $second:" >&2
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$deb" "$other" >&2 || true
    else
      diff <(ar tv "$deb") <(ar tv "$other") >&2 || true
      diff <(dpkg-deb --contents "$deb") <(dpkg-deb --contents "$other") >&2 || true
      for member in control data; do
        mkdir -p "$work/diff/1/$member" "$work/diff/2/$member"
        if [[ $member == control ]]; then
          dpkg-deb --control "$deb" "$work/diff/1/$member"
          dpkg-deb --control "$other" "$work/diff/2/$member"
        else
          dpkg-deb -x "$deb" "$work/diff/1/$member"
          dpkg-deb -x "$other" "$work/diff/2/$member"
        fi
      done
      diff -r "$work/diff/1" "$work/diff/2" >&2 || true
      rm -rf "$work/diff"
    fi
  done
  ((differ == 0)) || { echo "package check: the packages are not reproducible" >&2; exit 1; }
else
  echo "(skipped: VK6_REPRO_CHECK=0)"
fi

echo "--- lintian (pedantic, with information tags)"
# Nothing may be reported but the packages' own overrides (packaging/lintian/PACKAGE, each with its reason,
# shown as O:); an override lintian no longer needs is reported too (unused-override).
# Its exit status 1 is its own run-time error (2: tags it fails on, which the grep below sees too).
lintian_status=0
lintian_out=$(lintian --pedantic --display-info --show-overrides --tag-display-limit 0 "${debs[@]}" 2>&1) ||
  lintian_status=$?
lintian_out=$(grep -v '^running with root privileges is not recommended!$' <<<"$lintian_out" || true)
echo "${lintian_out:-(nothing to report)}"
if ((lintian_status == 1)); then
  echo "package check: lintian could not check the packages (exit 1, above)" >&2
  exit 1
fi
if grep -q '^[EWIPX]: ' <<<"$lintian_out"; then
  echo "package check: lintian reports more than the packages' overrides (above)" >&2
  exit 1
fi

echo "--- desktop entry and AppStream metainfo"
desktop-file-validate "$root/packaging/vk6update.desktop"
# The packaged metainfo (its releases written from the changelog), pedantic. One hint is taken: the id's
# last part is CamelCase (org.vk6update.VK6Update), as reverse-DNS ids often are; AppStream hints at lower
# case, but a software centre keys the application by its id, so it is not renamed.
metainfo=$work/org.vk6update.VK6Update.metainfo.xml
dpkg-deb --fsys-tarfile "$window_deb" | tar -xO ./usr/share/metainfo/org.vk6update.VK6Update.metainfo.xml >"$metainfo"
appstream_out=$(appstreamcli validate --no-net --pedantic --strict --no-color "$metainfo" 2>&1) ||
  { echo "$appstream_out" >&2; echo "package check: the AppStream metainfo is not valid" >&2; exit 1; }
echo "$appstream_out"
if grep -E '^[EWIP]: ' <<<"$appstream_out" | grep -qv ': cid-contains-uppercase-letter '; then
  echo "package check: appstreamcli reports more than the id's upper-case letters (above)" >&2
  exit 1
fi
grep -q '<release version="'"$(dpkg-deb --field "$window_deb" Version)"'"' "$metainfo" ||
  { echo "package check: the metainfo has no release of the package's version" >&2; exit 1; }

echo "--- contents"
expect_files() {
  local deb=$1
  shift
  local contents
  contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|')
  local missing=0 path
  for path in "$@"; do
    if ! grep -qx -- "$path" <<<"$contents"; then
      echo "missing from $(basename "$deb"): $path" >&2
      missing=1
    fi
  done
  # Nothing outside /usr.
  if grep -v '^/usr\(/\|$\)' <<<"$contents" | grep -v '^/$' | grep -q .; then
    echo "$(basename "$deb") installs outside /usr:" >&2
    grep -v '^/usr\(/\|$\)' <<<"$contents" | grep -v '^/$' >&2
    missing=1
  fi
  return $missing
}
icons=()
for size in 16 24 32 48 64 128 256; do icons+=("/usr/share/icons/hicolor/${size}x${size}/apps/vk6update.png"); done
expect_files "$cli_deb" /usr/bin/vk6update-cli /usr/share/man/man1/vk6update-cli.1.gz \
  /usr/share/bash-completion/completions/vk6update-cli \
  /usr/share/doc/vk6update-cli/copyright /usr/share/doc/vk6update-cli/changelog.gz
expect_files "$window_deb" /usr/bin/vk6update /usr/share/man/man1/vk6update.1.gz \
  /usr/share/applications/vk6update.desktop /usr/share/metainfo/org.vk6update.VK6Update.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/vk6update.svg "${icons[@]}" \
  /usr/share/doc/vk6update/copyright /usr/share/doc/vk6update/changelog.gz
expect_files "$sim_deb" /usr/bin/vk6sim /usr/share/man/man1/vk6sim.1.gz \
  /usr/share/doc/vk6sim/copyright /usr/share/doc/vk6sim/changelog.gz

echo "--- dependencies and installed sizes"
# Installed-Size as dpkg reads it, and what the unpacked files take on this disk.
for deb in "${debs[@]}"; do
  package=$(dpkg-deb --field "$deb" Package)
  mkdir -p "$work/size/$package"
  dpkg-deb -x "$deb" "$work/size/$package"
  echo "$package: Installed-Size $(dpkg-deb --field "$deb" Installed-Size) KiB" \
    "(unpacked: $(du -sk "$work/size/$package" | cut -f1) KiB); Depends: $(dpkg-deb --field "$deb" Depends)"
done
# The command-line tool is for machines without a desktop: nothing of Qt Gui, Widgets, Multimedia, the
# platform plugins or the fonts may come with it.
cli_depends=$(dpkg-deb --field "$cli_deb" Depends)
if grep -Eo 'libqt6(gui|widgets|multimedia|opengl|dbus)[^ ,]*|qt6-qpa-plugins|fonts-[^ ,]*|libgl[^ ,]*|libx[^ ,]*' \
    <<<"$cli_depends"; then
  echo "vk6update-cli depends on the desktop stack (above)" >&2
  exit 1
fi
echo "vk6update-cli depends on no part of the desktop"

echo "--- apt resolves the dependencies"
apt-get install --simulate --no-install-recommends "${debs[@]}" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; echo "apt cannot install the packages" >&2; exit 1; }
grep -E '^(Inst|Conf) vk6' "$work/apt.log"

echo "--- manual pages"
dpkg-deb --fsys-tarfile "$cli_deb" | tar -xO ./usr/share/man/man1/vk6update-cli.1.gz >"$work/vk6update-cli.1.gz"
dpkg-deb --fsys-tarfile "$window_deb" | tar -xO ./usr/share/man/man1/vk6update.1.gz >"$work/vk6update.1.gz"
dpkg-deb --fsys-tarfile "$sim_deb" | tar -xO ./usr/share/man/man1/vk6sim.1.gz >"$work/vk6sim.1.gz"
for page in vk6update vk6update-cli vk6sim; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$work/$page.1.gz" 2>&1 >/dev/null || true)
  if [[ -n $warnings ]]; then
    echo "$page(1) has warnings:" >&2
    echo "$warnings" >&2
    exit 1
  fi
  LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$work/$page.1.gz" 2>/dev/null | grep -q -- '--help' ||
    { echo "$page(1) does not show its options" >&2; exit 1; }
done
echo "vk6update(1), vk6update-cli(1), vk6sim(1) render without warnings"

echo "--- the unpacked programs"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$work/root"; done
bin=$work/root/usr/bin

echo "--- hardening"
# Two checks of hardening-check are made by hand. Control flow protection: Debian 12's C library start-up
# files carry no IBT/SHSTK note, so the linker marks no program of that release; that -fcf-protection was in
# effect shows as endbr64 at the functions' entries. Fortify: the Qt programs' C library calls all have sizes
# the compiler cannot see (through Qt and the C++ library), so none becomes a checked __*_chk call and
# hardening-check cannot tell them from an unfortified build; vk6sim's can, and is checked.
for program in vk6update-cli vk6update vk6sim; do
  options=(--nocfprotection)
  [[ $program == vk6sim ]] || options+=(--nofortify)
  hardening-check "${options[@]}" "$bin/$program" ||
    { echo "$program is not hardened as Debian builds programs" >&2; exit 1; }
  endbr=$(objdump --disassemble "$bin/$program" | grep -c endbr64 || true)
  if ((endbr == 0)); then
    echo "$program was built without -fcf-protection" >&2
    exit 1
  fi
  echo " endbr64 (-fcf-protection): $endbr places"
  if readelf --section-headers --wide "$bin/$program" | grep -c ' \.comment ' >/dev/null; then
    echo "$program still has a .comment section" >&2
    exit 1
  fi
  # No path of the build: not the source tree, not the build tree.
  for path in "$root" "$build"; do
    if strings "$bin/$program" | grep -F -- "$path"; then
      echo "$program holds the build path $path (above)" >&2
      exit 1
    fi
  done
done
echo "vk6update-cli, vk6update, vk6sim: hardened, without .comment and build paths"
"$bin/vk6update-cli" --version
"$bin/vk6sim" --version
export VK6_COM_DIR=$work/com VK6_LOCK_DIR=$work/lock
mkdir -p "$VK6_COM_DIR" "$VK6_LOCK_DIR"
"$bin/vk6sim" --com 41 --no-wire-timing --report "$work/sim.json" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [[ -e $VK6_COM_DIR/COM41 ]] && break; sleep 0.1; done
"$bin/vk6update-cli" update --port COM41 --reset-wait 0 --quiet --json >"$work/update.json"
grep -q '"result": *"OK"' "$work/update.json" || { cat "$work/update.json" >&2; exit 1; }
echo "vk6update-cli update against the packaged vk6sim: OK"

# The packaged bash completion, as an interactive shell calls it, with the packaged program.
"$root/tests/cli/check_bash_completion.sh" "$work/root/usr/share/bash-completion/completions/vk6update-cli" "$bin"
kill "$sim_pid" && wait "$sim_pid" 2>/dev/null || true
sim_pid=

status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$bin/vk6update" >"$work/window.log" 2>&1 || status=$?
if ((status != 124)); then
  echo "vk6update ended early (status $status):" >&2
  cat "$work/window.log" >&2
  exit 1
fi
echo "vk6update (offscreen) ran for 5 s until stopped"
