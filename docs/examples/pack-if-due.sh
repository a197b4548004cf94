#!/bin/sh
# Packs the message bases on Sundays: bexmundo decides, the file tells.
cd "${BBS_DIR:-/var/spool/bbs}" || exit 1
rm -f PACKIT.TXT
PACKDAY1=sunday bexmundo > /dev/null
if [ -f PACKIT.TXT ]; then
    ${PACK_JOB:-pack-bases}
    rm -f PACKIT.TXT
fi
