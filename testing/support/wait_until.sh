# The shell tests' one way of waiting for observable state, as WaitUntil
# is the C++ tests': the condition is tried again and again until it holds
# or the time is up, and a wait that gives up says what it waited for.
# Sourced, with a function `fail` of the test's own (which reports and
# counts a failure) or without one (then the message goes to standard
# error).
#
#   wait_until SECONDS WHAT COMMAND [ARGUMENT...]
#
# Runs COMMAND until it succeeds, at most SECONDS (a whole number); true
# when it did, false after saying "WHAT did not happen within SECONDS s".
wait_until() {
  wait_limit="$1" wait_what="$2"
  shift 2
  wait_tries=$((wait_limit * 20))
  until "$@"; do
    wait_tries=$((wait_tries - 1))
    if [ "$wait_tries" -lt 0 ]; then
      if command -v fail > /dev/null 2>&1; then
        fail "$wait_what did not happen within $wait_limit s"
      else
        echo "$wait_what did not happen within $wait_limit s" >&2
      fi
      return 1
    fi
    sleep 0.05
  done
}
