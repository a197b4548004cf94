#!/bin/sh
# The release's version has one source, the newest entry of
# debian/changelog: a copy of the tree whose changelog a packager bumped
# builds a runner whose --version and job scripts' --version say the new
# version, and installs manual pages that name it; the package's version is
# the changelog's by dpkg itself.
#
#   check-version-source.sh SOURCE_DIR
set -eu
source="$(cd "$1" && pwd)"
fail() { echo "FAIL: $*"; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tree"
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$scratch/tree" -xf -
bumped=9.8.7
{
  printf 'daytrigger (%s) unstable; urgency=medium\n\n  * A release made to check where the version comes from.\n\n' "$bumped"
  printf ' -- daytrigger developers <maintainers@daytrigger.invalid>  Sat, 02 Jan 2027 12:00:00 +0000\n\n'
  cat "$source/debian/changelog"
} > "$scratch/tree/debian/changelog"
cmake -S "$scratch/tree" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > "$scratch/configure.log" 2>&1 ||
  { tail -n 20 "$scratch/configure.log"; fail "configuring the bumped tree"; }
cmake --build "$scratch/build" -j "${DAYTRIGGER_JOBS:-2}" > "$scratch/build.log" 2>&1 ||
  { tail -n 20 "$scratch/build.log"; fail "building the bumped tree"; }
cmake --install "$scratch/build" --prefix "$scratch/prefix" --component programs > /dev/null 2>&1 ||
  fail "installing the bumped tree"
said="$("$scratch/prefix/libexec/daytrigger/mail-if-due.sh" --version)"
[ "$said" = "mail-if-due.sh (daytrigger) $bumped" ] || fail "mail-if-due.sh --version: $said"
said="$("$scratch/prefix/libexec/daytrigger/run-if-due" --version)"
[ "$said" = "run-if-due (daytrigger) $bumped" ] || fail "run-if-due --version: $said"
for page in "$scratch"/prefix/share/man/man*/*; do
  head -n 1 "$page" | grep -q "\"daytrigger $bumped\"" || fail "$(basename "$page") names $(head -n 1 "$page")"
done
[ "$(cd "$scratch/tree" && dpkg-parsechangelog -S Version)" = "$bumped" ] || fail "dpkg reads another version"
echo "a changelog bumped to $bumped: --version of mail-if-due.sh and run-if-due, $(ls "$scratch"/prefix/share/man/man*/* | wc -l) installed manual pages and the package version all say $bumped"
