#!/bin/sh
# cmake --install and scripts/uninstall: into a prefix where some
# directories were there before (empty ones among them), the uninstall
# leaves the prefix as it was, to the directory; an install of one
# component likewise.
#
#   check-uninstall.sh SOURCE_DIR BUILD_DIR
set -eu
source="$(cd "$1" && pwd)" build="$(cd "$2" && pwd)"
fail() { echo "FAIL: $*"; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
for component in "" dev; do
  rm -rf "$prefix"
  # What an operator's prefix may hold already: empty directories too.
  mkdir -p "$prefix/lib" "$prefix/share/man/man1" "$prefix/bin"
  : > "$prefix/bin/theirs"
  before="$(cd "$prefix" && find . | sort)"
  cmake --install "$build" --prefix "$prefix" ${component:+--component "$component"} > /dev/null ||
    fail "cmake --install ${component:-(every component)}"
  [ "$(cd "$prefix" && find . | wc -l)" -gt "$(echo "$before" | wc -l)" ] || fail "the install put nothing there"
  said="$("$source/scripts/uninstall" "$build" $component)"
  after="$(cd "$prefix" && find . | sort)"
  [ "$after" = "$before" ] || fail "after the uninstall of ${component:-every component} the prefix differs:
$(echo "$before" > "$scratch/before"; echo "$after" | diff "$scratch/before" - )"
  echo "${component:-every component}: $said; the prefix is as it was ($(echo "$before" | wc -l) entries)"
done
