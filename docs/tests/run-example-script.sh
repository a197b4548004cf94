#!/bin/sh
# Runs a documented example script with the built programs on its PATH, on
# a chosen day and on another: on the chosen day the job runs and the
# trigger file is gone afterwards; on the other the job does not run.
#
#   run-example-script.sh SCRIPT PROGRAMS_DIR FAKETIME_LIBRARY JOB_VARIABLE
#                         TRIGGER_FILE CHOSEN_DATE OTHER_DATE
set -eu
script="$1" programs="$2" faketime_library="$3" job_variable="$4" trigger_file="$5"
chosen_date="$6" other_date="$7"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run_on() {  # DATE DIRECTORY
  mkdir -p "$2"
  env LD_PRELOAD="$faketime_library" FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS=verify_asan_link_order=0 PATH="$programs:$PATH" BBS_DIR="$2" \
    "$job_variable=touch $2/job-ran" setsid -w sh "$script" < /dev/null
}

run_on "$chosen_date" "$scratch/chosen" &
chosen=$!
run_on "$other_date" "$scratch/other" &
other=$!
wait $chosen || fail "the script failed on the chosen day"
wait $other || fail "the script failed on the other day"
[ -f "$scratch/chosen/job-ran" ] || fail "the job did not run on the chosen day"
[ ! -e "$scratch/chosen/$trigger_file" ] || fail "$trigger_file was left after the job"
[ ! -e "$scratch/other/job-ran" ] || fail "the job ran on the other day"
echo "$(basename "$script"): the job ran on $chosen_date and not on $other_date"
