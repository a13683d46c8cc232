#!/usr/bin/env bash
# The machine guard on a small repository and home of its own: a quiet run passes, also from a
# copy without git with its log inside the copy and beside a desktop that saves files; a changed or
# removed repository file, a new folder in the home and a device node that is no longer one each
# fail it. As root the device and process cases run in private mount and PID namespaces, where the
# test decides which process the guard looks at last.
set -euo pipefail
guard=$(cd "$(dirname "$0")" && pwd)/machine-guard.sh
source "$(dirname "$0")/harness.sh"
work=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$work"' EXIT
ok_line="ok: /dev/null, /dev/zero and /dev/full are character devices, the repository's files are as they were and no entry appeared in the home"

# expect DESCRIPTION STATUS LINE COMMAND...: the command (a guard check) ends with STATUS and
# prints LINE among its output.
expect() {
    local description=$1 wanted=$2 line=$3 status=0 output
    shift 3
    output=$("$@" 2>&1) || status=$?
    if [ "$status" = "$wanted" ] && grep -qxF -- "$line" <<<"$output"; then
        pass "$description"
    else
        check_failed "$description: expected status $wanted and the line '$line'; saw status" \
            "$status and:"
        sed 's/^/  /' <<<"$output" >&2
    fi
}

# new_case NAME: a fresh state folder, repository (git) and home; sets state, repo and home.
new_case() {
    local dir=$work/$1
    state=$dir/state repo=$dir/repo home=$dir/home
    mkdir -p "$state" "$repo/src" "$home/.cache/browser" "$home/.config"
    echo 'int main() {}' >"$repo/src/main.cpp"
    echo notes >"$repo/README"
    echo 'settings' >"$home/.config/desktop.conf"
    git -C "$repo" init -q
    git -C "$repo" add .
    git -C "$repo" -c user.name=t -c user.email=t@t commit -q -m one
    export ZAFIMU_GUARD_REPOSITORY=$repo ZAFIMU_GUARD_HOME=$home
}
start() { bash "$guard" start "$state" >/dev/null; }
check() { bash "$guard" check "$state"; }
# ctime has a coarse clock; changes after this are seen as later than the start.
settle() { sleep 0.05; }

new_case quiet
start
settle
echo 'build output' >"$repo/untracked.log"
echo 'cache' >"$home/.cache/browser/entry-1"
echo 'more settings' >>"$home/.config/desktop.conf"
expect "a run that touched nothing passes beside a desktop that saves files" 0 "$ok_line" check

new_case tracked
start
echo 'int main() { return 1; }' >"$repo/src/main.cpp"
rm "$repo/README"
expect "a changed tracked file fails" 1 "src/main.cpp" check
expect "a removed tracked file fails" 1 "README" check

new_case home
start
mkdir -p "$home/.cache/mesa_shader_cache/index" "$home/.wine"
expect "a new folder in ~/.cache fails" 1 "  new: $home/.cache/mesa_shader_cache" check
expect "a new folder in the home fails" 1 "  new: $home/.wine" check

# A copy without git (a source tarball) whose run's output is tee'd into a file inside it.
new_case archive
copy=$work/archive/copy
mkdir -p "$copy"
git -C "$repo" archive HEAD | tar -x -C "$copy"
export ZAFIMU_GUARD_REPOSITORY=$copy
exec 3>>"$copy/test.log" # as `run-tests.sh | tee test.log` holds it, from before the run
bash "$guard" start "$state" >&3
settle
echo "the tests' output" >&3
expect "a run from a copy without git, its log inside it, passes" 0 "$ok_line" check
exec 3>&-
(echo 'changed' && exec sleep 30) >>"$copy/README" &
late_writer=$!
settle
expect "a file a process of the run changed and holds open fails in a copy without git" 1 \
    "README" check
kill "$late_writer"
wait "$late_writer" 2>/dev/null || true

expect "check without start is refused" 2 "machine guard: no 'start' in $work/none" \
    bash "$guard" check "$work/none"

if [ "$(id -u)" = 0 ]; then
    # A device node replaced by a regular file, seen only inside a private mount namespace.
    new_case device
    start
    echo 'not a device' >"$work/device/plain"
    expect "/dev/null turned into a regular file fails" 1 "FAIL: a device node changed:" \
        unshare --mount bash -c 'mount --bind "$1" /dev/null && bash "$2" check "$3"' \
        guard-device "$work/device/plain" "$guard" "$state"

    # The process the guard looks at last is an old one whose last open descriptor is written but
    # is no file (/dev/null): the guard must go on past it. The guard reads /proc in the order of
    # names, so in a private PID namespace that process is PID 9999 and every later one (the
    # guard's own, from 10000 on) sorts before it; the shell at PID 1 holds the log open. Its
    # descriptors are read in the order of names too, so the one that comes last is 999.
    new_case last_process
    copy=$work/last_process/copy
    mkdir -p "$copy"
    git -C "$repo" archive HEAD | tar -x -C "$copy"
    expect "an old process whose last descriptor is no file does not end the check" 0 \
        "left out, the run's own log: test.log" \
        unshare --pid --fork --mount-proc bash -c '
            exec 3>>"$1/test.log"
            echo 9998 >/proc/sys/kernel/ns_last_pid
            sleep 30 >/dev/null 2>&1 3>&- 999>/dev/null &
            [ $! = 9999 ] || { echo "the old process is PID $!, not 9999"; exit 3; }
            ZAFIMU_GUARD_REPOSITORY=$1 bash "$2" start "$3" >/dev/null
            sleep 0.05
            echo output >&3
            ZAFIMU_GUARD_REPOSITORY=$1 bash "$2" check "$3"
            status=$?
            kill %1
            exit $status' guard-last-process "$copy" "$guard" "$state"
else
    echo "skipped: the device and last-process cases need root (private namespaces)"
fi

finish_checks "machine guard"
