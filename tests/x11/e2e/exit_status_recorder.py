#!/usr/bin/env python3
"""Runs a command as a child, passes SIGTERM and SIGINT on to it, and writes its exit status and
standard error to files: how the daemon test learns how the saver ended.

Usage: exit_status_recorder.py STATUS_FILE STDERR_FILE COMMAND [ARGUMENTS...]

A signal that arrives before the child exists is passed on as soon as it does; a child ended by a
signal is recorded as 128 + its number, as a shell would report it.
"""
import signal
import subprocess
import sys

status_file, stderr_file, *command = sys.argv[1:]
child = None
pending = []


def forward(number, _frame):
    if child is None:
        pending.append(number)
    else:
        child.send_signal(number)


signal.signal(signal.SIGTERM, forward)
signal.signal(signal.SIGINT, forward)
with open(stderr_file, "wb") as stderr:
    child = subprocess.Popen(command, stderr=stderr)
for number in pending:
    child.send_signal(number)
status = child.wait()  # retried by Python itself when a signal handler ran
with open(status_file, "w") as out:
    out.write(f"{status if status >= 0 else 128 - status}\n")
