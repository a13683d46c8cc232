#!/usr/bin/env bash
# Runs a command as a child, passes SIGTERM and SIGINT on to it, and writes its exit status and
# standard error to files: how the daemon test learns how the saver ended.
# Usage: exit_status_recorder.sh STATUS_FILE STDERR_FILE COMMAND [ARGUMENTS...]
status_file=$1 stderr_file=$2
shift 2
"$@" 2>"$stderr_file" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM
trap 'kill -INT "$child" 2>/dev/null' INT
# wait returns early when a trapped signal arrives; wait again until the child has really ended.
while :; do
    wait "$child"
    status=$?
    kill -0 "$child" 2>/dev/null || break
done
echo "$status" >"$status_file"
