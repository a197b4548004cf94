#!/bin/sh
# Lints the manual pages, renders them, and checks that the example script
# each page shows, and the one in the README, is the checked-in script,
# byte for byte.
set -eu
docs="$1"
fail() { echo "FAIL: $*"; exit 1; }

for page in vorlidan.1 bexmundo.1 daytrigger-calendar.3; do
  mandoc -Tlint -W style "$docs/man/$page" || fail "$page does not lint clean"
  warnings="$(MANWIDTH=80 man --warnings -l "$docs/man/$page" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
done

# A page's script stands between .EX and .EE right after the line naming it.
shown_in_page() {
  awk -v name=".I $2" '$0 == name { found = 1 } found && /^\.EE/ { exit } found && inside { print }
                       found && /^\.EX/ { inside = 1 }' "$docs/man/$1.1" | sed 's/\\e/\\/g'
}
[ "$(shown_in_page vorlidan mail-if-due.sh)" = "$(cat "$docs/examples/mail-if-due.sh")" ] ||
  fail "the example in vorlidan.1 differs from mail-if-due.sh"
[ "$(shown_in_page bexmundo pack-if-due.sh)" = "$(cat "$docs/examples/pack-if-due.sh")" ] ||
  fail "the example in bexmundo.1 differs from pack-if-due.sh"

# The README's copy: the indented block after the line naming the script.
readme="$(awk '/^The mail script, `docs\/examples\/mail-if-due.sh`/ { found = 1; next }
               found && /^    / { inside = 1; print substr($0, 5); next }
               found && inside && /^$/ { print ""; next }
               found && inside { exit }' "$docs/../README.md")"
[ "$(printf '%s\n' "$readme" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')" = "$(cat "$docs/examples/mail-if-due.sh")" ] ||
  fail "the example in the README differs from mail-if-due.sh"
echo "manual pages lint clean; the examples match the scripts"
