#!/bin/sh
# The cases that check-systemd-units.sh runs as root inside the booted
# container, where the daytrigger package is installed: the timers, the
# services on a chosen day and on another, a reported failure, the
# settings file, the jobs that the confinement must let through, a job as
# the BBS's own user, the setuid drop-in, the job scripts in a shared
# directory and two runs at once, then removal and purge. Exits with the
# number of failed cases.
. /root/booted-cases-support.sh
mail_state=/var/lib/private/daytrigger-mail
pack_state=/var/lib/private/daytrigger-pack

# Installed, disabled, not started; listed once enabled.
for timer in daytrigger-mail.timer daytrigger-pack.timer; do
  enabled="$(systemctl is-enabled "$timer" 2>&1)"
  active="$(systemctl is-active "$timer" 2>&1)"
  [ "$enabled" = disabled ] && [ "$active" = inactive ] ||
    fail "$timer after installation: $enabled, $active (not disabled and inactive)"
done
systemctl enable --now daytrigger-mail.timer daytrigger-pack.timer 2> /dev/null
timers="$(systemctl list-timers --all --no-legend)"
for timer in daytrigger-mail.timer daytrigger-pack.timer; do
  echo "$timers" | grep -q " $timer " && [ "$(systemctl is-active "$timer")" = active ] ||
    fail "$timer not listed as active once enabled: $timers"
done
pass "timers installed disabled; enabled, both listed: $(echo "$timers" | grep -c daytrigger) of 2"

# The README's set-up for systemd, run as written (with a fetch-mail of
# the test's own): the dry run and the service agree with today.
cat > /usr/local/bin/fetch-mail << 'END'
#!/bin/sh
echo fetched > /var/lib/daytrigger-mail/fetched
END
chmod 755 /usr/local/bin/fetch-mail
cp /etc/default/daytrigger /tmp/daytrigger.installed
set_up="$(sh /root/readme-block.sh /root/README.md "A worked set-up for the mail transfer on Mondays and Fridays")"
dry_run="$(sh -c "$set_up" 2>&1)" || fail "the README's set-up failed: $dry_run"
case $today in Monday | Friday) due=yes decision="a chosen day" ;; *) due=no decision="not a chosen day" ;; esac
echo "$dry_run" | grep -q "^mail-if-due.sh: today is $(echo "$today" | tr a-z A-Z), $decision (monday, friday): " ||
  fail "the README's dry run said: $dry_run"
systemctl start daytrigger-mail.service || fail "the README's set-up: the service failed"
if [ "$due" = yes ]; then
  [ -f "$mail_state/fetched" ] || fail "the README's set-up: fetch-mail did not run on $today"
else
  [ ! -e "$mail_state/fetched" ] || fail "the README's set-up: fetch-mail ran on $today"
fi
cp /tmp/daytrigger.installed /etc/default/daytrigger
pass "the README's systemd set-up as written: the dry run said \"$decision\" on $today, the service agreed"

# A job that runs while packages are installed (apt-get install ARGS),
# with both timers enabled: the job must not be killed and must finish,
# and both timers must be active after. The job starts, waits for "go" in
# its directory, and ends. /var/lib/daytrigger-mail leads to the state
# wherever the service's last user left it (under /var/lib/private or not).
job_through_install() {  # WHAT APT_ARGS...
  what="$1"
  shift
  state=/var/lib/daytrigger-mail
  rm -f "$state/started" "$state/go" "$state/finished"
  systemctl enable --now daytrigger-mail.timer daytrigger-pack.timer 2> /dev/null
  systemctl start --no-block daytrigger-mail.service
  for _ in $(seq 300); do
    [ -e "$state/started" ] && break
    sleep 0.1
  done
  apt-get install -y -q "$@" > /tmp/install.log 2>&1 || fail "$what: $(tail -n 5 /tmp/install.log)"
  running="$(systemctl is-active daytrigger-mail.service)"
  : > "$state/go"
  for _ in $(seq 600); do
    [ "$(systemctl is-active daytrigger-mail.service)" = activating ] || break
    sleep 0.1
  done
  [ "$running" = activating ] || fail "the running job after $what: $running"
  [ -e "$state/finished" ] ||
    fail "the job that ran during $what did not finish: $(systemctl show -P Result daytrigger-mail.service)"
  for timer in daytrigger-mail.timer daytrigger-pack.timer; do
    [ "$(systemctl is-active "$timer")" = active ] || fail "$timer after $what: $(systemctl is-active "$timer")"
  done
}

# A reinstall (an upgrade runs the same scripts): nothing is started either.
settings "MAILDAY1=$today" "MAIL_JOB=: > started; while [ ! -e go ]; do sleep 0.1; done; : > finished"
job_through_install "the reinstall" --reinstall /root/daytrigger_*.deb
[ "$(systemctl is-active daytrigger-pack.service)" = inactive ] || fail "the reinstall started daytrigger-pack.service"
pass "a reinstall with the timers enabled: both still active, the running job finished ($(systemctl show -P Result daytrigger-mail.service)), nothing started"

# The job reads what the operator keeps in a home, writes nothing there,
# has a home of its own and a name.
useradd --system --user-group --create-home --home-dir /home/bbs bbs
# A home that its owner lets others read (Debian 13 makes new ones 0700).
chmod 755 /home/bbs
printf 'server=example\n' > /home/bbs/fetch.conf
chmod 644 /home/bbs/fetch.conf
settings "MAILDAY1=$today" 'MAIL_JOB=cat /home/bbs/fetch.conf > read; echo "$HOME $(id -un)" > who'
systemctl start daytrigger-mail.service || fail "the job reading a home failed: $(journalctl -u daytrigger-mail -o cat | tail -n 3)"
[ "$(cat "$mail_state/read" 2> /dev/null)" = server=example ] || fail "the job read $(cat "$mail_state/read" 2> /dev/null)"
who="$(cat "$mail_state/who" 2> /dev/null)"
[ "$who" = "/var/lib/daytrigger-mail daytrigger-mail" ] || fail "the job's HOME and name: $who"
settings "MAILDAY1=$today" "MAIL_JOB=touch /home/bbs/written"
systemctl start daytrigger-mail.service 2> /dev/null && fail "the job wrote into a home"
[ ! -e /home/bbs/written ] || fail "/home/bbs/written is there"
pass "the job read /home/bbs/fetch.conf, could not write there, and is \"$who\" (HOME, name)"

# Each service on a chosen day runs its job once; on another day it does
# not. The job counts its runs in the state directory.
for job in mail:MAIL:MAILDAY1:MAILGET.TXT:$mail_state pack:PACK:PACKDAY1:PACKIT.TXT:$pack_state; do
  IFS=: read -r name prefix variable file state << END
$job
END
  service="daytrigger-$name.service"
  settings "$variable=$today" "${prefix}_JOB=echo ran >> /var/lib/daytrigger-$name/runs"
  since="$(date '+%Y-%m-%d %H:%M:%S.%6N')"
  systemctl start "$service" || fail "$service failed on a chosen day: $(journalctl -u "$service" -o cat | tail -n 5)"
  [ "$(lines "$state/runs")" -eq 1 ] || fail "$service on a chosen day: $(lines "$state/runs") runs of the job"
  [ ! -e "$state/$file" ] || fail "$service left $file after the job"
  due="$(journalctl -u "$service" --since "$since" -o cat | grep "^$name-if-due.sh: today is ")"
  echo "$due" | grep -q ", a chosen day ($today): .* ran in /var/lib/daytrigger-$name and succeeded\$" ||
    fail "$service on a chosen day: the journal says $due"
  settings "$variable=$other" "${prefix}_JOB=echo ran >> /var/lib/daytrigger-$name/runs"
  since="$(date '+%Y-%m-%d %H:%M:%S.%6N')"
  systemctl start "$service" || fail "$service failed on another day"
  [ "$(lines "$state/runs")" -eq 1 ] || fail "$service ran the job on a day not chosen"
  not_due="$(journalctl -u "$service" --since "$since" -o cat | grep "^$name-if-due.sh: today is ")"
  echo "$not_due" | grep -q ", not a chosen day ($other): .* is not due\$" ||
    fail "$service on another day: the journal says $not_due"
  pass "$service: job run once on $today, not on $other; the journal said \"$due\" and \"$not_due\""
done

# A directory in the way: the unit fails and its report is in the journal.
mkdir "$mail_state/MAILGET.TXT"
settings "MAILDAY1=$today" "MAIL_JOB=echo ran >> /var/lib/daytrigger-mail/runs"
since="$(date '+%Y-%m-%d %H:%M:%S')"
if systemctl start daytrigger-mail.service 2> /dev/null; then
  fail "daytrigger-mail.service succeeded with a directory in the way"
fi
result="$(systemctl show -P Result daytrigger-mail.service)"
journalctl -u daytrigger-mail.service --since "$since" -o cat |
  grep -q 'mail-if-due.sh: vorlidan: Path/File access error in module VORLIDAN at address' ||
  fail "no report in the journal: $(journalctl -u daytrigger-mail.service --since "$since" -o cat | tail -n 5)"
[ "$(lines "$mail_state/runs")" -eq 1 ] || fail "the job ran after a reported failure"
[ "$result" = exit-code ] || fail "the unit's result after a reported failure: $result"
rmdir "$mail_state/MAILGET.TXT"
pass "a directory in the way: the unit failed ($result), the report is in the journal, no job"

# The settings file is read as sh reads it, as under cron: each line of
# the table reaches the job as it does there.
. /root/settings-cases.sh
mkdir /tmp/settings-cases
count="$(split_settings_cases /tmp/settings-cases "$today" "$other")"
for n in $(seq "$count"); do
  cp "/tmp/settings-cases/$n.settings" /etc/default/daytrigger
  rm -f "$mail_state/out"
  systemctl start daytrigger-mail.service 2> /dev/null || fail "settings, $(cat "/tmp/settings-cases/$n.name"): the unit failed"
  if [ -e "/tmp/settings-cases/$n.none" ]; then
    [ ! -e "$mail_state/out" ] || fail "settings, $(cat "/tmp/settings-cases/$n.name"): the job ran"
  else
    cmp -s "$mail_state/out" "/tmp/settings-cases/$n.out" ||
      fail "settings, $(cat "/tmp/settings-cases/$n.name"): the job wrote $(cat "$mail_state/out" 2> /dev/null)"
  fi
done
pass "the settings file under the booted system manager: $count cases read as sh reads them"

# A % in the file is the job's, and what the job makes has ordinary
# permissions.
settings "MAILDAY1=$today" "MAIL_JOB=date +%T > /var/lib/daytrigger-mail/time"
systemctl start daytrigger-mail.service || fail "the job with a % failed"
grep -qx '[0-2][0-9]:[0-5][0-9]:[0-6][0-9]' "$mail_state/time" ||
  fail "date +%T wrote $(cat "$mail_state/time" 2> /dev/null)"
[ "$(stat -c %a "$mail_state/time")" = 644 ] || fail "the job's file is mode $(stat -c %a "$mail_state/time")"
pass "MAIL_JOB='date +%T' gave $(cat "$mail_state/time"), a file of mode 644"

# What ordinary jobs do gets through the confinement: each step appends
# its name once it worked. A system call that the filter refuses fails
# with EPERM; a refused chroot is the job's to handle.
ip link set lo up
ip address add 192.0.2.1/32 dev lo
timeout 60 nc -l 192.0.2.1 2525 > /tmp/peer-received &
peer=$!
sleep 0.5
cat > /usr/local/bin/daytrigger-test-job << 'END'
#!/bin/sh
done_="/var/lib/daytrigger-mail/steps"
: > "$done_"
nice -n 10 true && echo nice >> "$done_"
ionice -c 3 true && echo ionice >> "$done_"
python3 -c 'print("python")' >> "$done_"
python3 -c '
import mmap
mmap.mmap(-1, 4096, prot=mmap.PROT_READ | mmap.PROT_WRITE | mmap.PROT_EXEC)
print("jit")' >> "$done_"
python3 -c '
import errno, os
try:
    os.chroot("/")
except PermissionError as e:
    print("refused" if e.errno == errno.EPERM else e)' >> "$done_"
echo "from the mail job" | nc -N -w 5 192.0.2.1 2525 && echo tcp >> "$done_"
END
chmod 755 /usr/local/bin/daytrigger-test-job
settings "MAILDAY1=$today" "MAIL_JOB=/usr/local/bin/daytrigger-test-job"
systemctl start daytrigger-mail.service || fail "the jobs' service failed"
wait "$peer" 2> /dev/null
steps="$(tr '\n' ' ' < "$mail_state/steps" 2> /dev/null)"
[ "$steps" = "nice ionice python jit refused tcp " ] || fail "of the job's steps only these worked: $steps"
grep -qx "from the mail job" /tmp/peer-received || fail "the peer host got nothing"
pass "the mail job's steps that worked: $steps"

# The job as the BBS's own user, writing the spool that user owns.
mkdir -p /var/spool/bbs
chown bbs:bbs /var/spool/bbs
printf 'secret\n' > /home/bbs/credentials
chown bbs:bbs /home/bbs/credentials
chmod 600 /home/bbs/credentials
mkdir -p /etc/systemd/system/daytrigger-mail.service.d
printf '[Service]\nUser=bbs\nReadWritePaths=/var/spool/bbs\n' > /etc/systemd/system/daytrigger-mail.service.d/bbs.conf
systemctl daemon-reload
settings "MAILDAY1=$today" 'MAIL_JOB=echo "$(id -un) $HOME $(cat /home/bbs/credentials)" > /var/spool/bbs/fetched'
systemctl start daytrigger-mail.service || fail "the job as bbs failed: $(journalctl -u daytrigger-mail -o cat | tail -n 3)"
owner="$(stat -c '%U %a' /var/spool/bbs/fetched 2> /dev/null)"
[ "$(cat /var/spool/bbs/fetched 2> /dev/null)" = "bbs /home/bbs secret" ] && [ "$owner" = "bbs 644" ] ||
  fail "the job as bbs wrote $(cat /var/spool/bbs/fetched 2> /dev/null), owned and mode: $owner"
pass "the job ran as bbs (HOME /home/bbs), read its own 0600 file in its home and wrote the spool: a file of bbs, mode 644"

# With the setuid drop-in, the local MTA's sendmail takes a message.
cp /root/daytrigger-setuid-job.conf /etc/systemd/system/daytrigger-mail.service.d/
systemctl daemon-reload
settings "MAILDAY1=$today" \
  "MAIL_JOB=printf 'Subject: daytrigger-setuid\\n\\nfrom the mail job\\n' | /usr/sbin/sendmail -odi bbs"
systemctl start daytrigger-mail.service || fail "the sendmail job failed: $(journalctl -u daytrigger-mail -o cat | tail -n 3)"
grep -qs 'Subject: daytrigger-setuid' /var/mail/bbs ||
  fail "exim4 delivered nothing into /var/mail/bbs: $(tail -n 3 /var/log/exim4/mainlog) ($(exim4 -bpc) queued)"
exposure_setuid="$(systemd-analyze security daytrigger-mail.service 2>&1 | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')"
rm -r /etc/systemd/system/daytrigger-mail.service.d
systemctl daemon-reload
pass "with daytrigger-setuid-job.conf the message reached bbs's mailbox, /var/mail/bbs (exposure $exposure_setuid)"

# How exposed the services are, as the running system manager rates them.
for service in daytrigger-mail daytrigger-pack; do
  exposure="$(systemd-analyze security "$service.service" 2>&1 | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')"
  awk -v e="$exposure" 'BEGIN { exit !(e != "" && e <= 2.5) }' || fail "$service.service is exposed ${exposure:-?} (over 2.5)"
  pass "systemd-analyze security $service.service: $exposure"
done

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
while [ ! -e /srv/shared/MAILGET.TXT ]; do sleep 0.1; done
END
chmod 755 /usr/local/bin/planted-while-running
rm -f /tmp/program-started
as_runner /srv/shared "$other" VORLIDAN=/usr/local/bin/planted-while-running &
runner_run=$!
while [ ! -e /tmp/program-started ]; do sleep 0.1; done
runuser -u planter -- touch /srv/shared/MAILGET.TXT
wait "$runner_run"
[ "$(cat /tmp/status)" = 4 ] && [ ! -e /tmp/shared-runs ] && grep -q 'was not made by vorlidan' /tmp/stderr ||
  fail "a MAILGET.TXT planted during the run: status $(cat /tmp/status), $(cat /tmp/stderr)"
rm -f /srv/shared/MAILGET.TXT
pass "shared directory: a planted, an unremovable and a late-planted MAILGET.TXT each stopped the run (4), no job"

# Two runs in one directory at once: one after the other, each job whole.
mkdir -m 755 /srv/two
chown runner /srv/two
job='echo start >> /tmp/two-runs; sleep 1; echo end >> /tmp/two-runs'
mkdir -p /tmp/first /tmp/second
into=/tmp/first as_runner /srv/two "$today" &
first=$!
into=/tmp/second as_runner /srv/two "$today"
wait "$first"
[ "$(cat /tmp/first/status)" = 0 ] && [ "$(cat /tmp/second/status)" = 0 ] ||
  fail "two runs at once: statuses $(cat /tmp/first/status /tmp/first/stderr /tmp/second/status /tmp/second/stderr)"
[ "$(tr '\n' ' ' < /tmp/two-runs)" = "start end start end " ] || fail "two runs at once: $(tr '\n' ' ' < /tmp/two-runs)"
# One that waits longer than it may for a run whose job goes on gives up
# and runs nothing.
job=': > /srv/two/started; while [ ! -e /srv/two/stop ]; do sleep 0.1; done'
into=/tmp/first as_runner /srv/two "$today" &
first=$!
while [ ! -e /srv/two/started ]; do sleep 0.1; done
as_runner /srv/two "$today" DAYTRIGGER_LOCK_WAIT=1
: > /srv/two/stop
wait "$first"
[ "$(cat /tmp/status)" = 4 ] && grep -q 'is still held by process [0-9]* (.*run-if-due mail mail-if-due.sh) after 1 s' /tmp/stderr ||
  fail "a run kept waiting: status $(cat /tmp/status), $(cat /tmp/stderr)"
pass "two runs in one directory ran one after the other; a run that waited past DAYTRIGGER_LOCK_WAIT gave up (4), naming the run it waited for"

# An upgrade from the release before, with both timers enabled and a job
# running (the packages of that release, installed over these): the timers
# are still active after, the job is not killed and finishes.
if ls /root/previous/daytrigger_*.deb > /dev/null 2>&1; then
  previous="$(dpkg-deb -f /root/previous/daytrigger_*.deb Version)"
  apt-get install -y -q --allow-downgrades -o Dpkg::Options::=--force-confold /root/previous/daytrigger_*.deb \
    > /tmp/previous.log 2>&1 || fail "installing $previous: $(tail -n 5 /tmp/previous.log)"
  # Values that every release reads alike: no blank, no quote.
  printf 'MAILDAY1=%s\nMAIL_JOB=/usr/local/bin/job-until-upgraded\n' "$today" > /etc/default/daytrigger
  cat > /usr/local/bin/job-until-upgraded << 'END'
#!/bin/sh
: > started
while [ ! -e go ]; do sleep 0.1; done
: > finished
END
  chmod 755 /usr/local/bin/job-until-upgraded
  job_through_install "the upgrade from $previous" -o Dpkg::Options::=--force-confold /root/daytrigger_*.deb
  pass "an upgrade from $previous with the timers enabled: both still active, the running job finished"
  # A settings file kept across the upgrade with a line of the form that
  # took a value as it stood: nothing of it runs, on a chosen day or
  # another, and the journal names the line and what to write instead.
  old_job='echo ran >> /var/lib/daytrigger-mail/job.log; echo side >> /var/lib/daytrigger-mail/side.out'
  for day in "$today" "$other"; do
    printf 'MAILDAY1=%s\nMAIL_JOB=%s\n' "$day" "$old_job" > /etc/default/daytrigger
    since="$(date '+%Y-%m-%d %H:%M:%S.%6N')"
    systemctl start daytrigger-mail.service 2> /dev/null && fail "a settings file of the old form on $day: the unit succeeded"
    refused="$(journalctl -u daytrigger-mail.service --since "$since" -o cat | grep 'is not read: line 2')"
    echo "$refused" | grep -qF "write MAIL_JOB='$old_job' instead" ||
      fail "a settings file of the old form on $day: the journal says $(journalctl -u daytrigger-mail.service --since "$since" -o cat)"
    [ ! -e /var/lib/daytrigger-mail/side.out ] && [ ! -e /var/lib/daytrigger-mail/job.log ] ||
      fail "a settings file of the old form on $day: part of the job ran"
  done
  pass "a settings file of the old form after the upgrade: nothing ran on $today or $other, the journal said \"$refused\""
else
  echo "skipped: no package of the release before to upgrade from"
fi

# Removal stops the timers; purge leaves no unit, link or state behind.
apt-get remove -y -q daytrigger > /dev/null 2>&1 || fail "apt-get remove"
for timer in daytrigger-mail.timer daytrigger-pack.timer; do
  [ "$(systemctl is-active "$timer" 2>&1)" != active ] || fail "$timer still active after removal"
done
# (The mail service's state went from /var/lib/private to /var/lib itself
# with the setuid drop-in's fixed user, as systemd moves it: either way
# /var/lib/daytrigger-mail leads to it.)
[ -d /var/lib/daytrigger-mail ] && [ -d /var/lib/daytrigger-pack ] &&
  [ -e /var/lib/systemd/timers/stamp-daytrigger-mail.timer ] ||
  fail "removal took the state: $(ls -d /var/lib/*daytrigger* /var/lib/private/* /var/lib/systemd/timers/* | tr '\n' ' ')"
apt-get purge -y -q daytrigger > /dev/null 2>&1 || fail "apt-get purge"
systemctl daemon-reload
left="$(systemctl list-unit-files --no-legend 'daytrigger*'; systemctl list-timers --all --no-legend | grep daytrigger;
  find /etc/systemd /lib/systemd /usr/lib/systemd /etc/default /var/lib -name '*daytrigger*')"
[ -z "$left" ] || fail "after purge: $left"
[ -d /var/lib/private ] && [ -d /var/lib/systemd/timers ] || fail "purge removed another package's directory"
pass "removal stopped the timers and kept the state; purge left no unit, timer, link, timer stamp or state"

echo "$failures failed"
exit "$failures"
