# Shared by every shell test and harness script: a private home for the programs a test starts,
# the one way to wait for something, and the one way to report a check. Source it.
#   own_environment DIR            HOME and the XDG folders (cache, config, data, runtime) inside
#                                  DIR, exported, so that Wine, Mesa, X clients and the
#                                  XScreenSaver programs never write into the invoking user's home
#   wait_until SECONDS COMMAND...  runs COMMAND every 0.1 s until it succeeds; status 1 if it
#                                  never does within SECONDS
#   wait_for_exit PID SECONDS      waits for a child to end and sets exit_status; fails the test
#                                  when it still runs after SECONDS
#   cpu_ticks PID                  the clock ticks (user and system) the process has used
# Reporting, in one of two ways a test chooses for each check:
#   fail MESSAGE                   the check failed and nothing after it can be trusted: the test
#                                  ends now with status 1
#   check_failed MESSAGE           the check failed, the others still tell something: the test
#                                  goes on, and finish_checks ends it with status 1
#   finish_checks NAME             the end of a test that uses check_failed: status 1 after any
#                                  failed check, else a line that all NAME checks passed
#   pass MESSAGE                   a line for a check that passed
# Every MESSAGE says what was expected and what was seen.

own_environment() {
    local dir=$1
    mkdir -p "$dir/home" "$dir/xdg/cache" "$dir/xdg/config" "$dir/xdg/data" "$dir/xdg/runtime"
    chmod 700 "$dir/xdg/runtime"
    export HOME=$dir/home
    export XDG_CACHE_HOME=$dir/xdg/cache XDG_CONFIG_HOME=$dir/xdg/config
    export XDG_DATA_HOME=$dir/xdg/data XDG_RUNTIME_DIR=$dir/xdg/runtime
}

wait_until() {
    local seconds=$1 tries
    shift
    for ((tries = seconds * 10; tries > 0; tries--)); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

process_ended() { ! kill -0 "$1" 2>/dev/null; }

wait_for_exit() {
    local pid=$1 seconds=$2
    wait_until "$seconds" process_ended "$pid" || fail "process $pid still running after $seconds s"
    exit_status=0
    wait "$pid" 2>/dev/null || exit_status=$?
}

cpu_ticks() {
    local stat
    read -r stat <"/proc/$1/stat"
    # The fields after the name, which is in parentheses and may hold spaces: utime and stime are
    # the 12th and 13th.
    set -- ${stat##*) }
    echo $((${12} + ${13}))
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

failed_checks=0
check_failed() {
    echo "FAIL: $*" >&2
    failed_checks=$((failed_checks + 1))
}

finish_checks() {
    if [ "$failed_checks" -ne 0 ]; then
        echo "$failed_checks check(s) failed" >&2
        exit 1
    fi
    echo "all $1 checks passed"
}

pass() { echo "ok: $*"; }
