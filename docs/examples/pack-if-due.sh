#!/bin/sh
# Packs the message bases on the days that bexmundo says it is due.
#   PACK_JOB  the command that packs the message bases (required), run by sh
#   PACK_DIR  where bexmundo makes PACKIT.TXT (default: the current directory)
#   PACKDAY1, PACKDAY2  the chosen days (default: Sunday)
# Exit status: 0 when the job was not due or succeeded; the job's own status
# when it failed, and PACKIT.TXT is then left in place to show that the
# packing did not happen (the next run removes it before deciding again).
if [ -z "${PACK_JOB:-}" ]; then
    echo "pack-if-due.sh: set PACK_JOB to the command that packs the message bases" >&2
    exit 2
fi
cd "${PACK_DIR:-.}" || exit 1
if [ -z "${PACKDAY1:-}${PACKDAY2:-}" ]; then
    export PACKDAY1=sunday
fi
rm -f PACKIT.TXT
bexmundo > /dev/null
[ -f PACKIT.TXT ] || exit 0
sh -c "$PACK_JOB" || {
    status=$?
    echo "pack-if-due.sh: the pack job failed ($status); PACKIT.TXT stays in $PWD" >&2
    exit "$status"
}
rm -f PACKIT.TXT
