#!/bin/sh
# The README's drop-in of an existing user under the booted system manager
# (check-systemd-units.sh), for the one board's unit and for a board's
# instance side by side: after runs with the dynamic user, the drop-in and
# the README's chown make the state directory that user's, and a 0600 file
# of that user's there is the job's to read (on Debian 13, where systemd
# keeps a dynamic user's directory as nobody's on disk, too); purge leaves
# the drop-ins, which are the operator's. Exits with the number of failed
# cases.
. /root/booted-cases-support.sh
drop_in="$(sh /root/readme-block.sh /root/README.md "then used instead of a dynamic one")"
echo "$drop_in" | grep -qx 'User=bbs' || fail "no User=bbs drop-in in the README: $drop_in"
give="$(sh /root/readme-block.sh /root/README.md "must then be that user's")"
echo "$give" | grep -q '^chown .*bbs:bbs /var/lib/daytrigger-mail/$' || fail "no chown of the state directory in the README: $give"
mkdir -p /var/spool/bbs
cases="daytrigger-mail:bbs:/etc/default/daytrigger daytrigger-mail@south:bbs-south:/etc/default/daytrigger@south"
each() {  # runs its arguments for each case with $unit, $user, $file and $dir set
  for case in $cases; do
    IFS=: read -r unit user file << END
$case
END
    dir="/var/lib/$unit"
    "$@"
  done
}
start_all() {  # WHAT: starts both units at once and waits for both
  start_units daytrigger-mail.service daytrigger-mail@south.service ||
    fail "$1: $(journalctl -u daytrigger-mail.service -u daytrigger-mail@south.service -o cat | tail -n 4)"
}
# Runs with the dynamic user first, as an operator's first set-up does.
dynamic_run() { settings_file "$file" "MAILDAY1=$today" "MAIL_JOB=:"; }
each dynamic_run
start_all "the runs with the dynamic user"
set_up() {
  id "$user" > /dev/null 2>&1 || useradd --system --user-group --create-home "$user"
  mkdir -p "/etc/systemd/system/$unit.service.d"
  echo "$drop_in" | sed "s/^User=bbs\$/User=$user/" > "/etc/systemd/system/$unit.service.d/bbs.conf"
}
each set_up
chown bbs /var/spool/bbs
systemctl daemon-reload
give_directory() {
  sh -c "$(echo "$give" | sed "s|bbs:bbs /var/lib/daytrigger-mail/|$user:$user $dir/|")" || fail "$unit: the README's chown"
}
each give_directory
each dynamic_run
start_all "the first runs as the users"
credentials() {
  printf 'secret of %s\n' "$user" > "$dir/fetchrc"
  chown "$user:$user" "$dir/fetchrc"
  chmod 600 "$dir/fetchrc"
  settings_file "$file" "MAILDAY1=$today" 'MAIL_JOB=cat fetchrc > read; id -un > who'
}
each credentials
start_all "the runs reading the users' 0600 files"
check() {
  [ "$(cat "$dir/read" 2> /dev/null)" = "secret of $user" ] && [ "$(cat "$dir/who" 2> /dev/null)" = "$user" ] ||
    fail "$unit with the drop-in: read \"$(cat "$dir/read" 2> /dev/null)\" as $(cat "$dir/who" 2> /dev/null)"
  owner="$(stat -L -c %U "$dir")"
  [ "$owner" = "$user" ] || fail "$unit with the drop-in: its state directory belongs to $owner"
  pass "$unit with the README's drop-in and chown: the job ran as $user in $dir (its owner $owner) and read a 0600 file of $user's there"
}
each check

apt-get purge -y -q daytrigger > /dev/null 2>&1 || fail "apt-get purge"
left="$(find /etc/systemd /var/lib -name '*daytrigger*' | grep -v '^/etc/systemd/system/daytrigger-mail\(@south\)\?\.service\.d')"
[ -z "$left" ] || fail "after purge: $left"
[ -f /etc/systemd/system/daytrigger-mail.service.d/bbs.conf ] && [ -f /etc/systemd/system/daytrigger-mail@south.service.d/bbs.conf ] ||
  fail "purge removed a drop-in, which is the operator's"
pass "purge with the users' drop-ins: no state left, the drop-ins stay"

echo "$failures failed"
exit "$failures"
