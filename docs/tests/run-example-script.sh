#!/bin/sh
# Runs the documented example script with the built vorlidan on its PATH:
# on a Monday the job runs and the trigger file is gone afterwards, on a
# Tuesday the job does not run.
set -eu
script="$1"
programs="$2"
faketime_library="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run_on() {
  rm -f "$scratch/job-ran"
  LD_PRELOAD="$faketime_library" FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS=verify_asan_link_order=0 PATH="$programs:$PATH" BBS_DIR="$scratch" \
    MAIL_JOB="touch $scratch/job-ran" setsid -w sh "$script" < /dev/null
}

run_on "2026-12-21 06:15:00" &   # a Monday
monday=$!
mkdir "$scratch/tuesday"
(scratch="$scratch/tuesday"; run_on "2026-12-22 06:15:00") &
wait $monday || fail "the script failed on a Monday"
wait $! || fail "the script failed on a Tuesday"
[ -f "$scratch/job-ran" ] || fail "the job did not run on a Monday"
[ ! -e "$scratch/MAILGET.TXT" ] || fail "MAILGET.TXT was left after the job"
[ ! -e "$scratch/tuesday/job-ran" ] || fail "the job ran on a Tuesday"
echo "example script: job run on Monday, not on Tuesday"
