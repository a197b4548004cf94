#!/bin/sh
# Builds the Debian packages, checks their contents and metadata, unpacks
# the programs' package into a scratch directory and runs the unpacked
# vorlidan there with standard output redirected.
set -eu
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$build"
cpack -G DEB -B "$scratch/out" > "$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack"; }
programs="$(ls "$scratch"/out/daytrigger_1.0.0_*.deb)"
dev="$(ls "$scratch"/out/daytrigger-dev_1.0.0_*.deb)"

contents="$(dpkg-deb -c "$programs")"
for path in ./usr/bin/vorlidan ./usr/bin/bexmundo ./usr/share/man/man1/vorlidan.1 \
            ./usr/share/man/man1/bexmundo.1 ./usr/share/doc/daytrigger/README.md \
            ./usr/share/doc/daytrigger/LICENSE ./usr/share/doc/daytrigger/examples/mail-if-due.sh; do
  echo "$contents" | grep -q " $path\$" || fail "daytrigger lacks $path"
done
echo "$contents" | grep -q 'include/calendar' && fail "daytrigger holds the library header"
dev_contents="$(dpkg-deb -c "$dev")"
for path in ./usr/include/calendar/calendar.hpp ./usr/lib/libcalendar.a \
            ./usr/lib/cmake/daytrigger/daytriggerConfig.cmake; do
  echo "$dev_contents" | grep -q " $path\$" || fail "daytrigger-dev lacks $path"
done

[ "$(dpkg-deb -f "$programs" Package)" = daytrigger ] || fail "package name"
[ "$(dpkg-deb -f "$programs" Version)" = 1.0.0 ] || fail "version"
dpkg-deb -f "$programs" Depends | grep -q 'libc6' || fail "no computed dependency on libc6"
dpkg-deb -f "$programs" Depends | grep -q 'libstdc++6' || fail "no computed dependency on libstdc++6"
dpkg-deb -f "$programs" Description | grep -q 'trigger file' || fail "description"

dpkg-deb -x "$programs" "$scratch/root"
mkdir "$scratch/run"
cd "$scratch/run"
today="$(LC_ALL=C date +%A)"
MAILDAY1="$today" setsid -w "$scratch/root/usr/bin/vorlidan" < /dev/null > out.txt 2>&1 || fail "exit status $?"
grep -q "This was a day you have selected to do a MAIL transfer" out.txt || fail "no trigger screen in the output"
[ "$(wc -c < MAILGET.TXT)" -eq 69 ] || fail "MAILGET.TXT is not 69 bytes"
echo "packages built, checked, unpacked and run: $(basename "$programs") $(basename "$dev")"
