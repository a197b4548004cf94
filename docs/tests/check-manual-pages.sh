#!/bin/sh
# Lints the manual pages and renders them without warnings.
set -eu
docs="$1"
fail() { echo "FAIL: $*"; exit 1; }

for path in "$docs"/man/*.[1-8]; do
  page="$(basename "$path")"
  mandoc -Tlint -W style "$docs/man/$page" || fail "$page does not lint clean"
  warnings="$(MANWIDTH=80 man --warnings -l "$docs/man/$page" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
done
echo "manual pages lint clean and render without warnings"
