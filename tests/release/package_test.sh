#!/usr/bin/env bash
# The Debian package on this machine: apt installs it; xscreensaver-settings shows zafimu with the
# label, description and options of the installed settings description, the picture field among
# them; Debian's XScreenSaver daemon runs the installed hack with a picture of one's own, and it
# shows the frames the installed renderer makes of that picture; apt purges it and nothing of it
# is left. Needs root (apt); the daemon and the settings program run as an unprivileged
# test user on an Xvfb display of the test's own, with a temporary home.
# Usage: package_test.sh DEB
set -euo pipefail
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
started_pids=()
installed_by_us=
source "$here/../harness/x-servers.sh"
source "$here/../harness/test-user.sh"
source "$here/../harness/xscreensaver-settings.sh"
own_environment "$work/own"
purge() { apt-get purge -y -q -o DPkg::Lock::Timeout=300 zafimu >"$work/purge.log" 2>&1; }
cleanup() {
    local pid
    for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    xvfb_stop
    if [ -n "$installed_by_us" ] && dpkg-query -W -f='${Status}' zafimu 2>/dev/null | grep -q installed; then
        purge || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
[ "$(id -u)" = 0 ] || fail "installing a package needs root"

# Install.
installed_by_us=1
apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "apt-get install $deb failed"; }
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-query -W -f='${Version}' zafimu)" = "$version" ] || fail "zafimu $version is not installed"
hack=/usr/libexec/xscreensaver/zafimu
xml=/usr/share/xscreensaver/config/zafimu.xml
for file in $hack $xml /usr/bin/zafimu-render /usr/share/man/man6/zafimu.6.gz \
    /usr/share/man/man1/zafimu-render.1.gz /usr/share/doc/zafimu/copyright; do
    [ -f "$file" ] || fail "$file is not installed"
done
[ "$($hack -version)" = "zafimu $version" ] || fail "$hack -version says '$($hack -version)'"
[ "$(zafimu-render --version)" = "zafimu-render $version" ] ||
    fail "zafimu-render --version says '$(zafimu-render --version)'"
pass "apt installed zafimu $version: the hack, its settings description, the renderer, manual pages"

# A picture of one's own for the settings program and the daemon: an image that is not of the
# picture's own kind (an enlarged frame), so the installed programs convert it.
picture=$work/picture.png
zafimu-render --frames 600 --scale 2 --png "$picture" || fail "zafimu-render could not write $picture"
chmod 644 "$picture"

# A display of our own that the test user may use.
xvfb_start "$work" 1024x768x24 || fail "Xvfb did not start"
test_user_setup
xhost "+SI:localuser:$test_user" >/dev/null
as_test_user() {
    "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$DISPLAY" LANG=C.UTF-8 \
        XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/home/.runtime" "$@"
}
# settings_file PROGRAM_LINE: ~/.xscreensaver that runs only this program. Both the settings
# program and the daemon know a hack only from this list (or the system-wide one).
settings_file() {
    xscreensaver_settings "$work/home" "$1"
    cp "$here/test_settings_dialog.py" "$work/test_settings_dialog.py"
    chmod 644 "$work/test_settings_dialog.py"
    mkdir -p "$work/home/.runtime"
    chmod 700 "$work/home/.runtime"
    chown -R "$test_user" "$work/home"
}

# The settings program, read through its accessibility tree on a session bus of its own.
line="zafimu -root -delay 30000 -fps -picture $picture"
settings_file "$line"
as_test_user dbus-run-session -- bash -c '
    xscreensaver-settings >"$1/home/settings.log" 2>&1 &
    settings=$!
    status=0
    ZAFIMU_XML=$2 PROGRAMS_LINE=$3 PYTHONDONTWRITEBYTECODE=1 timeout 120 \
        python3 -m pytest -p no:cacheprovider -q -s "$1/test_settings_dialog.py" \
        >"$1/home/probe.out" || status=$?
    kill $settings; wait $settings 2>/dev/null
    exit $status' probe "$work" "$xml" "$line" >"$work/probe.log" 2>&1 ||
    { cat "$work/home/probe.out" "$work/probe.log" "$work/home/settings.log" >&2
      fail "xscreensaver-settings did not show zafimu as described"; }
cat "$work/home/probe.out"

# The daemon runs the installed hack: "zafimu" alone, found in the daemon's hack directory.
settings_file "zafimu -root -picture $picture"
as_test_user xscreensaver --no-splash --verbose >"$work/daemon.log" 2>&1 &
daemon=$!
started_pids+=("$daemon")
daemon_answers() {
    as_test_user xscreensaver-command -time >/dev/null 2>&1 && return 0
    kill -0 "$daemon" 2>/dev/null || fail "the daemon ended: $(cat "$work/daemon.log")"
    return 1
}
wait_until 10 daemon_answers || true
as_test_user xscreensaver-command -activate >/dev/null || fail "the daemon does not answer"
# The daemon starts hacks through a shell, so the process is zafimu once that has exec'd.
installed_saver() {
    local pid
    saver=
    for pid in $(pgrep -u "$test_user" -x zafimu || true); do
        [ "$(readlink "/proc/$pid/exe" || true)" = "$hack" ] && saver=$pid
    done
    [ -n "$saver" ]
}
wait_until 10 installed_saver || true
[ -n "$saver" ] || fail "activation did not start $hack: $(cat "$work/daemon.log")"
grep -qx 'XSCREENSAVER_WINDOW=0x[0-9a-fA-F]*' <(tr '\0' '\n' <"/proc/$saver/environ") ||
    fail "zafimu was started without \$XSCREENSAVER_WINDOW"
pass "the daemon started $hack (pid $saver) in its window with -picture"

# shown_frame: the number of the frame of the picture's animation in the middle of the screen (32
# bits per pixel on screen, compared as 24-bit pixels, which carry the same colours).
shown_frame() {
    wait_until 1 grab_and_find_frame || return 1
    echo "$found_frame"
}
grab_and_find_frame() {
    local number
    import -window root -crop 640x480+192+144 -depth 8 "bgr:$work/shown.raw" 2>/dev/null ||
        return 1
    number=$(zafimu-render --picture "$picture" --bpp 24 --find-frame "$work/shown.raw" \
        --max-frames 3000) || return 1
    found_frame=${number##* }
}
sleep 1
first=$(shown_frame) || fail "the screen shows no frame of the picture's animation"
sleep 0.5
second=$(shown_frame) || fail "the screen shows no frame later on"
[ "$second" -gt "$first" ] || fail "the animation did not advance ($first, then $second)"
pass "the screen showed frames $first and then $second"
as_test_user xscreensaver-command -deactivate >/dev/null
wait_until 10 process_ended "$saver" || fail "zafimu still runs after deactivation"
pass "deactivation ended zafimu"
as_test_user xscreensaver-command -exit >/dev/null 2>&1 || true
wait_until 10 process_ended "$daemon" || true

# Purge: nothing of the package is left.
files=$(dpkg-query -L zafimu)
purge || { cat "$work/purge.log" >&2; fail "apt-get purge zafimu failed"; }
installed_by_us=
status=$(dpkg-query -W -f='${db:Status-Status}' zafimu 2>/dev/null || echo not-known)
[ "$status" = not-installed ] || [ "$status" = not-known ] || fail "after purge zafimu is $status"
left=()
while IFS= read -r path; do
    case $path in
        /. | /usr | /usr/bin | /usr/libexec | /usr/share | /usr/share/doc | /usr/share/man | \
            /usr/share/man/man1 | /usr/share/man/man6) ;; # shared with other packages
        /usr/libexec/xscreensaver | /usr/share/xscreensaver | /usr/share/xscreensaver/config)
            dpkg-query -S "$path" >/dev/null 2>&1 || [ ! -e "$path" ] || left+=("$path") ;;
        *) [ ! -e "$path" ] || left+=("$path") ;;
    esac
done <<<"$files"
[ ${#left[@]} = 0 ] || fail "left after purge: ${left[*]}"
pass "apt purged zafimu: none of its $(wc -l <<<"$files") paths is left"
