#!/bin/sh
# Packs the message bases (PACK_JOB) in PACK_DIR on the days PACKDAY1 and
# PACKDAY2 when bexmundo says it is due; run-if-due, beside this script,
# tells how.
exec "$(dirname "$0")/run-if-due" pack pack-if-due.sh "$@"
