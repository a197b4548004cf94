#!/bin/sh
# Runs a job script as cron runs it after the README's install: the build
# installed into a scratch prefix with `cmake --install`, the script
# started from there with cron's bare environment and PATH, so that it
# must find the program beside itself (its pauses on a clock ten times
# faster, through FAKETIME_RUN: the script, not the pause, is the subject
# here). On a chosen day the job runs and
# the trigger file is gone afterwards; on another day the job does not
# run; a failing job's status is the script's and the trigger file stays;
# without a job the script says so and fails; with a directory where the
# trigger file goes, the program's report reaches standard error, the job
# does not run and the script fails.
#
#   run-example-script.sh SCRIPT BUILD_DIR FAKETIME_LIBRARY FAKETIME_RUN
#                         DIR_VARIABLE JOB_VARIABLE TRIGGER_FILE MODULE
#                         CHOSEN_DATE OTHER_DATE
set -eu
script="$1" build="$2" faketime_library="$3" faketime_run="$4" dir_variable="$5" job_variable="$6"
trigger_file="$7" module="$8" chosen_date="$9" other_date="${10}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" --component programs > /dev/null || fail "cmake --install"
installed="$scratch/prefix/libexec/daytrigger/$script"
[ -x "$installed" ] || fail "$script is not installed as an executable in libexec/daytrigger"

run_on() {  # DATE DIRECTORY JOB; the script's exit status goes to DIRECTORY/status
  mkdir -p "$2"
  status=0
  env -i PATH=/usr/bin:/bin HOME="$2" SHELL=/bin/sh LOGNAME=cron FAKETIME="@$1 x10" \
    ASAN_OPTIONS=verify_asan_link_order=0 "$dir_variable=$2" "$job_variable=$3" \
    "$faketime_run" "$faketime_library" setsid -w "$installed" < /dev/null > "$2/out" 2> "$2/err" || status=$?
  echo "$status" > "$2/status"
}

mkdir -p "$scratch/in-the-way/$trigger_file"
run_on "$chosen_date" "$scratch/chosen" "touch '$scratch/chosen/job-ran'" &
run_on "$other_date" "$scratch/other" "touch '$scratch/other/job-ran'" &
run_on "$chosen_date" "$scratch/failing" "exit 7" &
run_on "$chosen_date" "$scratch/no-job" "" &
run_on "$chosen_date" "$scratch/in-the-way" "touch '$scratch/in-the-way/job-ran'" &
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

[ "$(cat "$scratch/in-the-way/status")" = 3 ] ||
  fail "a reported failure does not fail the script: $(cat "$scratch/in-the-way/status")"
grep -q "Path/File access error in module $module at address [0-9A-F]*:[0-9A-F]*\$" "$scratch/in-the-way/err" ||
  fail "the program's report is not on standard error: $(cat "$scratch/in-the-way/err")"
[ ! -e "$scratch/in-the-way/job-ran" ] || fail "the job ran after a reported failure"

echo "$script, installed and run with cron's PATH: the job ran on $chosen_date and not on $other_date; a failing" \
  "job's status came through; a missing job was named; the report of a directory in the way reached standard" \
  "error with status 3"
