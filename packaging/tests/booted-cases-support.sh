# What the cases run inside the booted container share, sourced by each
# from /root, where check-systemd-units.sh copied it with wait_until.sh:
# the count of failed cases, today and another day, the settings files as
# an operator writes them, and the one bounded wait.
set -u
# The files the cases write (the settings files among them) are read by
# the services' users: modes of their own, whatever umask the caller had.
umask 022
. /root/wait_until.sh
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A case says what it showed only when none of its checks failed.
passed_before=0
pass() {
  [ "$failures" -eq "$passed_before" ] && echo "ok: $*"
  passed_before=$failures
}
today="$(LC_ALL=C date +%A)"
if [ "$today" = Monday ]; then other=Tuesday; else other=Monday; fi
# A settings file as an operator writes it: NAME=VALUE lines, each value
# in single quotes.
settings_file() {  # FILE NAME=VALUE...
  file="$1"
  shift
  for assignment; do
    printf "%s='%s'\n" "${assignment%%=*}" "$(printf '%s' "${assignment#*=}" | sed "s/'/'\\\\''/g")"
  done > "$file"
}
settings() { settings_file /etc/default/daytrigger "$@"; }
lines() { if [ -f "$1" ]; then wc -l < "$1"; else echo 0; fi; }
# systemctl start UNIT..., started once more where systemd itself could
# not set up a unit's process (status 219, CGROUP, seen with many booted
# containers side by side): that failure is the machine's, and any other
# stands as the unit's.
start_units() {
  systemctl start "$@" && return 0
  start_status=$?
  set_up_failed=""
  for unit; do
    [ "$(systemctl show -P ExecMainStatus "$unit")" = 219 ] && set_up_failed="$set_up_failed $unit"
  done
  [ -n "$set_up_failed" ] || return "$start_status"
  echo "note: systemd could not set up the process of$set_up_failed (status 219); started again"
  systemctl reset-failed "$@"
  systemctl start "$@"
}
# The journal's lines of a unit since a moment (date's %Y-%m-%d %H:%M:%S.%6N).
since_now() { date '+%Y-%m-%d %H:%M:%S.%6N'; }
journal_of() {  # UNIT SINCE
  journalctl -u "$1" --since "$2" -o cat
}
