# What the whole-run tests of the job scripts share, sourced by each with
# BUILD_DIR, FAKETIME_LIBRARY, FAKETIME_RUN and the script's own directory
# set (as $build, $faketime_library, $faketime_run, $here): the scripts
# installed into a scratch prefix, the runner and a second user, runs as
# cron makes them, and the checks of a case. Each test exits with the
# number of its failed cases.
# What the cases make is theirs to set: the caller's umask is not.
umask 022
. "$here/../../testing/support/wait_until.sh"
scratch="$(mktemp -d)"
holders=""
cleanup() {
  for holder in $holders; do kill "$holder" 2> /dev/null; done
  wait 2> /dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
chmod 755 "$scratch"
cmake --install "$build" --prefix "$scratch/prefix" --component programs > /dev/null || {
  echo "FAIL: cmake --install"
  exit 1
}
chmod -R a+rX "$scratch/prefix"
# Runs a command under libfaketime with shared state of its own that is
# gone after the run (testing/faketime_run.cpp), from where every user may
# start it.
cp "$faketime_run" "$scratch/faketime_run"
chmod 755 "$scratch/faketime_run"
faked() { "$scratch/faketime_run" "$faketime_library" "$@"; }
script="$scratch/prefix/libexec/daytrigger/mail-if-due.sh"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# A case says what it showed only when none of its checks failed.
passed_before=0
pass() {
  [ "$failures" -eq "$passed_before" ] && echo "ok: $*"
  passed_before=$failures
}
# Waits until the file exists, at most 60 s; said as a failure otherwise.
wait_for() {  # PATH WHAT
  wait_until 60 "$2: $1 appearing" test -e "$1"
}

# The runner, and the second user where there can be one. A command run
# "as" a user is started through $launch when that is set (prlimit ...).
launch=""
if [ "$(id -u)" -eq 0 ]; then
  runner=64101 other=64102
  as() {
    user="$1"
    shift
    $launch setpriv --reuid="$user" --regid="$user" --clear-groups "$@"
  }
else
  runner="$(id -u)" other=""
  as() {
    shift
    $launch "$@"
  }
fi
# Directories of the runner's own, modes as given, whatever the umask.
runner_dir() {  # PATH MODE
  mkdir -p "$1"
  chown "$runner" "$1" 2> /dev/null
  chmod "$2" "$1"
}

# On a Friday, a chosen day unless the case says otherwise.
today=Friday other_day=Monday
# Runs the installed script as cron would, as the runner (under libfaketime
# unless $no_faketime is set): in DIRECTORY,
# with VAR=VALUE entries (after MAILDAY1=Friday and the job `echo ran >
# ran`, which they may override) and then the script's own ARGS after --.
# Leaves the status in $status and $scratch/status, standard error in
# $scratch/err (in the directory $into instead, when that is set).
run() {
  directory="$1"
  shift
  separated=""
  for word; do [ "$word" = -- ] && separated=1; done
  [ -n "$separated" ] || set -- "$@" --
  seen=""
  for word; do
    shift
    if [ "$word" = -- ] && [ -z "$seen" ]; then
      seen=1
      # shellcheck disable=SC2016
      if [ -n "${no_faketime:-}" ]; then
        set -- "$@" sh -c 'cd "$1" && shift && exec "$@"' sh "$directory" "$script"
      else
        set -- "$@" "$scratch/faketime_run" "$faketime_library" sh -c 'cd "$1" && shift && exec "$@"' sh \
          "$directory" "$script"
      fi
    else
      set -- "$@" "$word"
    fi
  done
  status=0
  as "$runner" env -i PATH=/usr/bin:/bin HOME="$directory" SHELL=/bin/sh LOGNAME=cron \
    FAKETIME="@2026-12-25 06:15:00 x10" ASAN_OPTIONS=verify_asan_link_order=0 \
    MAILDAY1="$today" "MAIL_JOB=echo ran > ran" "$@" < /dev/null > "${into:-$scratch}/out" 2> "${into:-$scratch}/err" ||
    status=$?
  echo "$status" > "${into:-$scratch}/status"
}
# Holds flock on PATH (-s: shared) as USER until killed, in a process of
# its own whose pid is in $! and that is gone once killed; returns once
# the lock is held.
hold_lock() {  # USER PATH [-s]
  mkdir -p -m 1777 "$scratch/lock-holders"
  held="$scratch/lock-holders/$(echo "$holders" | wc -w)"
  as "$1" sh -c 'exec 8< "$1" && flock $2 8 && : > "$3" && exec sleep 60' sh "$2" "${3:--x}" "$held" &
  holders="$holders $!"
  wait_until 60 "the lock on $2 taken by user $1" test -e "$held"
}
expect() {  # STATUS ran|not DIRECTORY WHAT: the status, and whether the job ran there
  [ "$status" = "$1" ] || fail "$4: status $status, not $1: $(cat "$scratch/err")"
  if [ "$2" = not ]; then
    [ ! -e "$3/ran" ] || fail "$4: the job ran"
  else
    [ -e "$3/ran" ] || fail "$4: the job did not run: $(cat "$scratch/err")"
  fi
}
said() {  # TEXT WHAT
  grep -qF -- "$1" "$scratch/err" || fail "$2: standard error does not say \"$1\": $(cat "$scratch/err")"
}
