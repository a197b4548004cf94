# The settings file's lines and what the mail job then receives, read the
# same way by the services and by a crontab line that names the file. Both
# check-job-scripts.sh (cron's environment) and systemd-settings-cases.sh (a
# booted system manager) source this file and run every case. A case is
# the file's lines (@TODAY@ and @OTHER@ stand for today's weekday and
# another), then what the job wrote to "out" in its directory, or
# "--- no out" when the job must not run.
settings_cases() {
  cat << 'END'
=== a percent and a backslash reach the job as written
MAILDAY1=@TODAY@
MAIL_JOB='printf "%s\n" one two > out'
--- out
one
two
=== a comment after a day
MAILDAY1=@TODAY@  # the first day
MAIL_JOB='echo ran > out'
--- out
ran
=== quotes as sh means them
MAILDAY1=@TODAY@
MAIL_JOB="echo 'a  b' c > out"
--- out
a  b c
=== a dollar sign is the job's
MAILDAY1="@TODAY@"
MAIL_JOB='x=5; echo "$x" > out'
--- out
5
=== a line continued with a backslash
MAILDAY1=@TODAY@
MAIL_JOB='echo one \
two > out'
--- out
one two
=== blanks after a value, and a quoted blank
MAILDAY1=@OTHER@   
MAILDAY2='@TODAY@ '
MAIL_JOB='echo ran > out'
--- no out
=== a day not chosen
MAILDAY1=@OTHER@
MAIL_JOB='echo ran > out'
--- no out
END
}

# Writes each case into DIRECTORY as N.settings with N.out (what the job
# must write) or N.none; prints the number of cases.
split_settings_cases() {
  settings_cases | awk -v dir="$1" -v today="$2" -v other="$3" '
    /^=== / { n++; file = dir "/" n ".settings"; printf "" > file; print substr($0, 5) > (dir "/" n ".name"); next }
    /^--- out$/ { file = dir "/" n ".out"; printf "" > file; next }
    /^--- no out$/ { file = dir "/" n ".none"; printf "" > file; next }
    { gsub(/@TODAY@/, today); gsub(/@OTHER@/, other); print > file }
    END { print n }'
}
