#!/bin/sh
# The installed job scripts on the booted system, run by an unprivileged
# user in directories that others share (check-systemd-units.sh): trigger
# files another user left or planted during the run, and two runs in one
# directory at once. Exits with the number of failed cases.
. /root/booted-cases-support.sh
mail_state=/var/lib/private/daytrigger-mail
pack_state=/var/lib/private/daytrigger-pack

# The job scripts in a shared sticky directory, run by an unprivileged
# user: a trigger file that another user left there, or that appears
# while the program runs, never runs the job.
useradd --system planter
useradd --system runner
mkdir -m 1777 /srv/shared
job="echo ran >> /tmp/shared-runs"
as_runner() {  # DIRECTORY DAY [VAR=VALUE...]; status and standard error in
  # /tmp (or $into)
  dir="$1" day="$2" into="${into:-/tmp}"
  shift 2
  status=0
  runuser -u runner -- env -i PATH=/usr/bin:/bin MAIL_DIR="$dir" MAILDAY1="$day" MAIL_JOB="$job" "$@" \
    /usr/libexec/daytrigger/mail-if-due.sh < /dev/null > /dev/null 2> "$into/stderr" || status=$?
  echo "$status" > "$into/status"
  into=""
}
runuser -u planter -- touch /srv/shared/MAILGET.TXT
as_runner /srv/shared "$other"
[ "$(cat /tmp/status)" = 4 ] && [ ! -e /tmp/shared-runs ] && grep -q 'cannot remove the MAILGET.TXT' /tmp/stderr ||
  fail "another user's MAILGET.TXT on a day not chosen: status $(cat /tmp/status), $(cat /tmp/stderr)"
rm -f /srv/shared/MAILGET.TXT
mkdir -m 755 /srv/unwritable
touch /srv/unwritable/MAILGET.TXT
as_runner /srv/unwritable "$other"
[ "$(cat /tmp/status)" = 4 ] && [ ! -e /tmp/shared-runs ] ||
  fail "a MAILGET.TXT left in an unwritable directory: status $(cat /tmp/status), $(cat /tmp/stderr)"
# A stand-in for the program that waits until another user has planted
# the file: the script must not take it for the program's.
cat > /usr/local/bin/planted-while-running << 'END'
#!/bin/sh
: > /tmp/program-started
for _ in $(seq 600); do [ -e /srv/shared/MAILGET.TXT ] && break; sleep 0.1; done
END
chmod 755 /usr/local/bin/planted-while-running
rm -f /tmp/program-started
as_runner /srv/shared "$other" VORLIDAN=/usr/local/bin/planted-while-running &
runner_run=$!
wait_until 60 "the stand-in program's start" test -e /tmp/program-started
runuser -u planter -- touch /srv/shared/MAILGET.TXT
wait "$runner_run"
[ "$(cat /tmp/status)" = 4 ] && [ ! -e /tmp/shared-runs ] && grep -q 'was not made by vorlidan' /tmp/stderr ||
  fail "a MAILGET.TXT planted during the run: status $(cat /tmp/status), $(cat /tmp/stderr)"
rm -f /srv/shared/MAILGET.TXT
pass "shared directory: a planted, an unremovable and a late-planted MAILGET.TXT each stopped the run (4), no job"

# Two runs in one directory at once: one after the other, each job whole.
# The first run's job goes on until the second run says that it waits for
# the lock, so the two did meet.
mkdir -m 755 /srv/two
chown runner /srv/two
mkdir -p -m 1777 /tmp/first /tmp/second
job='echo start >> /tmp/two-runs; for _ in $(seq 600); do grep -qs "waiting up to" /tmp/second/stderr && break; sleep 0.1; done; echo end >> /tmp/two-runs'
into=/tmp/first as_runner /srv/two "$today" &
first=$!
wait_until 60 "the first of two runs' job" test -s /tmp/two-runs
into=/tmp/second as_runner /srv/two "$today"
wait "$first"
[ "$(cat /tmp/first/status)" = 0 ] && [ "$(cat /tmp/second/status)" = 0 ] ||
  fail "two runs at once: statuses $(cat /tmp/first/status /tmp/first/stderr /tmp/second/status /tmp/second/stderr)"
[ "$(tr '\n' ' ' < /tmp/two-runs)" = "start end start end " ] || fail "two runs at once: $(tr '\n' ' ' < /tmp/two-runs)"
grep -q "waiting up to 600 s for the lock of /srv/two, held by process" /tmp/second/stderr ||
  fail "the second of two runs did not wait: $(cat /tmp/second/stderr)"
# One that waits longer than it may for a run whose job goes on gives up
# and runs nothing.
job=': > /srv/two/started; for _ in $(seq 600); do [ -e /srv/two/stop ] && break; sleep 0.1; done'
into=/tmp/first as_runner /srv/two "$today" &
first=$!
wait_until 60 "the job of the run that holds the lock" test -e /srv/two/started
as_runner /srv/two "$today" DAYTRIGGER_LOCK_WAIT=1
: > /srv/two/stop
wait "$first"
[ "$(cat /tmp/status)" = 4 ] && grep -q 'is still held by process [0-9]* (.*run-if-due mail mail-if-due.sh) after 1 s' /tmp/stderr ||
  fail "a run kept waiting: status $(cat /tmp/status), $(cat /tmp/stderr)"
pass "two runs in one directory ran one after the other; a run that waited past DAYTRIGGER_LOCK_WAIT gave up (4), naming the run it waited for"

echo "$failures failed"
exit "$failures"
