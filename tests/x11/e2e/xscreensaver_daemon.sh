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

source "$here/../../../scripts/test-user.sh"
source "$here/../../../scripts/xscreensaver-settings.sh"
test_user_setup
[ "$(id -u)" != 0 ] || xhost "+SI:localuser:$test_user" >/dev/null

# Everything the daemon and the saver touch lives in one directory the test user can use.
daemon_dir=$work/daemon
mkdir -p "$daemon_dir/home"
chmod 755 "$work" "$daemon_dir"
cp "$ZAFIMU" "$daemon_dir/zafimu"
cp "$here/exit_status_recorder.py" "$daemon_dir/record"
chmod 755 "$daemon_dir/zafimu" "$daemon_dir/record"
touch "$daemon_dir/status" "$daemon_dir/stderr"
chmod 666 "$daemon_dir/status" "$daemon_dir/stderr"
xscreensaver_settings "$daemon_dir/home" "$daemon_dir/record $daemon_dir/status $daemon_dir/stderr $daemon_dir/zafimu -root"
[ "$(id -u)" != 0 ] || chown -R "$test_user" "$daemon_dir/home"

"${as_user[@]}" env HOME="$daemon_dir/home" DISPLAY="$DISPLAY" \
    xscreensaver --no-splash --verbose >"$work/daemon.log" 2>&1 &
daemon=$!
started_pids+=("$daemon")
for i in $(seq 50); do
    xscreensaver-command -time >/dev/null 2>&1 && break
    still_running "$daemon" || fail "the daemon ended: $(cat "$work/daemon.log")"
    sleep 0.2
done
xscreensaver-command -time >/dev/null 2>&1 || fail "the daemon does not answer"

# saver_pid: the zafimu the daemon started, if any.
saver_pid() { pgrep -u "$test_user" -f "^$daemon_dir/zafimu " || true; }

xscreensaver-command -activate >/dev/null
for i in $(seq 50); do
    saver=$(saver_pid)
    [ -n "$saver" ] && break
    sleep 0.2
done
[ -n "$saver" ] || fail "activation did not start zafimu: $(cat "$work/daemon.log")"
grep -qx 'XSCREENSAVER_WINDOW=0x[0-9a-f]*' <(tr '\0' '\n' < "/proc/$saver/environ") ||
    fail "zafimu was started without \$XSCREENSAVER_WINDOW"
tr '\0' ' ' < "/proc/$saver/cmdline" | grep -q -- '-root' || fail "zafimu was started without -root"
pass "activation started zafimu (pid $saver) with -root and \$XSCREENSAVER_WINDOW"

sleep 1
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
first=$(find_shown_frame "$root" 192 144 --bpp 32) || fail "the screen shows no frame of the animation"
sleep 0.5
second=$(find_shown_frame "$root" 192 144 --bpp 32) || fail "the screen shows no frame later on"
[ "$second" -gt "$first" ] || fail "the animation did not advance ($first, then $second)"
pass "the screen showed frames $first and then $second"

xscreensaver-command -deactivate >/dev/null
for i in $(seq 50); do
    [ -z "$(saver_pid)" ] && [ -s "$daemon_dir/status" ] && break
    sleep 0.2
done
[ -z "$(saver_pid)" ] || fail "zafimu still runs after deactivation"
[ "$(cat "$daemon_dir/status")" = 0 ] || fail "zafimu ended with status $(cat "$daemon_dir/status")"
[ ! -s "$daemon_dir/stderr" ] || fail "zafimu wrote to stderr: $(cat "$daemon_dir/stderr")"
pass "deactivation ended zafimu with status 0 and nothing on stderr"

xscreensaver-command -exit >/dev/null 2>&1 || true
wait_for_exit "$daemon" 10
