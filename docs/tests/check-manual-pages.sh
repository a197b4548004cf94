#!/bin/sh
# Lints the manual pages and renders them without warnings.
set -eu
docs="$1"
fail() { echo "FAIL: $*"; exit 1; }

for page in vorlidan.1 bexmundo.1 daytrigger-calendar.3; do
  mandoc -Tlint -W style "$docs/man/$page" || fail "$page does not lint clean"
  warnings="$(MANWIDTH=80 man --warnings -l "$docs/man/$page" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
done
echo "manual pages lint clean and render without warnings"
