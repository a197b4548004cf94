#!/bin/sh
# Lints both manual pages, renders them, and checks that the example script
# in vorlidan(1) is the checked-in script, byte for byte.
set -eu
docs="$1"
fail() { echo "FAIL: $*"; exit 1; }

for page in vorlidan bexmundo; do
  mandoc -Tlint -W style "$docs/man/$page.1" || fail "$page.1 does not lint clean"
  warnings="$(MANWIDTH=80 man --warnings -l "$docs/man/$page.1" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || fail "$page.1 renders with warnings: $warnings"
done

# The script stands between .EX and .EE right after the paragraph naming it.
shown="$(awk '/^\.I mail-if-due\.sh/ { found = 1 } found && /^\.EE/ { exit } found && inside { print }
              found && /^\.EX/ { inside = 1 }' "$docs/man/vorlidan.1" | sed 's/\\e/\\/g')"
[ "$shown" = "$(cat "$docs/examples/mail-if-due.sh")" ] || fail "the example in vorlidan.1 differs from mail-if-due.sh"
echo "manual pages lint clean; the example matches mail-if-due.sh"
