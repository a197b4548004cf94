#!/bin/sh
# One whole trigger run of the program under valgrind's memcheck, with
# standard output redirected: no memory error and no leak.
set -eu
program="$1"
variable="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
status=0
env "$variable=$(LC_ALL=C date +%A)" setsid -w valgrind --quiet --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect --log-file=memcheck.log "$program" < /dev/null > out.txt 2>&1 || status=$?
cat memcheck.log
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status under memcheck"; exit 1; }
[ -s memcheck.log ] && { echo "FAIL: memcheck reported errors"; exit 1; }
grep -q "This was a day you have selected" out.txt || { echo "FAIL: no trigger screen"; exit 1; }
echo "memcheck clean: $(basename "$program")"
