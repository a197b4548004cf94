#!/bin/sh
# The job scripts as installed, run as cron runs them (a bare environment,
# the pauses on a clock ten times faster): what they are asked, the
# decision line, the README's crontab entry, odd directory names, a
# directory that cannot be read, a program ended by a signal, a run that
# waits for another, the settings file's lines, and, as root, a second
# user who holds a lock, plants a lock file or links a file of the
# runner's under the trigger file's name. As root the runner is an
# unprivileged user too, and the other user another one. Exits with the
# number of failed cases.
#
#   check-job-scripts.sh BUILD_DIR FAKETIME_LIBRARY VERSION FAKETIME_RUN
set -u
build="$1" faketime_library="$2" version="$3" faketime_run="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/settings-cases.sh"
. "$here/job-scripts-support.sh"

# --help and --version say what they are asked and run nothing; the
# options that --help lists are the manual page's.
runner_dir "$scratch/asked" 755
run "$scratch/asked" -- --help
expect 0 not "$scratch/asked" "--help"
grep -q "^Usage: mail-if-due.sh \[--settings FILE\] \[--dry-run\]\$" "$scratch/out" || fail "--help: $(cat "$scratch/out")"
manual="$here/../../docs/man/daytrigger-jobs.8"
help_options="$(sed -n 's/^  \(--[a-z-]*\).*/\1/p' "$scratch/out" | sort)"
manual_options="$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$manual" | sed -n 's/^\.BI* \(\\-\\-[a-z\\-]*\).*/\1/p' |
  sed 's/\\-/-/g; s/"//g' | sort)"
[ -n "$help_options" ] && [ "$help_options" = "$manual_options" ] ||
  fail "--help lists $(echo $help_options), the manual page $(echo $manual_options)"
# ... and the variables that the two scripts' --help list, the page's
# ENVIRONMENT (the one list of the job settings).
cp "$scratch/out" "$scratch/mail-help"
"$scratch/prefix/libexec/daytrigger/pack-if-due.sh" --help > "$scratch/pack-help"
help_variables="$(sed -n 's/^  \([A-Z][A-Z0-9_]*\)\( to \([A-Z][A-Z0-9_]*\)\| and \([A-Z][A-Z0-9_]*\)\)\{0,1\} \{1,\}[a-z(].*/\1 \3\4/p' \
  "$scratch/mail-help" "$scratch/pack-help" | tr ' ' '\n' | sed '/^$/d' | sort -u)"
manual_variables="$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$manual" | sed -n '/^\.TP/{n;p;}' |
  grep -o '[A-Z][A-Z0-9_]\{3,\}' | sort -u)"
[ -n "$help_variables" ] && [ "$help_variables" = "$manual_variables" ] ||
  fail "--help lists the variables $(echo $help_variables), the manual page $(echo $manual_variables)"
run "$scratch/asked" -- --version
expect 0 not "$scratch/asked" "--version"
[ "$(cat "$scratch/out")" = "mail-if-due.sh (daytrigger) $version" ] || fail "--version: $(cat "$scratch/out")"
[ ! -e "$scratch/asked/.daytrigger.lock" ] || fail "--help or --version took the lock"
pass "--help (its options and variables those of daytrigger-jobs(8): $(echo $help_variables)) and --version ($version): status 0, nothing run"

# What the run decided, in one line to the journal (standard error the
# stream that JOURNAL_STREAM names, as systemd sets it) and to nobody else;
# a dry run says it and runs nothing.
runner_dir "$scratch/decided" 755
journal() {  # DIRECTORY [VAR=VALUE...]: a run whose standard error is "the journal"
  directory="$1"
  shift
  : > "$scratch/err"
  run "$directory" "JOURNAL_STREAM=$(stat -c '%d:%i' "$scratch/err")" "$@"
}
journal "$scratch/decided"
expect 0 ran "$scratch/decided" "a chosen day, to the journal"
said "mail-if-due.sh: today is FRIDAY, a chosen day ($today): the mail transfer ran in $scratch/decided and succeeded" \
  "a chosen day, to the journal"
rm -f "$scratch/decided/ran"
journal "$scratch/decided" "MAILDAY1=$other_day" MAILDAY2=sunday
expect 0 not "$scratch/decided" "another day, to the journal"
said "mail-if-due.sh: today is FRIDAY, not a chosen day ($other_day, sunday): the mail transfer is not due" \
  "another day, to the journal"
run "$scratch/decided" "MAILDAY1=$other_day"
[ ! -s "$scratch/err" ] || fail "a run that decided with nobody reading said: $(cat "$scratch/err")"
run "$scratch/decided" -- --dry-run
expect 0 not "$scratch/decided" "a dry run on a chosen day"
said "today is FRIDAY, a chosen day ($today): the mail transfer would run in $scratch/decided" "a dry run"
[ ! -e "$scratch/decided/MAILGET.TXT" ] || fail "a dry run left MAILGET.TXT"
run "$scratch/decided" MAILDAY1= -- --dry-run
said "today is FRIDAY, not a chosen day (none set, so Monday and Thursday): the mail transfer would not run in $scratch/decided" \
  "a dry run without days"
pass "the decision in one line to the journal, on a chosen day and another; nothing said to cron; a dry run ran nothing"

# The README's crontab entry as written, as cron runs it (its assignments
# in the environment, the command by sh): on a Friday it reaches the job,
# which is not on this machine (status 127); on a Tuesday it runs nothing
# and says nothing.
readme="$here/../../README.md"
crontab="$(sh "$here/../../docs/tests/readme-block.sh" "$readme" "A worked set-up, in the crontab")"
entries="$(echo "$crontab" | grep '^[A-Z_0-9]*=')"
command="$(echo "$crontab" | grep -v '^[A-Z_0-9]*=' | cut -d' ' -f6- |
  sed "s|/usr/libexec/daytrigger/|$scratch/prefix/libexec/daytrigger/|")"
[ -n "$entries" ] && [ "${command%% *}" = "$script" ] || fail "no crontab entry of mail-if-due.sh in the README: $crontab"
runner_dir "$scratch/crontab" 755
for day in "2026-12-25 06:15:00:127" "2026-12-22 06:15:00:0"; do
  # shellcheck disable=SC2086,SC2046
  (IFS='
' && run "$scratch/crontab" $entries "FAKETIME=@${day%:*} x10" -- $(echo "$command" | cut -s -d' ' -f2-))
  status="$(cat "$scratch/status")"
  [ "$status" = "${day##*:}" ] || fail "the README's crontab entry on ${day%:*}: status $status, $(cat "$scratch/err")"
done
pass "the README's crontab entry, as cron runs it: the job reached on a Friday (127: no fetch-mail here), nothing on a Tuesday"

# DAYTRIGGER_LOCK_WAIT reaches the runner (its values are the unit
# tests'): a bad one stops the run before anything runs, a good one is
# taken.
runner_dir "$scratch/wait" 755
run "$scratch/wait" "DAYTRIGGER_LOCK_WAIT=5s"
expect 2 not "$scratch/wait" "DAYTRIGGER_LOCK_WAIT=5s"
said "DAYTRIGGER_LOCK_WAIT must be a whole number of seconds (at most 999999999), not '5s'" "DAYTRIGGER_LOCK_WAIT=5s"
run "$scratch/wait" "DAYTRIGGER_LOCK_WAIT=010"
expect 0 ran "$scratch/wait" "DAYTRIGGER_LOCK_WAIT=010"
pass "DAYTRIGGER_LOCK_WAIT: 5s refused (2, named, no job); 010 taken"

# Every directory name is a directory's name, whatever CDPATH says.
runner_dir "$scratch/names" 755
for name in -P - -x 'a b' '*' "it's"; do
  runner_dir "$scratch/names/$name" 755
  run "$scratch/names" "MAIL_DIR=$name" CDPATH=/ "MAIL_JOB=pwd > ran"
  expect 0 ran "$scratch/names/$name" "MAIL_DIR='$name'"
  [ "$(cat "$scratch/names/$name/ran" 2> /dev/null)" = "$scratch/names/$name" ] ||
    fail "MAIL_DIR='$name': the job ran in $(cat "$scratch/names/$name/ran" 2> /dev/null)"
done
pass "MAIL_DIR -P, -, -x, 'a b', '*' and \"it's\": the job ran in that directory each time, CDPATH ignored"

# A directory that can be entered and written but not read works; one
# that is not there gets the script's own word.
runner_dir "$scratch/unreadable" 300
run "$scratch" "MAIL_DIR=$scratch/unreadable"
expect 0 ran "$scratch/unreadable" "a directory of mode 0300"
run "$scratch" "MAIL_DIR=$scratch/nonexistent"
expect 1 not "$scratch" "a missing directory"
said "mail-if-due.sh: cannot enter the directory $scratch/nonexistent: there is no such directory" "a missing directory"
pass "a directory of mode 0300: the job ran; a missing one: status 1 with the script's message"

# A program ended by a signal is said to be, and no job runs.
cat > "$scratch/killed" << 'END'
#!/bin/sh
kill -TERM $$
END
chmod 755 "$scratch/killed"
runner_dir "$scratch/signal" 755
run "$scratch/signal" "VORLIDAN=$scratch/killed"
expect 3 not "$scratch/signal" "a program ended by SIGTERM"
said "vorlidan was ended by signal 15" "a program ended by SIGTERM"
pass "a program ended by SIGTERM: status 3, \"vorlidan was ended by signal 15\", no job"

# Another run whose job goes on holds the lock: the waiting run names it
# and gives up with a true word.
runner_dir "$scratch/held" 755
run "$scratch/held" "MAIL_JOB=: > started; for _ in \$(seq 1200); do [ -e stop ] && break; sleep 0.05; done" &
first_run=$!
wait_for "$scratch/held/started" "a lock held by another run: the first run's job"
run "$scratch/held" DAYTRIGGER_LOCK_WAIT=1
: > "$scratch/held/stop"
wait "$first_run"
expect 4 not "$scratch/held" "a lock held by another run"
said "waiting up to 1 s for the lock of $scratch/held, held by process" "a lock held by another run"
said "run-if-due mail mail-if-due.sh) after 1 s; the mail transfer is not run" "a lock held by another run"
pass "a lock held by another run: the wait and the giving up name that run (4, no job)"

# A run that finds the lock held waits for it, then runs: the first run's
# job goes on until the second says that it waits, and fails, so that the
# second finds its MAILGET.TXT and removes it first.
runner_dir "$scratch/turns" 755
mkdir -m 1777 "$scratch/second"
run "$scratch/turns" "MAIL_JOB=echo first >> order; for _ in \$(seq 1200); do grep -qs 'waiting up to' '$scratch/second/err' && break; sleep 0.05; done; echo first-end >> order; exit 3" &
first_run=$!
wait_until 60 "the first of two runs' job" grep -qs first "$scratch/turns/order"
into="$scratch/second"
run "$scratch/turns" "MAIL_JOB=echo second >> order"
into=""
wait "$first_run"
[ "$(cat "$scratch/second/status")" = 0 ] && [ "$(tr '\n' ' ' < "$scratch/turns/order")" = "first first-end second " ] &&
  [ ! -e "$scratch/turns/MAILGET.TXT" ] ||
  fail "two runs that met at the lock: status $(cat "$scratch/second/status"), jobs $(tr '\n' ' ' < "$scratch/turns/order")"
grep -q "waiting up to 600 s for the lock of $scratch/turns, held by process" "$scratch/second/err" ||
  fail "the second of two runs did not say that it waited: $(cat "$scratch/second/err")"
pass "a run that found the lock held waited, removed the MAILGET.TXT that the first's failed job kept, and ran its job after it (status 0)"

# The settings file, read as sh reads it.
mkdir "$scratch/settings-cases"
count="$(split_settings_cases "$scratch/settings-cases" "$today" "$other_day")"
for n in $(seq "$count"); do
  case_name="$(cat "$scratch/settings-cases/$n.name")"
  dir="$scratch/settings/$n"
  runner_dir "$dir" 755
  cp "$scratch/settings-cases/$n.settings" "$dir/settings"
  chown "$runner" "$dir/settings" 2> /dev/null
  chmod 644 "$dir/settings"
  # The file alone sets the days and the job.
  run "$dir" MAILDAY1= MAIL_JOB= -- --settings "$dir/settings"
  if [ -e "$scratch/settings-cases/$n.none" ]; then
    [ "$status" = 0 ] && [ ! -e "$dir/out" ] || fail "settings, $case_name: status $status, out: $(cat "$dir/out" 2> /dev/null)"
  else
    cmp -s "$dir/out" "$scratch/settings-cases/$n.out" && [ "$status" = 0 ] ||
      fail "settings, $case_name: status $status, the job wrote: $(cat "$dir/out" 2> /dev/null) $(cat "$scratch/err")"
  fi
done
pass "the settings file under cron's environment: $count cases read as sh reads them"
runner_dir "$scratch/settings/bad" 755
printf 'MAIL_JOB=true\n' > "$scratch/settings/bad/group-writable"
printf 'MAIL_JOB="unclosed\n' > "$scratch/settings/bad/broken"
chown "$runner" "$scratch/settings/bad/group-writable" "$scratch/settings/bad/broken" 2> /dev/null
chmod 664 "$scratch/settings/bad/group-writable"
chmod 644 "$scratch/settings/bad/broken"
for bad in group-writable:"writable by nobody else" broken:"is not read: line 1: the \" opened on line 1 is never closed" nonexistent:"cannot read the settings file"; do
  run "$scratch/settings/bad" MAIL_JOB= -- --settings "$scratch/settings/bad/${bad%%:*}"
  expect 2 not "$scratch/settings/bad" "a settings file ${bad%%:*}"
  said "${bad#*:}" "a settings file ${bad%%:*}"
done
run "$scratch/settings/bad" -- --setting "$scratch/settings/bad/broken"
expect 2 not "$scratch/settings/bad" "an unknown option"
pass "a settings file writable by others, one that is not sh, one that is missing, and an unknown option: status 2, no job"

if [ -z "$other" ]; then
  echo "skipped: the cases of a second local user need root"
  echo "$failures failed"
  exit "$failures"
fi

# The README's two boards under cron, as written: a crontab line in each
# board's user's crontab naming that board's settings file, each run in
# that user's home (here the runner's and the other user's, their homes
# scratch directories), on a day chosen for one board only.
boards="$(sh "$here/../../docs/tests/readme-block.sh" "$readme" "Under cron a board is a crontab line")"
[ "$(echo "$boards" | grep -c "^15 6 \* \* \* /usr/libexec/daytrigger/mail-if-due.sh --settings /home/")" = 2 ] ||
  fail "no two crontab lines of boards in the README: $boards"
for board in north:"$runner":"$today" south:"$other":"$other_day"; do
  IFS=: read -r name user day << END
$board
END
  home="$scratch/home-$name"
  mkdir -p "$home"
  chown "$user" "$home"
  printf "MAIL_JOB='echo %s > ran'\nMAILDAY1=%s\n" "$name" "$day" > "$home/daytrigger.conf"
  chown "$user" "$home/daytrigger.conf"
  chmod 644 "$home/daytrigger.conf"
  line="$(echo "$boards" | grep "/home/$name/" | cut -d' ' -f6- |
    sed "s|/usr/libexec/daytrigger/|$scratch/prefix/libexec/daytrigger/|; s|/home/$name/|$home/|")"
  status=0
  # As cron runs a line: its owner's home as the working directory, the
  # command by sh.
  (cd "$home" && as "$user" env -i PATH=/usr/bin:/bin HOME="$home" SHELL=/bin/sh LOGNAME="$name" \
    FAKETIME="@2026-12-25 06:15:00 x10" ASAN_OPTIONS=verify_asan_link_order=0 \
    "$scratch/faketime_run" "$faketime_library" sh -c "$line" < /dev/null > /dev/null 2> "$scratch/err") || status=$?
  [ "$status" = 0 ] || fail "the README's crontab line of $name: status $status, $(cat "$scratch/err")"
done
[ "$(cat "$scratch/home-north/ran" 2> /dev/null)" = north ] && [ ! -e "$scratch/home-south/ran" ] ||
  fail "the README's two boards under cron: north's job wrote $(cat "$scratch/home-north/ran" 2> /dev/null), south's ran: $(ls "$scratch/home-south")"
pass "the README's two crontab lines of boards, each as its own user in its home: north's job ran on its day, south's not"

# A user who may only read the directory holds flock on it, and cannot
# even open the lock file: no run waits.
runner_dir "$scratch/readable" 755
run "$scratch/readable" "MAILDAY1=$other_day"
as "$other" flock -s "$scratch/readable/.daytrigger.lock" true 2> /dev/null &&
  fail "another user could lock the lock file"
hold_lock "$other" "$scratch/readable" -s
run "$scratch/readable" DAYTRIGGER_LOCK_WAIT=0
expect 0 ran "$scratch/readable" "a reader holding flock on the directory"
pass "a reader holding flock on the directory delays nothing, and cannot lock the lock file"

# In a shared sticky directory another user plants a lock file, or links a
# file of the runner's (one the other user may write) as the trigger file
# while the program runs: no job either way.
mkdir "$scratch/shared"
chmod 1777 "$scratch/shared"
as "$other" sh -c "umask 077; : > '$scratch/shared/.daytrigger.lock'"
run "$scratch/shared" "MAILDAY1=$other_day"
expect 4 not "$scratch/shared" "another user's lock file"
said "the lock file .daytrigger.lock in $scratch/shared is not a file of" "another user's lock file"
rm -f "$scratch/shared/.daytrigger.lock"
runner_dir "$scratch/runners" 755
as "$runner" sh -c "echo runner > '$scratch/runners/file' && chmod 666 '$scratch/runners/file'"
cat > "$scratch/waits-for-a-link" << END
#!/bin/sh
: > '$scratch/shared/started'
for _ in \$(seq 1200); do [ -e '$scratch/shared/MAILGET.TXT' ] && break; sleep 0.05; done
END
chmod 755 "$scratch/waits-for-a-link"
run "$scratch/shared" "MAILDAY1=$other_day" "VORLIDAN=$scratch/waits-for-a-link" &
linked_run=$!
wait_for "$scratch/shared/started" "a hard link planted during the run: the program"
as "$other" ln "$scratch/runners/file" "$scratch/shared/MAILGET.TXT" || fail "the other user could not make the link"
wait "$linked_run"
status="$(cat "$scratch/status")"
expect 4 not "$scratch/shared" "a hard link planted during the run"
said "the MAILGET.TXT in $scratch/shared was not made by vorlidan for this run" "a hard link planted during the run"
pass "a shared sticky directory: another user's lock file, and a hard link to the runner's file planted during the run, each stopped the job"

echo "$failures failed"
exit "$failures"
