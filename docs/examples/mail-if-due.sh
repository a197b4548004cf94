#!/bin/sh
# Runs the mail transfer on the days that vorlidan says it is due.
#   MAIL_JOB  the command that transfers the mail (required), run by sh
#   MAIL_DIR  where vorlidan makes MAILGET.TXT (default: the current directory)
#   MAILDAY1 to MAILDAY4  the chosen days (default: Monday and Thursday)
# Exit status: 0 when the job was not due or succeeded; the job's own status
# when it failed, and MAILGET.TXT is then left in place to show that the
# transfer did not happen (the next run removes it before deciding again).
if [ -z "${MAIL_JOB:-}" ]; then
    echo "mail-if-due.sh: set MAIL_JOB to the command that transfers the mail" >&2
    exit 2
fi
cd "${MAIL_DIR:-.}" || exit 1
if [ -z "${MAILDAY1:-}${MAILDAY2:-}${MAILDAY3:-}${MAILDAY4:-}" ]; then
    export MAILDAY1=monday MAILDAY2=thursday
fi
rm -f MAILGET.TXT
vorlidan > /dev/null
[ -f MAILGET.TXT ] || exit 0
sh -c "$MAIL_JOB" || {
    status=$?
    echo "mail-if-due.sh: the mail job failed ($status); MAILGET.TXT stays in $PWD" >&2
    exit "$status"
}
rm -f MAILGET.TXT
