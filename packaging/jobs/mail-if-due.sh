#!/bin/sh
# Runs the mail transfer (MAIL_JOB) in MAIL_DIR on the days MAILDAY1 to
# MAILDAY4 when vorlidan says it is due; run-if-due, beside this script,
# tells how.
exec "$(dirname "$0")/run-if-due" mail mail-if-due.sh "$@"
