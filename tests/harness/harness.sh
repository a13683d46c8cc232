# Shared by every shell test and harness script: a private home for the programs a test starts,
# and the one way to wait for something. Source it.
#   own_environment DIR            HOME and the XDG folders (cache, config, data, runtime) inside
#                                  DIR, exported, so that Wine, Mesa, X clients and the
#                                  XScreenSaver programs never write into the invoking user's home
#   wait_until SECONDS COMMAND...  runs COMMAND every 0.1 s until it succeeds; status 1 if it
#                                  never does within SECONDS
#   wait_for_exit PID SECONDS      waits for a child to end and sets exit_status; fails the test
#                                  when it still runs after SECONDS
#   fail MESSAGE / pass MESSAGE    report a check; fail ends the test with status 1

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

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
pass() { echo "ok: $*"; }
