#!/bin/sh
# The packaged services and timers under the booted system manager, as
# check-systemd-units.sh runs these cases in a container of their own: the
# timers as installed and enabled, the README's set-up as written, each
# service on a chosen day and on another with its decision in the
# journal, a reported failure, and a % in a job. Exits with the number of
# failed cases.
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
start_units daytrigger-mail.service || fail "the README's set-up: the service failed"
if [ "$due" = yes ]; then
  [ -f "$mail_state/fetched" ] || fail "the README's set-up: fetch-mail did not run on $today"
else
  [ ! -e "$mail_state/fetched" ] || fail "the README's set-up: fetch-mail ran on $today"
fi
cp /tmp/daytrigger.installed /etc/default/daytrigger
pass "the README's systemd set-up as written: the dry run said \"$decision\" on $today, the service agreed"

# Each service on a chosen day runs its job once; on another day it does
# not. The job counts its runs in the state directory.
for job in mail:MAIL:MAILDAY1:MAILGET.TXT:$mail_state pack:PACK:PACKDAY1:PACKIT.TXT:$pack_state; do
  IFS=: read -r name prefix variable file state << END
$job
END
  service="daytrigger-$name.service"
  settings "$variable=$today" "${prefix}_JOB=echo ran >> /var/lib/daytrigger-$name/runs"
  since="$(date '+%Y-%m-%d %H:%M:%S.%6N')"
  start_units "$service" || fail "$service failed on a chosen day: $(journalctl -u "$service" -o cat | tail -n 5)"
  [ "$(lines "$state/runs")" -eq 1 ] || fail "$service on a chosen day: $(lines "$state/runs") runs of the job"
  [ ! -e "$state/$file" ] || fail "$service left $file after the job"
  due="$(journalctl -u "$service" --since "$since" -o cat | grep "^$name-if-due.sh: today is ")"
  echo "$due" | grep -q ", a chosen day ($today): .* ran in /var/lib/daytrigger-$name and succeeded\$" ||
    fail "$service on a chosen day: the journal says $due"
  settings "$variable=$other" "${prefix}_JOB=echo ran >> /var/lib/daytrigger-$name/runs"
  since="$(date '+%Y-%m-%d %H:%M:%S.%6N')"
  start_units "$service" || fail "$service failed on another day"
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
if start_units daytrigger-mail.service 2> /dev/null; then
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

# A % in the file is the job's, and what the job makes has ordinary
# permissions.
settings "MAILDAY1=$today" "MAIL_JOB=date +%T > /var/lib/daytrigger-mail/time"
start_units daytrigger-mail.service || fail "the job with a % failed"
grep -qx '[0-2][0-9]:[0-5][0-9]:[0-6][0-9]' "$mail_state/time" ||
  fail "date +%T wrote $(cat "$mail_state/time" 2> /dev/null)"
[ "$(stat -c %a "$mail_state/time")" = 644 ] || fail "the job's file is mode $(stat -c %a "$mail_state/time")"
pass "MAIL_JOB='date +%T' gave $(cat "$mail_state/time"), a file of mode 644"

echo "$failures failed"
exit "$failures"
