#!/usr/bin/env bash
# Measures what each package costs on a minimal Debian 12. In a bookworm root made by debootstrap
# (--variant=minbase, from the Debian mirror this machine's apt uses), each package is installed with
# `apt-get install ./package.deb` as a user would, each time on a fresh copy of the same root, with and
# without Recommends. Prints the package's own Installed-Size, how many packages apt pulled in with it, their
# Installed-Size and the disk the root grew by. Fails when vk6update-cli pulls in anything that Qt Core and Qt
# SerialPort do not pull in themselves, or when an installed program does not run inside the root:
# vk6update-cli updates the installed vk6sim over a pseudo-terminal, vk6update starts offscreen, vk6sim opens
# its port.
#
# As root; it downloads (the root once, the packages' dependencies, about 100 MB, both kept between runs), so
# it is not part of the test command. The .deb files come from the build tree ($VK6_BUILD_DIR, default
# build/), made by `cmake --build build --target package` after scripts/build.sh.
#
#   scripts/measure-minimal-install.sh [--fresh] [--dir DIR] [PACKAGE...]
#
# DIR (default $VK6_MINIMAL_ROOT_DIR, else /var/cache/vk6update/minimal-bookworm) keeps the pristine root as a
# tarball, the downloaded packages and the lists of what each install pulled in (results/); --fresh makes the
# root again. PACKAGE: vk6update-cli, vk6update, vk6sim (default all three). VK6_DEBIAN_MIRROR overrides the
# mirror read from /etc/apt/sources.list(.d).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VK6_BUILD_DIR:-$root/build}
dir=${VK6_MINIMAL_ROOT_DIR:-/var/cache/vk6update/minimal-bookworm}
suite=bookworm
fresh=0
packages=()
all_packages=(vk6update-cli vk6update vk6sim)

fail() {
  echo "measure-minimal-install: $*" >&2
  exit 1
}

while (($#)); do
  case $1 in
    --fresh) fresh=1 ;;
    --dir)
      (($# >= 2)) || fail "--dir needs a directory"
      dir=$2
      shift
      ;;
    --help | -h)
      sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
      exit 0
      ;;
    vk6update-cli | vk6update | vk6sim) packages+=("$1") ;;
    *) fail "unknown argument '$1' (packages: ${all_packages[*]}; options: --fresh, --dir DIR)" ;;
  esac
  shift
done
((${#packages[@]})) || packages=("${all_packages[@]}")

(($(id -u) == 0)) || fail "run as root: it makes a Debian root with debootstrap and installs into it with chroot"
[[ $dir == /* ]] || dir=$PWD/$dir
# /proc/self/mountinfo escapes blanks; the cleanup finds this directory's mounts there by their plain path.
[[ $dir != *[[:space:]]* ]] || fail "the directory '$dir' holds a blank; give one without (--dir)"
arch=$(dpkg --print-architecture)

# --- the .deb files
declare -A deb_of
for package in "${all_packages[@]}"; do
  shopt -s nullglob
  found=("$build/${package}_"*"_$arch.deb")
  shopt -u nullglob
  ((${#found[@]} == 1)) || {
    ((${#found[@]} == 0)) &&
      fail "no ${package}_*_$arch.deb in $build: run scripts/build.sh && cmake --build $build --target package"
    fail "several ${package} packages in $build (${found[*]##*/}): remove the old ones"
  }
  deb_of[$package]=${found[0]}
done

# --- what the script needs on this machine, installed when missing (the set-up scripts' helper)
"$root/scripts/install-missing-packages.sh" measure-minimal-install debootstrap debian-archive-keyring

# --- the Debian mirror: the first `deb` source for bookworm's main in /etc/apt/sources.list(.d)
# Prints "URI SUITE" for every enabled `deb` source with the component main, one-line and deb822 files alike.
apt_sources() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    awk '$1 == "deb" {
      i = 2
      if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
      uri = $i; suite = $(i + 1)
      for (j = i + 2; j <= NF; j++) if ($j == "main") { print uri, suite; break }
    }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    awk 'function flush(   u, s, nu, ns, a, b, k, l) {
        if (types ~ /(^| )deb( |$)/ && comps ~ /(^| )main( |$)/ && tolower(enabled) != "no") {
          nu = split(uris, a, " "); ns = split(suites, b, " ")
          for (k = 1; k <= nu; k++) for (l = 1; l <= ns; l++) print a[k], b[l]
        }
        types = uris = suites = comps = key = ""; enabled = "yes"
      }
      BEGIN { enabled = "yes" }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      /^[[:space:]]/ { value = $0; sub(/^[[:space:]]+/, "", value); append(key, value); next }
      {
        key = tolower($0); sub(/:.*/, "", key)
        value = $0; sub(/^[^:]*:[[:space:]]*/, "", value)
        append(key, value)
      }
      function append(k, v) {
        if (k == "types") types = types " " v
        else if (k == "uris") uris = uris " " v
        else if (k == "suites") suites = suites " " v
        else if (k == "components") comps = comps " " v
        else if (k == "enabled") enabled = v
      }
      END { flush() }' "$file"
  done
}
sources=$(apt_sources)
mirror=${VK6_DEBIAN_MIRROR:-$(awk -v s="$suite" '$2 == s { print $1; exit }' <<<"$sources")}
[[ -n $mirror ]] ||
  fail "no 'deb' source for $suite main in /etc/apt/sources.list(.d); name a mirror in VK6_DEBIAN_MIRROR"
# The root gets the same updates and security suites as this machine, where it has them.
root_sources="deb $mirror $suite main"
for extra in "$suite-updates" "$suite-security"; do
  uri=$(awk -v s="$extra" '$2 == s { print $1; exit }' <<<"$sources")
  [[ -n $uri ]] && root_sources+=$'\n'"deb $uri $extra main"
done
eval "$(apt-config shell http_proxy Acquire::http::Proxy)"

mkdir -p "$dir/archives/partial" "$dir/results"
pristine=$dir/pristine.tar
target=$dir/root
sim_pid=

# --- mounts, and their end on every way out
mounts_under() {
  awk -v d="$1" 'index($5, d "/") == 1 || $5 == d { print $5 }' /proc/self/mountinfo | sort -r
}
unmount_under() {
  local point
  for point in $(mounts_under "$1"); do
    umount "$point" 2>/dev/null || umount --lazy "$point"
  done
}
# Removes a root only when nothing is mounted in it (its /dev is this machine's).
remove_tree() {
  [[ -e $1 ]] || return 0
  unmount_under "$1"
  [[ -z $(mounts_under "$1") ]] || fail "still mounted under $1, not removed: $(mounts_under "$1" | tr '\n' ' ')"
  rm -rf --one-file-system "$1"
}
# The terminal's output, for the cleanup: a Ctrl-C inside a function whose output goes to a log runs the trap
# with that log as its output.
exec 8>&1 9>&2
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  exec 1>&8 2>&9
  if [[ -n $sim_pid ]]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  unmount_under "$dir"
  if ((status != 0)) && [[ -d $target ]]; then
    echo "measure-minimal-install: failed (exit $status); the root is left in $target for a look" >&2
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_root() {
  local r=$1
  mount -t proc proc "$r/proc"
  mount --bind /sys "$r/sys"
  mount -o remount,bind,ro "$r/sys"
  mount --bind /dev "$r/dev"
  mount --bind /dev/pts "$r/dev/pts"
  cp /etc/resolv.conf "$r/etc/resolv.conf"
}
root_env=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8
  DEBIAN_FRONTEND=noninteractive)
in_root() { chroot "$target" /usr/bin/env -i "${root_env[@]}" "$@"; }

# --- the pristine root, made once and kept as a tarball
if ((fresh)) || [[ ! -f $pristine ]] || [[ $(cat "$dir/pristine.sources" 2>/dev/null) != "$root_sources" ]]; then
  echo "--- a minimal $suite ($arch) from $mirror into $dir"
  remove_tree "$target"
  started=$SECONDS
  mkdir -p "$target"
  http_proxy=${http_proxy:-} debootstrap --variant=minbase --arch="$arch" "$suite" "$target" "$mirror" \
    >"$dir/debootstrap.log" 2>&1 || {
    tail -n 30 "$dir/debootstrap.log" >&2
    fail "debootstrap failed (whole log: $dir/debootstrap.log)"
  }
  echo "$root_sources" >"$target/etc/apt/sources.list"
  if [[ -n ${http_proxy:-} ]]; then
    echo "Acquire::http::Proxy \"$http_proxy\";" >"$target/etc/apt/apt.conf.d/01proxy"
  fi
  # No service starts inside the root.
  printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
  chmod 755 "$target/usr/sbin/policy-rc.d"
  mount_root "$target"
  in_root apt-get update -qq
  in_root apt-get upgrade -y -qq >/dev/null
  in_root apt-get clean
  unmount_under "$target"
  rm -f "$target/etc/resolv.conf"
  tar -C "$target" --numeric-owner --xattrs -cf "$pristine.new" .
  mv "$pristine.new" "$pristine"
  echo "$root_sources" >"$dir/pristine.sources"
  remove_tree "$target"
  echo "pristine root: $(du -k "$pristine" | cut -f1) KiB tarball, $((SECONDS - started)) s"
else
  echo "--- the minimal $suite root of $(date -r "$pristine" '+%F %R') ($pristine; --fresh makes it again)"
fi

# The packages installed ("ii"), one per line, sorted.
installed() {
  in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}
# What `apt-get install` would install, as apt plans it now.
planned() {
  in_root apt-get install --simulate "$@" 2>/dev/null | awk '$1 == "Inst" { print $2 }' | sort
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# Starts vk6sim on COM41 in the root and waits for its port.
start_sim() {
  mkdir -p "$target/tmp/com" "$target/tmp/lock"
  # chroot itself in the background (not a function's subshell), so that its process id is vk6sim's.
  chroot "$target" /usr/bin/env -i "${root_env[@]}" VK6_COM_DIR=/tmp/com VK6_LOCK_DIR=/tmp/lock \
    vk6sim --com 41 --no-wire-timing >"$target/tmp/sim.out" 2>&1 &
  sim_pid=$!
  local _
  for _ in $(seq 100); do
    [[ -e $target/tmp/com/COM41 ]] && return 0
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$target/tmp/sim.out" >&2
  fail "the installed vk6sim did not open COM41"
}
stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}

# The installed programs run inside the root.
check_programs() {
  local package=$1
  case $package in
    vk6update-cli)
      in_root vk6update-cli --version
      in_root vk6update-cli --help >/dev/null
      # The simulator comes after the figures were taken: it needs nothing that is not there.
      cp "${deb_of[vk6sim]}" "$target/tmp/"
      local sim_log=$target/tmp/sim-install.log
      in_root apt-get install -y -qq --no-install-recommends "/tmp/${deb_of[vk6sim]##*/}" >"$sim_log" 2>&1 ||
        { cat "$sim_log" >&2; fail "apt-get could not install vk6sim beside vk6update-cli"; }
      start_sim
      local report
      report=$(in_root VK6_COM_DIR=/tmp/com VK6_LOCK_DIR=/tmp/lock timeout 120 \
        vk6update-cli update --port COM41 --reset-wait 0 --quiet --json) ||
        { echo "$report" >&2; fail "the installed vk6update-cli could not update the installed vk6sim"; }
      grep -q '"result": *"OK"' <<<"$report" || { echo "$report" >&2; fail "the update did not end OK"; }
      stop_sim
      echo " vk6update-cli update against the installed vk6sim, inside the root: OK"
      ;;
    vk6update)
      in_root vk6update --version
      local status=0 said
      # Without a display: one line that names the tool without one, exit 1.
      said=$(in_root vk6update 2>&1) || status=$?
      if ((status != 1)) || ! grep -q 'vk6update-cli' <<<"$said"; then
        echo "$said" >&2
        fail "the installed vk6update without a display ended with status $status"
      fi
      echo " vk6update without a display: exit 1, \"$said\""
      status=0
      in_root QT_QPA_PLATFORM=offscreen timeout 5 vk6update >"$target/tmp/window.log" 2>&1 || status=$?
      if ((status != 124)); then
        cat "$target/tmp/window.log" >&2
        fail "the installed vk6update ended (status $status)"
      fi
      echo " vk6update (offscreen) ran inside the root for 5 s until stopped"
      ;;
    vk6sim)
      in_root vk6sim --version
      in_root vk6sim --help >/dev/null
      start_sim
      stop_sim
      echo " vk6sim opened COM41 inside the root"
      ;;
  esac
}

rows=()
for package in "${packages[@]}"; do
  for recommends in yes no; do
    echo "--- $package, Recommends: $recommends"
    remove_tree "$target"
    mkdir -p "$target"
    tar -C "$target" --numeric-owner --xattrs -xf "$pristine"
    mount_root "$target"
    in_root apt-get update -qq
    apt_options=(-y -q)
    [[ $recommends == yes ]] || apt_options+=(--no-install-recommends)

    before=$(installed)
    du_before=$(du -sxk "$target" | cut -f1)
    # What Qt Core and Qt SerialPort pull in on their own, planned in the same root.
    if [[ $package == vk6update-cli ]]; then
      qt_alone=$(planned "${apt_options[@]}" libqt6core6 libqt6serialport6) ||
        fail "apt cannot plan an install of libqt6core6 and libqt6serialport6 in the root"
    fi

    deb=${deb_of[$package]}
    cp "$deb" "$target/tmp/"
    # Downloads stay outside the root, shared between runs and out of its disk figure.
    mount --bind "$dir/archives" "$target/var/cache/apt/archives"
    log=$dir/results/$package-recommends-$recommends.log
    in_root sh -c 'cd /tmp && exec "$@"' sh apt-get install "${apt_options[@]}" "./${deb##*/}" >"$log" 2>&1 ||
      { tail -n 30 "$log" >&2; fail "apt-get could not install $package (whole log: $log)"; }
    umount "$target/var/cache/apt/archives"
    rm -f "$target/tmp/${deb##*/}"

    after=$(installed)
    du_after=$(du -sxk "$target" | cut -f1)
    grep -qx "$package" <<<"$after" || fail "$package is not installed after apt-get install"
    pulled=$(comm -13 <(echo "$before") <(echo "$after") | grep -vx "$package" || true)
    printf '%s' "${pulled:+$pulled$'\n'}" >"$dir/results/$package-recommends-$recommends.txt"
    count=$(grep -c . <<<"$pulled" || true)
    pulled_kib=0
    if ((count)); then
      mapfile -t pulled_list <<<"$pulled"
      pulled_kib=$(in_root dpkg-query -W -f='${Installed-Size}\n' "${pulled_list[@]}" |
        awk '{ s += $1 } END { print s + 0 }')
    fi
    own_kib=$(dpkg-deb --field "$deb" Installed-Size)
    qt=$(grep -E '^(libqt6|qt6-|qml6-)' <<<"$pulled" | tr '\n' ' ' || true)
    echo " pulled in $count packages; Qt among them: ${qt:-none}"

    if [[ $package == vk6update-cli ]]; then
      beyond=$(comm -23 <(echo "$pulled") <(echo "$qt_alone") | grep . || true)
      if [[ -n $beyond ]]; then
        echo "vk6update-cli pulled in what Qt Core and Qt SerialPort do not pull in themselves:" >&2
        printf '  %s\n' $beyond >&2
        fail "vk6update-cli needs more than Qt Core and Qt SerialPort"
      fi
      other_qt=$(grep -E '^(libqt6|qml6-)' <<<"$pulled" | grep -vxE 'libqt6(core|serialport)6' || true)
      [[ -z $other_qt ]] || fail "vk6update-cli pulled in Qt libraries besides Core and SerialPort: $other_qt"
      echo " nothing beyond what libqt6core6 and libqt6serialport6 pull in themselves"
    fi
    check_programs "$package"
    unmount_under "$target"
    rows+=("$(printf '%-14s %-10s %9s %9s %12s %11s' "$package" "$recommends" "$own_kib KiB" "$count" \
      "$(mb "$pulled_kib") MB" "$(mb $((du_after - du_before))) MB")")
  done
done
remove_tree "$target"

echo
echo "On a minimal Debian $suite ($arch, debootstrap --variant=minbase); the lists of what came: $dir/results/"
printf '%-14s %-10s %9s %9s %12s %11s\n' package Recommends own "pulled in" "their size" "disk added"
printf '%s\n' "${rows[@]}"
echo "own: the package's Installed-Size; pulled in: packages newly installed with it; their size: their"
echo "Installed-Size together; disk added: what the root grew by (du), the package itself included;"
echo "MB of 1024 KiB"
