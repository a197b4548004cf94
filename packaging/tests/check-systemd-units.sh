#!/bin/sh
# The packaged services, timers and job scripts under a real service
# manager: a root of this machine's Debian release (made once with
# mmdebstrap and kept in WORK_DIR) with the built packages installed by apt
# is booted with systemd-nspawn, and a file of cases (CASES, in
# packaging/tests) runs in it; each file of cases boots a root of its own,
# so that several can run side by side. Needs root, a machine ID, the
# right to make a network namespace and cgroups that let a container boot;
# exits 77 (skipped), saying which is missing, otherwise.
#
#   check-systemd-units.sh root WORK_DIR                        makes the root
#   check-systemd-units.sh boot WORK_DIR CASES SOURCE_DIR PACKAGES_DIR [PREVIOUS_DIR]
#                                                               boots it
# PREVIOUS_DIR: the packages of the release before, to upgrade from.
set -eu
mode="$1" work="$2"
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: making and booting a container needs root"; exit 77; }

mkdir -p "$work"
work="$(cd "$work" && pwd)"
# The packages were built for this release, so the root is of it too
# (DAYTRIGGER_BOOT_SUITE names another, for packages built there).
suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
case "$(cat /etc/debian_version)" in */sid) suite=sid ;; esac
suite="${DAYTRIGGER_BOOT_SUITE:-$suite}"
[ -n "$suite" ] || fail "no Debian release named in /etc/os-release"
# What the cases need besides the packages: cron for the timers' peer,
# python3 for the jobs, exim4 for a local mail transfer agent, nss-systemd
# so that dynamic users have names, iproute2 and netcat for a peer host.
include="systemd,systemd-sysv,dbus,libnss-systemd,cron,python3,exim4-daemon-light,netcat-openbsd,iproute2"
tarball="$work/$suite-$(echo "$include" | cksum | cut -d' ' -f1).tar"
if [ "$mode" = root ]; then
  [ -f "$tarball" ] && { echo "the $suite root is there: $tarball"; exit 0; }
  mmdebstrap --variant=apt --format=tar --include="$include" "$suite" "$tarball.part" > "$work/mmdebstrap.log" 2>&1 || {
    tail -n 20 "$work/mmdebstrap.log"
    fail "mmdebstrap $suite"
  }
  mv "$tarball.part" "$tarball"
  echo "made the $suite root: $tarball"
  exit 0
fi
[ -f "$tarball" ] || fail "no $suite root: run check-systemd-units.sh root first"
# What booting a container asks of this machine (a container itself may
# not grant it): without it the test is skipped, and says why.
[ -s /etc/machine-id ] || {
  echo "SKIP: this machine has no machine ID (/etc/machine-id), which systemd-nspawn needs to boot a container"
  exit 77
}
unshare --net ip link set lo up 2> /dev/null || {
  echo "SKIP: this machine does not let root make a network namespace (as many containers do not);" \
    "the booted container needs one"
  exit 77
}
cases="$3" source_dir="$(cd "$4" && pwd)" packages="$(cd "$5" && pwd)" previous="${6:-}"
name="$(basename "$cases" .sh)"

root="$work/root-$name"
rm -rf "$root"
mkdir -p "$root"
tar -C "$root" -xf "$tarball"
cp "$packages"/daytrigger_*.deb "$root/root/"
if [ -n "$previous" ] && ls "$previous"/daytrigger_*.deb > /dev/null 2>&1; then
  mkdir "$root/root/previous"
  cp "$previous"/daytrigger_*.deb "$root/root/previous/"
fi
cp "$source_dir/packaging/tests/$cases" "$source_dir/packaging/tests/booted-cases-support.sh" \
  "$source_dir/testing/support/wait_until.sh" "$source_dir/packaging/tests/settings-cases.sh" \
  "$source_dir/packaging/systemd/daytrigger-setuid-job.conf" "$source_dir/README.md" \
  "$source_dir/docs/tests/readme-block.sh" "$root/root/"
chroot "$root" sh -c 'apt-get install -y -q /root/daytrigger_*.deb' > "$work/$name-apt.log" 2>&1 || {
  tail -n 20 "$work/$name-apt.log"
  fail "apt-get install of the packages"
}

# Booted on a network of its own: loopback only, where the cases give a
# peer host its address.
console="$work/$name-console.log"
systemd-nspawn -q -D "$root" --register=no --keep-unit --private-network -b > "$console" 2>&1 < /dev/null &
nspawn=$!
init=""
stop() {
  if [ -n "$init" ]; then
    nsenter -t "$init" -a systemctl poweroff > /dev/null 2>&1 || true
  fi
  for _ in $(seq 100); do
    kill -0 "$nspawn" 2> /dev/null || return 0
    sleep 0.1
  done
  kill -9 "$nspawn" 2> /dev/null || true
}
trap stop EXIT
for _ in $(seq 300); do
  init="$(pgrep -P "$nspawn" -x systemd || true)"
  [ -n "$init" ] && nsenter -t "$init" -a systemctl is-system-running --wait > /dev/null 2>&1 && break
  if ! kill -0 "$nspawn" 2> /dev/null; then
    # Inside a container of its own, a machine's cgroups may leave nspawn
    # no place for another (its "payload" subgroup cannot be made).
    if grep -q 'subcgroup\|cgroup.*: Not a directory\|Failed to .*cgroup' "$console"; then
      echo "SKIP: this machine's cgroups do not let systemd-nspawn boot a container ($(grep -m 1 cgroup "$console"))"
      exit 77
    fi
    cat "$console"
    fail "the container did not boot"
  fi
  sleep 0.1
done
[ -n "$init" ] || fail "no system manager in the container"
echo "booted $(nsenter -t "$init" -a systemctl --version | head -n 1) in a $suite root"

status=0
nsenter -t "$init" -a env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 /bin/sh "/root/$cases" ||
  status=$?
[ "$status" -eq 0 ] || fail "$status case(s) failed under the booted system manager"
