#!/usr/bin/env bash
# Debian's XScreenSaver daemon runs zafimu: configured through its settings file to run only
# zafimu -root, it starts zafimu on activation with $XSCREENSAVER_WINDOW set, the screen then
# shows frames of the animation, and deactivation ends zafimu with status 0 and nothing on stderr.
# The daemon refuses to launch savers as root, so as root the test runs it as an unprivileged
# user (created if missing) who is allowed onto the display.
# Usage: xscreensaver_daemon.sh
source "$(dirname "$0")/x_test_lib.sh"
start_xvfb 1024x768x24
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../../harness/test-user.sh"
source "$here/../../harness/xscreensaver-settings.sh"
test_user_setup
[ "$(id -u)" != 0 ] || xhost "+SI:localuser:$test_user" >/dev/null

# Everything the daemon and the saver touch lives in one directory the test user can use.
daemon_dir=$work/daemon
mkdir -p "$daemon_dir/home" "$daemon_dir/xdg"
chmod 755 "$work" "$daemon_dir"
cp "$ZAFIMU" "$daemon_dir/zafimu"
cp "$here/exit_status_recorder.py" "$daemon_dir/record"
chmod 755 "$daemon_dir/zafimu" "$daemon_dir/record"
touch "$daemon_dir/status" "$daemon_dir/stderr"
chmod 666 "$daemon_dir/status" "$daemon_dir/stderr"
xscreensaver_settings "$daemon_dir/home" "$daemon_dir/record $daemon_dir/status $daemon_dir/stderr $daemon_dir/zafimu -root"
[ "$(id -u)" != 0 ] || chown -R "$test_user" "$daemon_dir/home" "$daemon_dir/xdg"

"${as_user[@]}" env HOME="$daemon_dir/home" DISPLAY="$DISPLAY" \
    XDG_CACHE_HOME="$daemon_dir/xdg" XDG_CONFIG_HOME="$daemon_dir/xdg" \
    XDG_DATA_HOME="$daemon_dir/xdg" XDG_RUNTIME_DIR="$daemon_dir/xdg" \
    xscreensaver --no-splash --verbose >"$work/daemon.log" 2>&1 &
daemon=$!
started_pids+=("$daemon")
daemon_answers() {
    xscreensaver-command -time >/dev/null 2>&1 && return 0
    still_running "$daemon" || fail "the daemon ended: $(cat "$work/daemon.log")"
    return 1
}
wait_until 10 daemon_answers || fail "the daemon does not answer"

# saver_pid: the zafimu the daemon started, if any.
saver_pid() { pgrep -u "$test_user" -f "^$daemon_dir/zafimu " || true; }

xscreensaver-command -activate >/dev/null
saver_started() { [ -n "$(saver_pid)" ]; }
wait_until 10 saver_started || true
saver=$(saver_pid)
[ -n "$saver" ] || fail "activation did not start zafimu: $(cat "$work/daemon.log")"
grep -qx 'XSCREENSAVER_WINDOW=0x[0-9a-f]*' <(tr '\0' '\n' < "/proc/$saver/environ") ||
    fail "zafimu was started without \$XSCREENSAVER_WINDOW"
tr '\0' ' ' < "/proc/$saver/cmdline" | grep -q -- '-root' || fail "zafimu was started without -root"
pass "activation started zafimu (pid $saver) with -root and \$XSCREENSAVER_WINDOW"

root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
first=$(find_shown_frame "$root" 192 144 --bpp 32) || fail "the screen shows no frame of the animation"
second=$(find_frame_after "$first" "$root" 192 144 --bpp 32) ||
    fail "the animation did not advance from frame $first"
pass "the screen showed frames $first and then $second"

xscreensaver-command -deactivate >/dev/null
saver_ended() { [ -z "$(saver_pid)" ] && [ -s "$daemon_dir/status" ]; }
wait_until 10 saver_ended || true
[ -z "$(saver_pid)" ] || fail "zafimu still runs after deactivation"
[ "$(cat "$daemon_dir/status")" = 0 ] || fail "zafimu ended with status $(cat "$daemon_dir/status")"
[ ! -s "$daemon_dir/stderr" ] || fail "zafimu wrote to stderr: $(cat "$daemon_dir/stderr")"
pass "deactivation ended zafimu with status 0 and nothing on stderr"

xscreensaver-command -exit >/dev/null 2>&1 || true
wait_for_exit "$daemon" 10
