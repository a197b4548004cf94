#!/bin/sh
# Runs a documented example script with the built programs on its PATH, as
# installed scripts run: on a chosen day the job runs and the trigger file
# is gone afterwards; on another day the job does not run; a failing job's
# status is the script's and the trigger file stays; without a job the
# script says so and fails.
#
#   run-example-script.sh SCRIPT PROGRAMS_DIR FAKETIME_LIBRARY DIR_VARIABLE
#                         JOB_VARIABLE TRIGGER_FILE CHOSEN_DATE OTHER_DATE
set -eu
script="$1" programs="$2" faketime_library="$3" dir_variable="$4" job_variable="$5" trigger_file="$6"
chosen_date="$7" other_date="$8"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

run_on() {  # DATE DIRECTORY JOB; the script's exit status goes to DIRECTORY/status
  mkdir -p "$2"
  status=0
  env LD_PRELOAD="$faketime_library" FAKETIME="@$1" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS=verify_asan_link_order=0 PATH="$programs:$PATH" "$dir_variable=$2" \
    "$job_variable=$3" setsid -w "$script" < /dev/null > "$2/out" 2> "$2/err" || status=$?
  echo "$status" > "$2/status"
}

run_on "$chosen_date" "$scratch/chosen" "touch '$scratch/chosen/job-ran'" &
run_on "$other_date" "$scratch/other" "touch '$scratch/other/job-ran'" &
run_on "$chosen_date" "$scratch/failing" "exit 7" &
run_on "$chosen_date" "$scratch/no-job" "" &
wait

[ "$(cat "$scratch/chosen/status")" = 0 ] || fail "the script failed on the chosen day: $(cat "$scratch/chosen/err")"
[ -f "$scratch/chosen/job-ran" ] || fail "the job did not run on the chosen day"
[ ! -e "$scratch/chosen/$trigger_file" ] || fail "$trigger_file was left after the job"

[ "$(cat "$scratch/other/status")" = 0 ] || fail "the script failed on the other day"
[ ! -e "$scratch/other/job-ran" ] || fail "the job ran on the other day"

[ "$(cat "$scratch/failing/status")" = 7 ] || fail "a failing job's status is not the script's"
[ -f "$scratch/failing/$trigger_file" ] || fail "$trigger_file is gone after a failing job"
grep -q "job failed (7)" "$scratch/failing/err" || fail "no word on the failing job"

[ "$(cat "$scratch/no-job/status")" = 2 ] || fail "without a job the script does not fail"
grep -q "set $job_variable" "$scratch/no-job/err" || fail "without a job the script does not say what is missing"
[ ! -e "$scratch/no-job/$trigger_file" ] || fail "without a job the program still ran"

echo "$(basename "$script"): the job ran on $chosen_date and not on $other_date; a failing job's status came" \
  "through; a missing job was named"
