#!/usr/bin/env bash
# Runs a command as a child, passes SIGTERM and SIGINT on to it, and writes its exit status and
# standard error to files: how the daemon test learns how the saver ended.
# Usage: exit_status_recorder.sh STATUS_FILE STDERR_FILE COMMAND [ARGUMENTS...]
status_file=$1 stderr_file=$2
shift 2
"$@" 2>"$stderr_file" &
child=$!
interrupted=
trap 'interrupted=1; kill -TERM "$child" 2>/dev/null' TERM
trap 'interrupted=1; kill -INT "$child" 2>/dev/null' INT
# A trapped signal makes wait return early with 128 + its number; then wait again, which gives
# the child's own status once it has ended.
while :; do
    interrupted=
    wait "$child"
    status=$?
    [ -n "$interrupted" ] || break
done
echo "$status" >"$status_file"
