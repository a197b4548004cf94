#!/bin/sh
# The settings file's lines under the booted system manager
# (check-systemd-units.sh), read the same way as under cron: each case of
# settings-cases.sh is a board of its own (daytrigger-mail@caseN, its own
# /etc/default/daytrigger@caseN), all started at once, and each job must
# write what the table says, or run not at all. Exits with the number of
# failed cases.
. /root/booted-cases-support.sh
. /root/settings-cases.sh
mkdir /tmp/settings-cases
count="$(split_settings_cases /tmp/settings-cases "$today" "$other")"
units=""
for n in $(seq "$count"); do
  cp "/tmp/settings-cases/$n.settings" "/etc/default/daytrigger@case$n"
  units="$units daytrigger-mail@case$n.service"
done
# shellcheck disable=SC2086
systemctl start --no-block $units
all_ended() {
  for unit in $units; do
    case "$(systemctl is-active "$unit")" in activating | active) return 1 ;; esac
  done
}
wait_until 120 "the end of the $count settings cases' runs" all_ended
for n in $(seq "$count"); do
  name="$(cat "/tmp/settings-cases/$n.name")" out="/var/lib/daytrigger-mail@case$n/out"
  [ "$(systemctl show -P Result "daytrigger-mail@case$n.service")" = success ] ||
    fail "settings, $name: the unit failed: $(journalctl -u "daytrigger-mail@case$n.service" -o cat | tail -n 3)"
  if [ -e "/tmp/settings-cases/$n.none" ]; then
    [ ! -e "$out" ] || fail "settings, $name: the job ran"
  else
    cmp -s "$out" "/tmp/settings-cases/$n.out" || fail "settings, $name: the job wrote $(cat "$out" 2> /dev/null)"
  fi
done
pass "the settings file under the booted system manager: $count cases read as sh reads them, side by side"

echo "$failures failed"
exit "$failures"
