#!/bin/sh
# Every routine that the calendar library's header declares is in the
# synopsis of its manual page, in the README's table of routines, and
# called by the outside project that uses the installed library: adding a
# routine to the header without the rest fails here, naming what is missing.
#
#   check-calendar-routines.sh SOURCE_DIR
set -eu
cd "${1:?the source directory}"
header=calendar/include/daytrigger/calendar.hpp
page=docs/man/daytrigger-calendar.3
consumer=calendar/tests/consumer/main.cpp

routines="$(sed -n 's/^\[\[nodiscard\]\] [^ ]* \([A-Za-z0-9]*\)(.*/\1/p' "$header")"
if [ -z "$routines" ]; then
  echo "FAIL: no routine found in $header"
  exit 1
fi
status=0
for routine in $routines; do
  grep -q "^\.BI \"[^\"]* $routine(" "$page" || { echo "FAIL: $routine is not in the synopsis of $page"; status=1; }
  grep -Eq "^\| (\`[A-Za-z0-9]+\`, )*\`$routine\`(, \`[A-Za-z0-9]+\`)* \|" README.md || { echo "FAIL: $routine is not in the README's table of routines"; status=1; }
  grep -q "calendar::$routine(" "$consumer" || { echo "FAIL: $routine is not called by $consumer"; status=1; }
done
[ $status -eq 0 ] && echo "each of the $(echo "$routines" | wc -l) routines is in the manual page, the README and the consumer"
exit $status
