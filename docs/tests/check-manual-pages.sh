#!/bin/sh
# Lints the manual pages and renders them without warnings.
set -eu
# man and mandoc in a locale that every Debian system has, whatever the
# caller's (an uninstalled one makes man warn).
export LC_ALL=C.UTF-8
docs="$1"
fail() { echo "FAIL: $*"; exit 1; }

for path in "$docs"/man/*.[1-8]; do
  page="$(basename "$path")"
  mandoc -Tlint -W style "$docs/man/$page" || fail "$page does not lint clean"
  warnings="$(MANWIDTH=80 man --warnings -l "$docs/man/$page" 2>&1 > /dev/null)"
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
done
# Every page is found by its keyword, as man -k finds installed pages.
manpath="$(mktemp -d)"
trap 'rm -rf "$manpath"' EXIT
pages=0
for path in "$docs"/man/*.[1-8]; do
  section="${path##*.}"
  mkdir -p "$manpath/man$section"
  cp "$path" "$manpath/man$section/"
  pages=$((pages + 1))
done
mandb -q -u "$manpath" 2> /dev/null
found="$(MANPATH="$manpath" apropos daytrigger 2> /dev/null)"
for path in "$docs"/man/*.[1-8]; do
  page="$(basename "$path")"
  echo "$found" | grep -q "^${page%.*} (${page##*.})" || fail "apropos daytrigger does not find $page: $found"
done
echo "manual pages lint clean and render without warnings; apropos daytrigger finds all $pages"
