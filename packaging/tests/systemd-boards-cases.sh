#!/bin/sh
# Several boards on one machine, as check-systemd-units.sh runs them inside
# the booted container with the package installed: the README's two-board
# set-up as written; two boards' instances started at once, each its job
# once, in its own directory, as its own user, neither waiting for the
# other; a day chosen for one board only; a board's packing job; then
# purge with both boards' state. Exits with the number of failed cases.
. /root/booted-cases-support.sh
boards="north south"
state() { echo "/var/lib/daytrigger-$1@$2"; }  # KIND BOARD
due_on() {  # DAY LIST: whether DAY is in the list of days
  case " $2 " in *" $1 "*) echo yes ;; *) echo no ;; esac
}

# The README's set-up for two boards as written, with a fetch-mail of the
# test's own: the dry runs and the services agree with today.
cat > /usr/local/bin/fetch-mail << 'END'
#!/bin/sh
echo "fetched for ${1:-the one board}" > fetched
END
chmod 755 /usr/local/bin/fetch-mail
set_up="$(sh /root/readme-block.sh /root/README.md 'two boards, `north`')"
[ -n "$set_up" ] || fail "no two-board set-up in the README"
dry_runs="$(cd /root && sh -c "$set_up" 2>&1)" || fail "the README's two-board set-up failed: $dry_runs"
upper="$(echo "$today" | tr a-z A-Z)"
for board in $boards; do
  case $board in north) days="Monday Thursday" listed="monday, thursday" ;; *) days="Tuesday Friday" listed="tuesday, friday" ;; esac
  if [ "$(due_on "$today" "$days")" = yes ]; then decision="a chosen day ($listed): the mail transfer would run in /root"
  else decision="not a chosen day ($listed): the mail transfer would not run in /root"; fi
  echo "$dry_runs" | grep -qxF "mail-if-due.sh: today is $upper, $decision" ||
    fail "the README's dry run for $board: $dry_runs"
  [ "$(systemctl is-active "daytrigger-mail@$board.timer")" = active ] || fail "daytrigger-mail@$board.timer is not active"
done
start_units daytrigger-mail@north.service daytrigger-mail@south.service ||
  fail "a board's service failed: $(journalctl -u 'daytrigger-mail@*' -o cat | tail -n 3)"
for board in $boards; do
  case $board in north) days="Monday Thursday" ;; *) days="Tuesday Friday" ;; esac
  fetched="$(cat "$(state mail "$board")/fetched" 2> /dev/null)"
  if [ "$(due_on "$today" "$days")" = yes ]; then
    [ "$fetched" = "fetched for $board" ] || fail "$board on $today: fetch-mail wrote \"$fetched\""
  else
    [ -z "$fetched" ] || fail "$board on $today, not its day: fetch-mail ran"
  fi
done
timers="$(systemctl list-timers --all --no-legend 'daytrigger-*')"
[ "$(echo "$timers" | grep -c 'daytrigger-mail@\(north\|south\).timer')" = 2 ] || fail "list-timers shows: $timers"
pass "the README's two-board set-up as written: both dry runs and both services agreed with $today, both timers listed"

# Both boards due today, started at once: each job waits until both have
# started, so that neither can have waited for the other's lock.
job='id -un > who; pwd > where; echo ran >> runs; : > started; for _ in $(seq 600); do [ -e go ] && break; sleep 0.1; done; rm -f go started'
for board in $boards; do
  settings_file "/etc/default/daytrigger@$board" "MAILDAY1=$today" "MAIL_JOB=$job"
  rm -f "$(state mail "$board")/runs"
done
since="$(since_now)"
systemctl start --no-block daytrigger-mail@north.service daytrigger-mail@south.service
both_started() { [ -e "$(state mail north)/started" ] && [ -e "$(state mail south)/started" ]; }
wait_until 60 "both boards' jobs running at once" both_started
for board in $boards; do : > "$(state mail "$board")/go"; done
both_ended() {
  [ "$(systemctl is-active daytrigger-mail@north.service)" != activating ] &&
    [ "$(systemctl is-active daytrigger-mail@south.service)" != activating ]
}
wait_until 90 "the end of both boards' runs" both_ended
for board in $boards; do
  dir="$(state mail "$board")"
  [ "$(lines "$dir/runs")" = 1 ] || fail "$board: $(lines "$dir/runs") runs of its job"
  [ "$(cat "$dir/where")" = "$dir" ] || fail "$board's job ran in $(cat "$dir/where")"
  [ "$(cat "$dir/who")" = "daytrigger-mail-$board" ] || fail "$board's job ran as $(cat "$dir/who")"
  said="$(journalctl -t "daytrigger-mail@$board" --since "$since" -o cat)"
  echo "$said" | grep -qF "mail-if-due.sh: today is $upper, a chosen day ($today): the mail transfer ran in $dir and succeeded" ||
    fail "journalctl -t daytrigger-mail@$board says: $said"
done
pass "two boards started at once: each job once, both running together, in $(state mail north) as daytrigger-mail-north and in $(state mail south) as daytrigger-mail-south; each decision under its own journal identifier"

# A day chosen for one board only.
settings_file /etc/default/daytrigger@north "MAILDAY1=$today" "MAIL_JOB=echo ran >> runs"
settings_file /etc/default/daytrigger@south "MAILDAY1=$other" "MAIL_JOB=echo ran >> runs"
since="$(since_now)"
start_units daytrigger-mail@north.service daytrigger-mail@south.service || fail "a day chosen for north only: a unit failed"
[ "$(lines "$(state mail north)/runs")" = 2 ] && [ "$(lines "$(state mail south)/runs")" = 1 ] ||
  fail "a day chosen for north only: north ran $(lines "$(state mail north)/runs"), south $(lines "$(state mail south)/runs")"
journal_of daytrigger-mail@south.service "$since" | grep -q ", not a chosen day ($other): the mail transfer is not due$" ||
  fail "south on a day not its own: $(journal_of daytrigger-mail@south.service "$since")"
pass "a day chosen for north alone: north's job ran, south's did not and its journal says so"

# A board's packing job, in its own directory.
settings_file /etc/default/daytrigger@north "PACKDAY1=$today" "PACK_JOB=echo packed > packed"
start_units daytrigger-pack@north.service || fail "daytrigger-pack@north.service failed"
[ "$(cat "$(state pack north)/packed" 2> /dev/null)" = packed ] || fail "north's packing job did not run"
pass "daytrigger-pack@north.service: the packing job ran in $(state pack north)"

# Purge with both boards' state: every instance's state and timer stamp
# goes, and their timers' links; what is the operator's own stays (the
# boards' settings files).
systemctl enable --now daytrigger-pack@south.timer 2> /dev/null
apt-get purge -y -q daytrigger > /dev/null 2>&1 || fail "apt-get purge"
systemctl daemon-reload
left="$(systemctl list-unit-files --no-legend 'daytrigger*'; systemctl list-timers --all --no-legend | grep daytrigger;
  find /etc/systemd /lib/systemd /usr/lib/systemd /etc/default /var/lib -name '*daytrigger*' |
    grep -v '^/etc/default/daytrigger@\(north\|south\)$')"
[ -z "$left" ] || fail "after purge: $left"
[ -f /etc/default/daytrigger@north ] && [ -f /etc/default/daytrigger@south ] ||
  fail "purge removed a board's settings file, which is the operator's"
[ -d /var/lib/private ] && [ -d /var/lib/systemd/timers ] || fail "purge removed another package's directory"
pass "purge with two boards: no unit, timer, stamp, link or state of either board left; the boards' settings files stay"

echo "$failures failed"
exit "$failures"
