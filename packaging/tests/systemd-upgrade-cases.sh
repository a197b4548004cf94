#!/bin/sh
# The package through its life under the booted system manager
# (check-systemd-units.sh): a reinstall and an upgrade from the release
# before with both timers enabled and a job running, a settings file of
# the old form kept across the upgrade, then removal and purge. Exits with
# the number of failed cases.
. /root/booted-cases-support.sh
mail_state=/var/lib/private/daytrigger-mail
pack_state=/var/lib/private/daytrigger-pack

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
  wait_until 60 "$what: the job's start" test -e "$state/started"
  apt-get install -y -q "$@" > /tmp/install.log 2>&1 || fail "$what: $(tail -n 5 /tmp/install.log)"
  running="$(systemctl is-active daytrigger-mail.service)"
  : > "$state/go"
  not_activating() { [ "$(systemctl is-active daytrigger-mail.service)" != activating ]; }
  wait_until 60 "$what: the end of the job's run" not_activating
  [ "$running" = activating ] || fail "the running job after $what: $running"
  [ -e "$state/finished" ] ||
    fail "the job that ran during $what did not finish: $(systemctl show -P Result daytrigger-mail.service)"
  for timer in daytrigger-mail.timer daytrigger-pack.timer; do
    [ "$(systemctl is-active "$timer")" = active ] || fail "$timer after $what: $(systemctl is-active "$timer")"
  done
}

# A reinstall (an upgrade runs the same scripts): nothing is started either.
settings "MAILDAY1=$today" "MAIL_JOB=: > started; for _ in \$(seq 600); do [ -e go ] && break; sleep 0.1; done; : > finished"
job_through_install "the reinstall" --reinstall /root/daytrigger_*.deb
[ "$(systemctl is-active daytrigger-pack.service)" = inactive ] || fail "the reinstall started daytrigger-pack.service"
pass "a reinstall with the timers enabled: both still active, the running job finished ($(systemctl show -P Result daytrigger-mail.service)), nothing started"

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
for _ in $(seq 600); do [ -e go ] && break; sleep 0.1; done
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
    start_units daytrigger-mail.service 2> /dev/null && fail "a settings file of the old form on $day: the unit succeeded"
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
# (/var/lib/daytrigger-mail leads to the mail service's state wherever
# its last user left it.)
[ -d /var/lib/daytrigger-mail ] && [ -e /var/lib/systemd/timers/stamp-daytrigger-mail.timer ] ||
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
