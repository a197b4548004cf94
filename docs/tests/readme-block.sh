#!/bin/sh
# Prints the first code block (lines indented by four blanks) of README
# that follows the first line holding PHRASE, without its indent: the
# example a test then runs as it is written.
#
#   readme-block.sh README PHRASE
set -eu
awk -v phrase="$2" '
  !seen && index($0, phrase) { seen = 1; next }
  seen && /^    / { inside = 1; print substr($0, 5); next }
  seen && inside { exit }
' "$1"
