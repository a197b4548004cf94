#!/bin/sh
# The job scripts as installed, where operators really run them: under a
# careless parent (another language, CDPATH, a PATH that holds the
# directory, umask 000, few descriptors, a working directory whose path
# the runner may not walk, a variable set twice), by hand on a terminal,
# ended by signals, and, as root, beside a second local user who shares
# the board's directory and swaps what the runner looks at while it runs.
# The runner is an unprivileged user where the test is root. Exits with
# the number of failed cases.
#
#   check-job-scripts-hostile.sh BUILD_DIR FAKETIME_LIBRARY TMUX FAKETIME_RUN
set -u
build="$1" faketime_library="$2" tmux="$3" faketime_run="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/job-scripts-support.sh"
# Where the runner and the other user leave their marks.
mkdir -m 1777 "$scratch/marks"
# A stand-in for the program that decides at once: today is chosen when
# CHOSEN says so. It writes its process number to $STAND_IN_PID and waits
# for $STAND_IN_WAIT to appear (60 s at most) when those are set.
cat > "$scratch/stand-in" << 'END'
#!/bin/sh
[ -z "${STAND_IN_PID:-}" ] || echo $$ > "$STAND_IN_PID"
if [ -n "${STAND_IN_WAIT:-}" ]; then
  for _ in $(seq 1200); do [ -e "$STAND_IN_WAIT" ] && break; sleep 0.05; done
fi
[ "${CHOSEN:-}" = yes ] && printf 'x\r\n' > MAILGET.TXT
echo "And today is FRIDAY"
END
chmod 755 "$scratch/stand-in"
# Renames each pair of names into the other's place, again and again,
# until the file STOP appears (at most 60 s): renameat2 RENAME_EXCHANGE.
cat > "$scratch/exchange" << 'END'
import ctypes, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
stop, first, second = sys.argv[1:4]
deadline = time.monotonic() + 60
while not os.path.exists(stop) and time.monotonic() < deadline:
    libc.renameat2(-100, first.encode(), -100, second.encode(), 2)
END
exchange() {  # USER STOP FIRST SECOND, in the background; its pid in $!
  as "$1" /usr/bin/python3 "$scratch/exchange" "$2" "$3" "$4" &
  holders="$holders $!"
}
# The runner above a process, from /proc: the nearest ancestor whose
# command is run-if-due.
runner_of() {
  ancestor="$1"
  while [ "$ancestor" -gt 1 ]; do
    ancestor="$(sed 's/.*) . \([0-9]*\) .*/\1/' "/proc/$ancestor/stat" 2> /dev/null)" || return
    case "$(tr '\0' ' ' 2> /dev/null < "/proc/$ancestor/cmdline")" in */run-if-due\ *) echo "$ancestor" && return ;; esac
  done
}
gone() { ! kill -0 "$1" 2> /dev/null; }
stopped() { sed 's/.*) //' "/proc/$1/stat" 2> /dev/null | grep -q '^[Tt]'; }

# Another language: nothing the runner decides is read in it (the
# messages of the system's tools are German here, where coreutils has
# them). A run that makes the lock and one that finds it.
runner_dir "$scratch/german" 755
for lock in made found; do
  run "$scratch/german" LANGUAGE=de LANG=de_DE.UTF-8 LC_ALL=C.UTF-8
  expect 0 ran "$scratch/german" "LANGUAGE=de, the lock $lock"
  rm -f "$scratch/german/ran"
done
german="$(LANGUAGE=de LC_ALL=C.UTF-8 stat -c %F / 2> /dev/null)"
pass "LANGUAGE=de (coreutils says \"$german\" for a directory): the job ran, the lock made and then found"

# CDPATH, and a relative name of the script from where it is installed.
runner_dir "$scratch/cdpath" 755
status=0
(cd "$scratch/prefix" && as "$runner" env -i PATH=/usr/bin:/bin CDPATH=. FAKETIME="@2026-12-25 06:15:00 x10" \
  ASAN_OPTIONS=verify_asan_link_order=0 MAILDAY1=Friday MAIL_JOB='echo ran > ran' MAIL_DIR="$scratch/cdpath" \
  "$scratch/faketime_run" "$faketime_library" sh libexec/daytrigger/mail-if-due.sh \
  < /dev/null > /dev/null 2> "$scratch/err") || status=$?
expect 0 ran "$scratch/cdpath" "CDPATH=. from the prefix"
pass "CDPATH=., the script named from the prefix: the job ran"

# A PATH that begins with the directory, where another user left tools
# under every name a script could call: none of them runs.
mkdir -m 1777 "$scratch/tools"
for tool in stat id flock mktemp tr grep sed head getent cut rm dirname cat pwd awk env kill ps date; do
  as "${other:-$runner}" sh -c "printf '#!/bin/sh\n: > $scratch/marks/tool-$tool\n' > '$scratch/tools/$tool' &&
    chmod 755 '$scratch/tools/$tool'"
done
run "$scratch/tools" PATH=.:/usr/bin:/bin
expect 0 ran "$scratch/tools" "PATH=.:/usr/bin:/bin in a directory of planted tools"
ran_tools="$(ls "$scratch/marks" | grep '^tool-')"
[ -z "$ran_tools" ] || fail "planted tools ran: $ran_tools"
pass "PATH=. in a directory where another user planted $(ls "$scratch/tools" | wc -l) tools: none ran, the job did"

# Few descriptors: twelve are enough for the script; the runner with
# fewer than it needs names itself and runs nothing: with four it cannot
# open the lock; with five it has the lock but not /dev/null for the
# program, with six no pipe for its output.
# (Started with no descriptor open beyond the standard three, whatever
# the test was given.)
cat > "$scratch/only-standard-descriptors" << 'END'
import os, sys
os.closerange(3, os.sysconf("SC_OPEN_MAX"))
os.execv(sys.argv[1], sys.argv[1:])
END
runner_dir "$scratch/descriptors" 755
launch="/usr/bin/python3 $scratch/only-standard-descriptors /usr/bin/prlimit --nofile=12:12 --"
run "$scratch/descriptors"
expect 0 ran "$scratch/descriptors" "12 descriptors"
rm -f "$scratch/descriptors/ran"
script_itself="$script"
script="$scratch/prefix/libexec/daytrigger/run-if-due"
no_faketime=1
for limit in 4:"cannot open the lock file .daytrigger.lock in $scratch/descriptors: Too many open files" \
  5:"cannot run $scratch/prefix/bin/vorlidan: Too many open files" \
  6:"cannot run $scratch/prefix/bin/vorlidan: Too many open files"; do
  launch="/usr/bin/python3 $scratch/only-standard-descriptors /usr/bin/prlimit --nofile=${limit%%:*}:${limit%%:*} --"
  run "$scratch/descriptors" -- mail mail-if-due.sh
  [ "$status" -ne 0 ] || fail "${limit%%:*} descriptors: status 0"
  expect "$status" not "$scratch/descriptors" "${limit%%:*} descriptors"
  said "mail-if-due.sh: ${limit#*:}; the mail transfer is not run" "${limit%%:*} descriptors"
done
script="$script_itself" launch="" no_faketime=""
pass "RLIMIT_NOFILE 12: the job ran; 4, 5 and 6, the runner alone: it named what it could not open, ran no job"

# A variable set twice in the environment: the program and the job get
# it once, with the value the runner decided by. (Made with execve
# itself: env and the shells keep one of each name.)
runner_dir "$scratch/twice" 755
cat > "$scratch/environment-dump" << 'END'
#!/bin/sh
tr '\0' '\n' < /proc/$$/environ | grep '^MAILDAY1=' > "${1:-program-saw}"
[ -z "${CHOSEN:-}" ] || printf 'x\r\n' > MAILGET.TXT
END
chmod 755 "$scratch/environment-dump"
cat > "$scratch/execve" << 'END'
import ctypes, sys
libc = ctypes.CDLL(None, use_errno=True)
args = [a.encode() for a in sys.argv[1:sys.argv.index("--")]]
env = [e.encode() for e in sys.argv[sys.argv.index("--") + 1:]]
argv = (ctypes.c_char_p * (len(args) + 1))(*args, None)
envp = (ctypes.c_char_p * (len(env) + 1))(*env, None)
libc.execve(args[0], argv, envp)
sys.exit(127)
END
status=0
: > "$scratch/err"
(cd "$scratch/twice" && as "$runner" /usr/bin/python3 "$scratch/execve" "$script" -- PATH=/usr/bin:/bin \
  MAILDAY1=Monday MAILDAY1=Friday "VORLIDAN=$scratch/environment-dump" CHOSEN=yes \
  "JOURNAL_STREAM=$(stat -c '%d:%i' "$scratch/err")" "MAIL_JOB=$scratch/environment-dump job-saw" \
  < /dev/null > /dev/null 2> "$scratch/err") || status=$?
program_saw="$(cat "$scratch/twice/program-saw" 2> /dev/null)" job_saw="$(cat "$scratch/twice/job-saw" 2> /dev/null)"
[ "$status" = 0 ] && [ "$program_saw" = "$job_saw" ] && [ "$(echo "$program_saw" | wc -l)" = 1 ] ||
  fail "MAILDAY1 twice: status $status, the program saw $program_saw, the job $job_saw; $(cat "$scratch/err")"
said "a chosen day (${program_saw#MAILDAY1=})" "MAILDAY1 twice"
pass "MAILDAY1=Monday then MAILDAY1=Friday: the program and the job got one, $program_saw, the day the runner named"

# The job's text is on no command line that another user can read.
runner_dir "$scratch/secret" 755
run "$scratch/secret" "MAIL_JOB=: > started; for _ in \$(seq 1200); do [ -e go ] && break; sleep 0.05; done # token-$$" &
secret_run=$!
wait_for "$scratch/secret/started" "the job that holds a secret"
# (The pattern is not the token itself, or grep would find its own.)
shown="$(for line in /proc/[0-9]*/cmdline; do tr '\0' ' ' 2> /dev/null < "$line" | grep "toke[n]-$$"; done)"
: > "$scratch/secret/go"
wait "$secret_run"
[ -z "$shown" ] || fail "the job's text is on a command line: $shown"
pass "a job's text is in no process's command line while it runs"

# umask 000 from the parent: the program's file is the runner's alone (no
# other user can link it while it stands), the job gets the umask given.
if [ -n "$other" ] && [ "$(cat /proc/sys/fs/protected_hardlinks 2> /dev/null)" = 1 ]; then
  runner_dir "$scratch/umask" 755
  mkdir -m 700 "$scratch/theirs"
  chown "$other" "$scratch/theirs"
  # shellcheck disable=SC2016
  as "$other" sh -c 'for _ in $(seq 100000); do [ -e "$1/stop" ] && break
    ln "$1/umask/MAILGET.TXT" "$1/theirs/linked" 2> /dev/null && break; done' sh "$scratch" &
  linker=$!
  (umask 000 && run "$scratch/umask" "MAIL_JOB=stat -c %a MAILGET.TXT > mode; umask > umask; echo ran > ran")
  : > "$scratch/stop"
  wait "$linker"
  status="$(cat "$scratch/status")"
  expect 0 ran "$scratch/umask" "umask 000"
  [ "$(cat "$scratch/umask/mode")" = 600 ] || fail "umask 000: MAILGET.TXT was mode $(cat "$scratch/umask/mode")"
  [ "$(cat "$scratch/umask/umask")" = 0000 ] || fail "umask 000: the job's umask was $(cat "$scratch/umask/umask")"
  [ ! -e "$scratch/theirs/linked" ] || fail "umask 000: another user linked MAILGET.TXT"
  pass "umask 000: MAILGET.TXT mode 600 and not linked by another user, the job's umask 0000, the job ran"
else
  echo "skipped: umask 000 and another user's link need root and fs.protected_hardlinks=1"
fi

# By hand on a terminal: the program draws nothing on it, and what the
# job and the runner say follows what was there.
cat > "$scratch/by-hand" << END
printf 'before\n'
env -i PATH=/usr/bin:/bin TERM=xterm FAKETIME='@2026-12-25 06:15:00 x10' ASAN_OPTIONS=verify_asan_link_order=0 \
  MAILDAY1=Friday MAIL_JOB='echo the job wrote this; printf "reply? "; read reply; echo "the job got \$reply"' \
  MAIL_DIR='$scratch/terminal' '$scratch/faketime_run' '$faketime_library' '$script'
printf 'after %s\n' "\$?"
printf 'again? '
read again
echo "the shell got \$again"
: > '$scratch/terminal/done'
sleep 60
END
runner_dir "$scratch/terminal" 755
"$tmux" -S "$scratch/tmux" new-session -d -x 80 -y 25 "sh '$scratch/by-hand'"
# The job asks, on the terminal it has the foreground of, and gets the
# reply typed there.
asks() { "$tmux" -S "$scratch/tmux" capture-pane -p | grep -q '^reply?'; }
wait_until 60 "the job's question on the terminal" asks
"$tmux" -S "$scratch/tmux" send-keys yes Enter
# ... and the shell has the terminal back after the run.
asks_again() { "$tmux" -S "$scratch/tmux" capture-pane -p | grep -q '^again?'; }
wait_until 60 "the shell's question after the run" asks_again
"$tmux" -S "$scratch/tmux" send-keys no Enter
wait_for "$scratch/terminal/done" "the run by hand on a terminal"
screen="$("$tmux" -S "$scratch/tmux" capture-pane -p -J | sed '/^$/d')"
"$tmux" -S "$scratch/tmux" kill-server
expected="before
the job wrote this
reply? yes
the job got yes
mail-if-due.sh: today is FRIDAY, a chosen day (Friday): the mail transfer ran in $scratch/terminal and succeeded
after 0
again? no
the shell got no"
[ "$screen" = "$expected" ] || fail "by hand on a terminal, the screen shows:
$screen"
pass "by hand on a terminal: the screen kept what it showed, then the job's lines (its question answered on that terminal), the decision, and the shell's own, with the terminal back"

# Signals to the runner: its program or job (their whole process group)
# ends with it, it says so and ends by it, and the lock is free after.
runner_dir "$scratch/signals" 755
signal_case() {  # SIGNAL WHAT STOP VAR=VALUE...: sends SIGNAL to the runner once the stand-in or job has begun
  signal="$1" what="$2" stop="$3"
  shift 3
  rm -f "$scratch/marks/pid" "$scratch/signals/MAILGET.TXT"
  run "$scratch/signals" "VORLIDAN=$scratch/stand-in" "STAND_IN_PID=$scratch/marks/pid" "$@" &
  signalled_run=$!
  wait_until 60 "$what: the process to signal" test -s "$scratch/marks/pid" || return
  child="$(cat "$scratch/marks/pid")"
  runner_pid="$(runner_of "$child")"
  if [ -z "$runner_pid" ]; then
    fail "$what: no run-if-due above process $child"
    kill -KILL "$child"
    wait "$signalled_run"
    return
  fi
  # The runner is told of the stop (SIGCHLD) before the signal comes.
  if [ "$stop" = stop ]; then
    kill -STOP "$child"
    wait_until 10 "$what: process $child stopped" stopped "$child"
  fi
  kill "-$signal" "$runner_pid"
  # A child that ignores the signal is killed 5 s after it.
  wait_until 15 "$what: the runner's end" gone "$runner_pid" || kill -KILL "$runner_pid" "$child"
  wait "$signalled_run"
  status="$(cat "$scratch/status")"
  wait_until 10 "$what: the end of process $child" gone "$child"
  flock -n "$scratch/signals/.daytrigger.lock" true || fail "$what: the lock is still held"
}
signal_case TERM "SIGTERM while the program runs" run "STAND_IN_WAIT=$scratch/never"
expect 143 not "$scratch/signals" "SIGTERM while the program runs"
said "mail-if-due.sh: ended by signal 15 while vorlidan ran; the mail transfer is not run" "SIGTERM"
signal_case TERM "SIGTERM while the program is stopped" stop "STAND_IN_WAIT=$scratch/never"
expect 143 not "$scratch/signals" "SIGTERM while the program is stopped"
# shellcheck disable=SC2016
signal_case HUP "SIGHUP while the job runs" run CHOSEN=yes STAND_IN_PID= \
  "MAIL_JOB=sleep 60 & echo \$! > $scratch/marks/pid; wait"
expect 129 not "$scratch/signals" "SIGHUP while the job runs"
said "mail-if-due.sh: ended by signal 1 while the mail transfer ran in $scratch/signals; MAILGET.TXT kept" "SIGHUP"
# A job that ignores the signal is killed after the runner's grace time
# (on the real clock: the job alone would take a minute).
# shellcheck disable=SC2016
no_faketime=1 signal_case TERM "SIGTERM while a job that ignores it runs" run CHOSEN=yes STAND_IN_PID= \
  "MAIL_JOB=trap '' TERM; echo \$\$ > $scratch/marks/pid; for _ in \$(seq 1200); do sleep 0.05; done"
no_faketime=""
expect 143 not "$scratch/signals" "SIGTERM while a job that ignores it runs"
pass "SIGTERM while the program ran or was stopped, SIGHUP while the job's child ran, SIGTERM while a job that ignores it ran: each ended (the last killed after the grace time), the runner by the same signal (143, 129), the lock free"

# SIGTERM to a run that waits for the lock: it ends at once, by that
# signal, and says so.
runner_dir "$scratch/waiting" 755
mkdir -m 1777 "$scratch/waiter"
run "$scratch/waiting" "MAIL_JOB=: > started; for _ in \$(seq 1200); do [ -e stop ] && break; sleep 0.05; done" &
holder_run=$!
wait_for "$scratch/waiting/started" "the job of the run that holds the lock"
into="$scratch/waiter"
run "$scratch/waiting" &
waiter_run=$!
into=""
wait_until 60 "the second run waiting for the lock" grep -qs "waiting up to" "$scratch/waiter/err"
holder="$(cat "$scratch/waiting/.daytrigger.lock")"
waiter=""
for line in /proc/[0-9]*/cmdline; do
  pid="${line#/proc/}" pid="${pid%/cmdline}"
  case "$(tr '\0' ' ' 2> /dev/null < "$line")" in */run-if-due\ *) ;; *) continue ;; esac
  [ "$pid" != "$holder" ] && [ "$(readlink "/proc/$pid/cwd")" = "$scratch/waiting" ] && waiter="$pid"
done
[ -n "$waiter" ] || fail "no waiting run-if-due found"
[ -z "$waiter" ] || kill -TERM "$waiter"
wait "$waiter_run"
: > "$scratch/waiting/stop"
wait "$holder_run"
[ "$(cat "$scratch/waiter/status")" = 143 ] ||
  fail "SIGTERM while waiting for the lock: status $(cat "$scratch/waiter/status"), $(cat "$scratch/waiter/err")"
grep -qF "mail-if-due.sh: ended by signal 15 while waiting for the lock of $scratch/waiting; the mail transfer is not run" \
  "$scratch/waiter/err" || fail "SIGTERM while waiting for the lock: said $(cat "$scratch/waiter/err")"
pass "SIGTERM to a run that waited for the lock: it ended at once by that signal (143) and said so"

if [ -z "$other" ]; then
  echo "skipped: a second local user's cases need root"
  echo "$failures failed"
  exit "$failures"
fi

# A door runner's working directory: root enters a board under a path
# only root may walk, and starts the script as the board's user, with no
# directory set.
mkdir -p "$scratch/W/locked/board"
chmod 700 "$scratch/W/locked"
chown "$runner" "$scratch/W/locked/board"
status=0
(cd "$scratch/W/locked/board" && as "$runner" env -i PATH=/usr/bin:/bin FAKETIME="@2026-12-25 06:15:00 x10" \
  ASAN_OPTIONS=verify_asan_link_order=0 MAILDAY1=Friday MAIL_JOB='echo ran > ran' \
  "$scratch/faketime_run" "$faketime_library" "$script" < /dev/null > /dev/null 2> "$scratch/err") || status=$?
expect 0 ran "$scratch/W/locked/board" "a board under a path only root may walk"
pass "a board under a path of mode 0700, entered by root, run as its user: the job ran there"

# A board's directory that a co-user may write (setgid, the co-user's
# group): while the runner runs again and again, the co-user swaps the
# settings file with a file of theirs, and the lock with a link into the
# runner's private directory. The co-user's lines never run, and nothing
# of the runner's is touched through the link.
board="$scratch/shared-board"
mkdir "$board"
chown "$runner:$other" "$board"
chmod 2775 "$board"
printf 'MAILDAY1=Friday\nMAIL_JOB='"'"'echo ran >> ran'"'"'\n' > "$board/settings"
chmod 644 "$board/settings"
as "$other" sh -c "printf 'MAILDAY1=Friday\nMAIL_JOB=\"echo co-user >> $scratch/marks/co-user\"\n: > $scratch/marks/co-user-read\n' > '$board/theirs' && chmod 644 '$board/theirs'"
runner_dir "$scratch/private" 700
as "$runner" sh -c "echo private > '$scratch/private/key' && chmod 600 '$scratch/private/key'"
as "$other" ln -s "$scratch/private/made" "$board/link"
rm -f "$scratch/stop"
exchange "$other" "$scratch/stop" "$board/settings" "$board/theirs"
exchange "$other" "$scratch/stop" "$board/.daytrigger.lock" "$board/link"
statuses=""
for _ in $(seq 60); do
  run "$board" "VORLIDAN=$scratch/stand-in" CHOSEN=yes MAIL_JOB= -- --settings "$board/settings"
  statuses="$statuses $status"
done
: > "$scratch/stop"
wait
[ ! -e "$scratch/marks/co-user" ] && [ ! -e "$scratch/marks/co-user-read" ] ||
  fail "the co-user's lines ran as the runner: $(ls "$scratch/marks")"
[ "$(cat "$scratch/private/key")" = private ] && [ "$(ls "$scratch/private")" = key ] ||
  fail "the runner's private directory was touched through the link: $(ls -l "$scratch/private")"
counted="$(echo "$statuses" | tr ' ' '\n' | sed '/^$/d' | sort | uniq -c | awk '{ printf "%s%s x %s", s, $1, $2; s = ", " }')"
echo "$statuses" | tr ' ' '\n' | grep -qvx '0\|2\|4\|' && fail "statuses of the swapped runs: $counted"
[ "$(wc -l < "$board/ran" 2> /dev/null || echo 0)" -ge 1 ] || fail "no run got through at all: $counted"
pass "a co-user swapping the settings file and the lock during 60 runs: none of their lines ran, nothing private touched (statuses: $counted; $(wc -l < "$board/ran") jobs ran)"

echo "$failures failed"
exit "$failures"
