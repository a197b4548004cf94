#!/bin/sh
# Runs the mail transfer on the days that vorlidan says it is due.
#   MAIL_JOB  the command that transfers the mail, run by sh (needed)
#   MAIL_DIR  where MAILGET.TXT is made (default: the current one)
#   MAILDAY1 to MAILDAY4  the days (default: Monday and Thursday)
#   VORLIDAN  the program (default: the one installed with this script)
# Exits 0 when the job was not due or succeeded. When vorlidan cannot
# be run or reports a failure, the report goes to standard error, the
# job is not run and the exit status is 3. When the job fails, it exits
# with the job's status and leaves MAILGET.TXT as a sign that the
# transfer did not happen; the next run removes it first.
if [ -z "${MAIL_JOB:-}" ]; then
    echo "mail-if-due.sh: set MAIL_JOB to the mail transfer" >&2
    exit 2
fi
# Installed in PREFIX/libexec/daytrigger, the program in PREFIX/bin.
if [ -z "${VORLIDAN:-}" ]; then
    VORLIDAN="$(cd "$(dirname "$0")" && pwd)/../../bin/vorlidan"
    [ -x "$VORLIDAN" ] || VORLIDAN=vorlidan
fi
cd "${MAIL_DIR:-.}" || exit 1
if [ -z "${MAILDAY1:-}${MAILDAY2:-}${MAILDAY3:-}${MAILDAY4:-}" ]
then
    export MAILDAY1=monday MAILDAY2=thursday
fi
rm -f MAILGET.TXT
output="$("$VORLIDAN" < /dev/null)" || {
    echo "mail-if-due.sh: $VORLIDAN could not be run ($?)" >&2
    exit 3
}
report="$(printf '%s\n' "$output" | tr -d '\r' |
    grep ' in module VORLIDAN at address [0-9A-F]*:[0-9A-F]*$')"
if [ -n "$report" ]; then
    echo "mail-if-due.sh: vorlidan: $report" >&2
    exit 3
fi
[ -f MAILGET.TXT ] || exit 0
sh -c "$MAIL_JOB" || {
    status=$?
    echo "mail-if-due.sh: job failed ($status); MAILGET.TXT kept" >&2
    exit "$status"
}
rm -f MAILGET.TXT
