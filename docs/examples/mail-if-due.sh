#!/bin/sh
# Fetches mail on Mondays and Thursdays: vorlidan decides, the file tells.
cd "${BBS_DIR:-/var/spool/bbs}" || exit 1
rm -f MAILGET.TXT
MAILDAY1=monday MAILDAY2=thursday vorlidan > /dev/null
if [ -f MAILGET.TXT ]; then
    ${MAIL_JOB:-fetch-mail}
    rm -f MAILGET.TXT
fi
