#!/bin/sh
# The manual pages that are installed, from their lists: each program's
# page (docs/man/NAME.1 for each line of programs/programs.list) and the
# other pages (docs/manual-pages.list). Each lints clean, renders without
# warnings and is found by its keyword, as man -k finds installed pages;
# a listed page that is missing, and a page in docs/man that no list
# names (and so is never installed), fail.
#
#   check-manual-pages.sh SOURCE_DIR
set -eu
# man and mandoc in a locale that every Debian system has, whatever the
# caller's (an uninstalled one makes man warn).
export LC_ALL=C.UTF-8
cd "${1:?the source directory}"
fail() { echo "FAIL: $*"; exit 1; }

pages="$( (grep -v '^#' programs/programs.list | cut -d' ' -f1 | sed 's/$/.1/'
  grep -v '^#' docs/manual-pages.list | cut -d' ' -f1) | LC_ALL=C sort)"
[ -n "$pages" ] || fail "no manual page in the lists"
for page in $pages; do
  [ -f "docs/man/$page" ] || fail "$page is listed but not in docs/man"
done
for path in docs/man/*; do
  echo "$pages" | grep -qx "$(basename "$path")" ||
    fail "$(basename "$path") is in docs/man but in no list (programs/programs.list, docs/manual-pages.list)"
done

for page in $pages; do
  mandoc -Tlint -W style "docs/man/$page" || fail "$page does not lint clean"
  warnings="$(MANWIDTH=80 man --warnings -l "docs/man/$page" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
done
manpath="$(mktemp -d)"
trap 'rm -rf "$manpath"' EXIT
for page in $pages; do
  mkdir -p "$manpath/man${page##*.}"
  cp "docs/man/$page" "$manpath/man${page##*.}/"
done
mandb -q -u "$manpath" 2> /dev/null
found="$(MANPATH="$manpath" apropos daytrigger 2> /dev/null)"
for page in $pages; do
  echo "$found" | grep -q "^${page%.*} (${page##*.})" || fail "apropos daytrigger does not find $page: $found"
done
echo "the $(echo "$pages" | wc -l) listed manual pages lint clean, render without warnings and are found by" \
  "apropos daytrigger: $(echo "$pages" | tr '\n' ' ')"
