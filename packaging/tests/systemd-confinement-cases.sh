#!/bin/sh
# What the services' confinement lets a job do, under the booted system
# manager (check-systemd-units.sh): read homes but write none, ordinary
# steps (nice, python, a JIT, a refused chroot, a TCP peer), a job as the
# BBS's own user, the setuid drop-in with the local MTA's sendmail, and
# the services' exposure as the running manager rates it. Exits with the
# number of failed cases.
. /root/booted-cases-support.sh
mail_state=/var/lib/private/daytrigger-mail
pack_state=/var/lib/private/daytrigger-pack

# The job reads what the operator keeps in a home, writes nothing there,
# has a home of its own and a name.
useradd --system --user-group --create-home --home-dir /home/bbs bbs
# A home that its owner lets others read (Debian 13 makes new ones 0700).
chmod 755 /home/bbs
printf 'server=example\n' > /home/bbs/fetch.conf
chmod 644 /home/bbs/fetch.conf
settings "MAILDAY1=$today" 'MAIL_JOB=cat /home/bbs/fetch.conf > read; echo "$HOME $(id -un)" > who'
start_units daytrigger-mail.service || fail "the job reading a home failed: $(journalctl -u daytrigger-mail -o cat | tail -n 3)"
[ "$(cat "$mail_state/read" 2> /dev/null)" = server=example ] || fail "the job read $(cat "$mail_state/read" 2> /dev/null)"
who="$(cat "$mail_state/who" 2> /dev/null)"
[ "$who" = "/var/lib/daytrigger-mail daytrigger-mail" ] || fail "the job's HOME and name: $who"
settings "MAILDAY1=$today" "MAIL_JOB=touch /home/bbs/written"
start_units daytrigger-mail.service 2> /dev/null && fail "the job wrote into a home"
[ ! -e /home/bbs/written ] || fail "/home/bbs/written is there"
pass "the job read /home/bbs/fetch.conf, could not write there, and is \"$who\" (HOME, name)"

# What ordinary jobs do gets through the confinement: each step appends
# its name once it worked. A system call that the filter refuses fails
# with EPERM; a refused chroot is the job's to handle.
ip link set lo up
ip address add 192.0.2.1/32 dev lo
timeout 60 nc -l 192.0.2.1 2525 > /tmp/peer-received &
peer=$!
listening() { ss -Htln 'sport = 2525' | grep -q .; }
wait_until 10 "the peer host listening on 192.0.2.1:2525" listening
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
start_units daytrigger-mail.service || fail "the jobs' service failed"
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
start_units daytrigger-mail.service || fail "the job as bbs failed: $(journalctl -u daytrigger-mail -o cat | tail -n 3)"
owner="$(stat -c '%U %a' /var/spool/bbs/fetched 2> /dev/null)"
[ "$(cat /var/spool/bbs/fetched 2> /dev/null)" = "bbs /home/bbs secret" ] && [ "$owner" = "bbs 644" ] ||
  fail "the job as bbs wrote $(cat /var/spool/bbs/fetched 2> /dev/null), owned and mode: $owner"
pass "the job ran as bbs (HOME /home/bbs), read its own 0600 file in its home and wrote the spool: a file of bbs, mode 644"

# With the setuid drop-in, the local MTA's sendmail takes a message.
cp /root/daytrigger-setuid-job.conf /etc/systemd/system/daytrigger-mail.service.d/
systemctl daemon-reload
settings "MAILDAY1=$today" \
  "MAIL_JOB=printf 'Subject: daytrigger-setuid\\n\\nfrom the mail job\\n' | /usr/sbin/sendmail -odi bbs"
start_units daytrigger-mail.service || fail "the sendmail job failed: $(journalctl -u daytrigger-mail -o cat | tail -n 3)"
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

echo "$failures failed"
exit "$failures"
