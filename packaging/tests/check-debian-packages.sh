#!/bin/sh
# Runs lintian on the Debian packages that scripts/package built into
# PACKAGES_DIR (any tag fails), checks their contents and fields, installs the programs'
# package into a scratch root with dpkg, runs every installed program there
# and verifies the installed systemd units.
#
#   check-debian-packages.sh PACKAGES_DIR
set -eu
packages="$(cd "$1" && pwd)"
# The list of programs that the build reads.
list="$(cd "$(dirname "$0")/../../programs" && pwd)/programs.list"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

changes="$(ls "$packages"/daytrigger_2.3.0_*.changes)"
programs="$(ls "$packages"/daytrigger_2.3.0_*.deb)"
dev="$(ls "$packages"/daytrigger-dev_2.3.0_*.deb)"

# Any tag fails, info and pedantic ones too; the one override the package
# carries (debian/daytrigger.lintian-overrides) says why it is there.
# Its temporary files go with the scratch directory.
TMPDIR="$scratch" lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$changes" \
  > "$scratch/lintian.log" 2>&1 || {
  cat "$scratch/lintian.log"
  fail "lintian"
}
echo "lintian --pedantic --display-info on $(basename "$changes"):"
grep -v 'running with root privileges' "$scratch/lintian.log" || echo "  (no tags)"

contents="$(dpkg-deb -c "$programs" | awk '{ print $6 }')"
# Where this release's systemd looks for the units of packages.
unit_dir="$(pkg-config --variable=systemdsystemunitdir systemd | sed 's,^/,,')"
# Each program of the list that the build reads, with its manual page.
program_paths="$(grep -v '^#' "$list" |
  while read -r name _; do echo "./usr/bin/$name ./usr/share/man/man1/$name.1.gz"; done)"
[ -n "$program_paths" ] || fail "no program in programs/programs.list"
# shellcheck disable=SC2086
for path in $program_paths ./usr/share/doc/daytrigger/copyright \
            ./usr/share/doc/daytrigger/changelog.gz ./usr/libexec/daytrigger/mail-if-due.sh \
            ./usr/libexec/daytrigger/pack-if-due.sh ./usr/libexec/daytrigger/run-if-due ./etc/default/daytrigger \
            "./$unit_dir/daytrigger-mail.service" "./$unit_dir/daytrigger-mail.timer" \
            "./$unit_dir/daytrigger-pack.service" "./$unit_dir/daytrigger-pack.timer" \
            "./$unit_dir/daytrigger-mail@.service" "./$unit_dir/daytrigger-mail@.timer" \
            "./$unit_dir/daytrigger-pack@.service" "./$unit_dir/daytrigger-pack@.timer" \
            ./usr/share/doc/daytrigger/examples/daytrigger-setuid-job.conf ./usr/share/doc/daytrigger/NEWS.Debian.gz; do
  echo "$contents" | grep -qx "$path" || fail "daytrigger lacks $path"
done
control="$scratch/control"
dpkg-deb -e "$programs" "$control"
grep -qx /etc/default/daytrigger "$control/conffiles" || fail "/etc/default/daytrigger is no conffile"
# Installed disabled: the maintainer scripts start nothing and enable a
# timer again only where the operator had enabled it (the booted test
# shows both on a running system).
grep -q 'deb-systemd-invoke start' "$control/postinst" && fail "the package starts a unit at installation"
grep -q 'was-enabled' "$control/postinst" || fail "the package enables its timers at installation"
grep -q 'deb-systemd-helper purge' "$control/postrm" || fail "purge does not forget the units' state"
# An upgrade stops nothing (the booted test shows timers and a job through
# a reinstall).
grep -qs 'deb-systemd-invoke stop' "$control/preinst" && fail "the preinst stops units on upgrade"
[ "$(dpkg-deb -f "$programs" Recommends)" = libnss-systemd ] || fail "Recommends: $(dpkg-deb -f "$programs" Recommends)"
echo "$contents" | grep -q 'include/daytrigger' && fail "daytrigger holds the library header"
echo "$contents" | grep -q 'share/doc/.*-if-due.sh' && fail "a job script is kept under /usr/share/doc"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
dev_contents="$(dpkg-deb -c "$dev" | awk '{ print $6 }')"
for path in ./usr/include/daytrigger/calendar.hpp "./usr/lib/$multiarch/libdaytrigger-calendar.a" \
            "./usr/lib/$multiarch/cmake/daytrigger/daytriggerConfig.cmake" \
            "./usr/lib/$multiarch/pkgconfig/daytrigger-calendar.pc" ./usr/share/doc/daytrigger-dev/copyright \
            ./usr/share/man/man3/daytrigger-calendar.3.gz ./usr/share/doc/daytrigger-dev/README.md.gz; do
  echo "$dev_contents" | grep -qx "$path" || fail "daytrigger-dev lacks $path"
done

[ "$(dpkg-deb -f "$programs" Package)" = daytrigger ] || fail "package name"
[ "$(dpkg-deb -f "$programs" Version)" = 2.3.0 ] || fail "version"
dpkg-deb -f "$programs" Depends | grep -q 'libc6' || fail "no computed dependency on libc6"
dpkg-deb -f "$programs" Depends | grep -q 'libstdc++6' || fail "no computed dependency on libstdc++6"
[ "$(dpkg-deb -f "$dev" Section)" = libdevel ] || fail "the library's section"

# Installed with dpkg into a root of its own; the libraries it depends on
# are the machine's.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: > "$root/var/lib/dpkg/status"
as_user=""
[ "$(id -u)" -eq 0 ] || as_user="--force-not-root"
dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless $as_user -i "$programs" \
  > "$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -i"; }
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' daytrigger)" = "install ok installed" ] ||
  fail "dpkg does not hold daytrigger as installed"

# Each installed program of the list, side by side: on a chosen day
# (today's name in its day variable) the trigger screen, and its trigger
# file of the listed length.
today="$(LC_ALL=C date +%A)"
grep -v '^#' "$list" > "$scratch/programs"
while read -r name variable _; do
  mkdir "$scratch/run-$name"
  (
    cd "$scratch/run-$name"
    status=0
    env "$variable=$today" setsid -w "$root/usr/bin/$name" < /dev/null > out.txt 2>&1 || status=$?
    echo "$status" > status
  ) &
done < "$scratch/programs"
wait
while read -r name variable file size; do
  run="$scratch/run-$name"
  [ "$(cat "$run/status")" = 0 ] || fail "$name exited $(cat "$run/status")"
  grep -q "was created for you to use in a batch file" "$run/out.txt" || fail "$name: no trigger screen in the output"
  [ "$(wc -c < "$run/$file")" -eq "$size" ] || fail "$name: $file is not $size bytes"
  echo "installed $name: $file of $size bytes made with $variable=$today"
done < "$scratch/programs"

# The installed job script as cron runs it: bare environment, cron's PATH,
# the program found beside the script; once on a chosen day, once with a
# directory where the trigger file goes (the report on standard error,
# status 3, no job).
for case in due in-the-way; do
  mkdir -p "$scratch/$case"
  [ "$case" = in-the-way ] && mkdir "$scratch/$case/MAILGET.TXT"
  status=0
  env -i PATH=/usr/bin:/bin HOME="$scratch/$case" SHELL=/bin/sh MAILDAY1="$today" MAIL_DIR="$scratch/$case" \
    MAIL_JOB="touch '$scratch/$case/job-ran'" setsid -w "$root/usr/libexec/daytrigger/mail-if-due.sh" \
    < /dev/null > "$scratch/$case.out" 2> "$scratch/$case.err" || status=$?
  echo "$case: $status"
done > "$scratch/job-statuses"
grep -qx 'due: 0' "$scratch/job-statuses" && [ -f "$scratch/due/job-ran" ] ||
  fail "the installed job script did not run the job: $(cat "$scratch/job-statuses" "$scratch/due.err")"
grep -qx 'in-the-way: 3' "$scratch/job-statuses" && [ ! -e "$scratch/in-the-way/job-ran" ] &&
  grep -q 'Path/File access error in module VORLIDAN' "$scratch/in-the-way.err" ||
  fail "a reported failure did not fail the installed job script: $(cat "$scratch/job-statuses")"
echo "installed job script run with cron's PATH: job run on a chosen day, report shown and status 3 with a directory in the way"

# The units as installed, against the installed scripts they start; and
# how exposed the services are by systemd's offline rating (the rating of
# a running system manager is the booted test's).
if command -v systemd-analyze > /dev/null 2>&1 && [ -d /usr/lib/systemd/system ]; then
  mkdir -p "$root/usr/lib/systemd"
  cp -an /usr/lib/systemd/system "$root/usr/lib/systemd/"
  [ -d "$root/lib/systemd/system" ] && cp -a "$root"/lib/systemd/system/daytrigger-* "$root/usr/lib/systemd/system/"
  # The manual pages that Documentation= names are the installed ones.
  MANPATH="$root/usr/share/man" systemd-analyze verify --root="$root" daytrigger-mail.service daytrigger-mail.timer \
    daytrigger-pack.service daytrigger-pack.timer daytrigger-mail@board1.service daytrigger-mail@board1.timer \
    daytrigger-pack@board1.service daytrigger-pack@board1.timer || fail "systemd-analyze verify"
  echo "systemd units verified, and the templates' instances for a board"
  for service in daytrigger-mail daytrigger-pack daytrigger-mail@board1 daytrigger-pack@board1; do
    exposure="$(systemd-analyze security --offline=yes --root="$root" "$service.service" 2>&1 |
      sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')"
    [ -n "$exposure" ] || fail "no exposure level for $service.service"
    awk -v e="$exposure" 'BEGIN { exit !(e <= 2.5) }' || fail "$service.service is exposed $exposure (over 2.5)"
    echo "systemd-analyze security --offline=yes $service.service: $exposure"
  done
fi

echo "packages built, lintian-clean, installed and run: $(basename "$programs") $(basename "$dev")"
for package in "$programs" "$dev"; do
  echo "== $(basename "$package")"
  dpkg-deb -c "$package" | awk '{ print $6 }'
done
