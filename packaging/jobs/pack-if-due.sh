#!/bin/sh
# Packs the message bases on the days that bexmundo says it is due.
#   PACK_JOB  the command that packs the bases, run by sh (needed)
#   PACK_DIR  where PACKIT.TXT is made (default: the current one)
#   PACKDAY1, PACKDAY2  the days (default: Sunday)
#   BEXMUNDO  the program (default: the one installed with this script)
# Exits 0 when the job was not due or succeeded. When bexmundo cannot
# be run or reports a failure, the report goes to standard error, the
# job is not run and the exit status is 3. When the job fails, it exits
# with the job's status and leaves PACKIT.TXT as a sign that the
# packing did not happen; the next run removes it first.
if [ -z "${PACK_JOB:-}" ]; then
    echo "pack-if-due.sh: set PACK_JOB to the packing job" >&2
    exit 2
fi
# Installed in PREFIX/libexec/daytrigger, the program in PREFIX/bin.
if [ -z "${BEXMUNDO:-}" ]; then
    BEXMUNDO="$(cd "$(dirname "$0")" && pwd)/../../bin/bexmundo"
    [ -x "$BEXMUNDO" ] || BEXMUNDO=bexmundo
fi
cd "${PACK_DIR:-.}" || exit 1
if [ -z "${PACKDAY1:-}${PACKDAY2:-}" ]; then
    export PACKDAY1=sunday
fi
rm -f PACKIT.TXT
output="$("$BEXMUNDO" < /dev/null)" || {
    echo "pack-if-due.sh: $BEXMUNDO could not be run ($?)" >&2
    exit 3
}
report="$(printf '%s\n' "$output" | tr -d '\r' |
    grep ' in module BEXMUNDO at address [0-9A-F]*:[0-9A-F]*$')"
if [ -n "$report" ]; then
    echo "pack-if-due.sh: bexmundo: $report" >&2
    exit 3
fi
[ -f PACKIT.TXT ] || exit 0
sh -c "$PACK_JOB" || {
    status=$?
    echo "pack-if-due.sh: job failed ($status); PACKIT.TXT kept" >&2
    exit "$status"
}
rm -f PACKIT.TXT
