#!/bin/sh
# Every routine that the calendar library's header declares is in the
# synopsis of its manual page, in the README's table of routines, and
# called by the outside project that uses the installed library: adding a
# routine to the header without the rest fails here, naming what is missing.
# The routines are read from the header by the compiler (clang's dump of
# the declarations in daytrigger::calendar), however they are declared.
#
#   check-calendar-routines.sh SOURCE_DIR CLANGXX
set -eu
cd "${1:?the source directory}"
clang="${2:?clang++}"
header=calendar/include/daytrigger/calendar.hpp
page=docs/man/daytrigger-calendar.3
consumer=calendar/tests/consumer/main.cpp

# Each declaration whose name is in the namespace is dumped after a line
# "Dumping daytrigger::calendar::NAME:"; the routines are the functions
# (and function templates) among them, not the classes and their members.
dump="$("$clang" -std=c++20 -fsyntax-only -x c++-header -I calendar/include -Xclang -ast-dump \
  -Xclang -ast-dump-filter -Xclang daytrigger::calendar:: "$header")" || {
  echo "FAIL: $clang cannot read $header"
  exit 1
}
routines="$(echo "$dump" | awk '
  /^Dumping / { name = $2; sub(/:$/, "", name); next }
  name != "" { if ($1 ~ /^Function(Template)?Decl$/ && name ~ /^daytrigger::calendar::[A-Za-z0-9_]+$/) {
                 sub(/^daytrigger::calendar::/, "", name); print name }
               name = "" }' | LC_ALL=C sort -u)"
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
