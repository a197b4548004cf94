#!/bin/sh
# Builds the packages of the release before this one, from the tree as it
# stood just before the changelog first named this release, into OUT_DIR:
# the booted test upgrades from them. Exits 77 (skipped) where no git
# history holds that tree.
#
#   build-previous-package.sh OUT_DIR
set -eu
source="$(cd "$(dirname "$0")/../.." && pwd)"
out="$1"
version="$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)"
bump="$(git -C "$source" log --format=%H -S"daytrigger ($version)" -- debian/changelog 2> /dev/null | tail -n 1)"
if [ -z "$bump" ] || ! git -C "$source" rev-parse -q --verify "$bump^" > /dev/null; then
  echo "SKIP: no git history here holds the release before $version"
  exit 77
fi
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
git -C "$source" archive "$bump^" | tar -x -C "$tree"
previous="$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Version)"
rm -rf "$out"
mkdir -p "$out"
# That release's own build: outside a git checkout it packages the tree as
# it stands. Its script knows no DAYTRIGGER_JOBS: the job count goes the
# way dpkg-buildpackage reads it.
if [ -n "${DAYTRIGGER_JOBS:-}" ]; then
  DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$DAYTRIGGER_JOBS"
  export DEB_BUILD_OPTIONS
fi
(cd "$tree" && scripts/package "$out") > "$out.log" 2>&1 || {
  tail -n 20 "$out.log"
  echo "FAIL: building the packages of $previous"
  exit 1
}
echo "built the packages of $previous, the release before $version: $(ls "$out"/*.deb | xargs -n 1 basename | tr '\n' ' ')"
