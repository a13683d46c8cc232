#!/usr/bin/env bash
# Checks that a test run left the machine as it found it: /dev/null, /dev/zero and /dev/full are
# still the same character devices, the repository's own files are unchanged, and nothing outside
# temporary folders was created, changed or removed.
# Usage: scripts/machine-guard.sh start STATE_DIR   before the tests (STATE_DIR: an empty folder)
#        scripts/machine-guard.sh check STATE_DIR   after them; lists what changed, status 1 if any
# Left out of the search, because they hold nothing but passing state: the kernel's and the
# runtime's file systems (/proc, /sys, /dev, /run), the temporary folders (/tmp, /var/tmp,
# $TMPDIR) and the X server's scratch folder for compiled keymaps (/var/lib/xkb), where any X
# server run as root creates and deletes a file at start. The repository is compared file by file
# instead; its git-ignored build folders are the builds' output. ZAFIMU_GUARD_IGNORE (folders
# separated by ":") leaves out more, for a machine that others use at the same time;
# ZAFIMU_GUARD_ROOT searches one folder instead of the whole machine (the guard's own test).
# Left out too: the log that the caller sends the run's output to, known by the mark that "start"
# prints or by a process older than the tests holding it open for writing, and the other files
# such processes hold open (another user's, on a shared machine).
# A package test installs and purges our own package: it lists the package's paths in
# STATE_DIR/package-paths (run-tests.sh passes that file as ZAFIMU_GUARD_PACKAGE_PATHS). Then those
# paths, their folders and the records of the package system (dpkg's and apt's state, caches and
# logs, and the manual page index its trigger renews) may have changed, and nothing else.
set -euo pipefail
mode=$1 state=$2
repository=$(cd "$(dirname "$0")/.." && pwd)

devices() {
  local device
  for device in /dev/null /dev/zero /dev/full; do
    stat -c '%n %F %t:%T' "$device" 2>&1 || true
  done
}

# The repository's files, tracked and untracked but not ignored, with their contents' hashes.
repository_files() {
  git -C "$repository" ls-files -z --cached --others --exclude-standard |
    (cd "$repository" && xargs -0 -r sha256sum 2>&1) | sort -k 2
}

# When a process started, in clock ticks after boot (field 22 of its stat, after the name).
start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  set -- ${stat##*") "}
  echo "${20}"
}

# Regular files held open for writing by processes that started no later than the guard's "start"
# (the argument, in clock ticks): where whoever started the run, or shares the machine, writes.
older_processes_output() {
  local before=$1 process pid started fd flags target
  for process in /proc/[0-9]*; do
    pid=${process#/proc/}
    [ "$pid" != $$ ] || continue
    started=$(start_time "$pid") || continue
    [ "$started" -le "$before" ] || continue
    for fd in "$process"/fd/*; do
      flags=$(awk '/^flags:/ { print $2 }' "$process/fdinfo/${fd##*/}" 2>/dev/null) || continue
      [ -n "$flags" ] && [ $((8#$flags & 3)) != 0 ] || continue
      target=$(readlink "$fd" 2>/dev/null) || continue
      if [ -f "$target" ]; then echo "$target"; fi
    done
  done
}

expected_devices='/dev/null character special file 1:3
/dev/zero character special file 1:5
/dev/full character special file 1:7'

case $mode in
start)
  if [ "$(devices)" != "$expected_devices" ]; then
    echo "machine guard: the machine is already damaged before the tests:" >&2
    devices >&2
    exit 1
  fi
  repository_files >"$state/repository"
  start_time $$ >"$state/start-time"
  # A mark in the run's own output, by which check knows a log of it whoever writes the log.
  echo "machine guard: watching the machine from here, run $(cat /proc/sys/kernel/random/uuid)" |
    tee "$state/mark"
  touch "$state/stamp"
  ;;
check)
  [ -f "$state/stamp" ] || { echo "machine guard: no 'start' in $state" >&2; exit 2; }
  problems=0
  if [ "$(devices)" != "$expected_devices" ]; then
    echo "FAIL: a device changed:"
    devices
    problems=1
  fi
  if ! repository_files | diff "$state/repository" - >"$state/repository.diff"; then
    echo "FAIL: files of the repository changed:"
    head -40 "$state/repository.diff"
    problems=1
  fi
  left_out=(/proc /sys /dev /run /tmp /var/tmp /var/lib/xkb "$repository")
  [ -z "${TMPDIR:-}" ] || left_out+=("$TMPDIR")
  IFS=: read -r -a extra <<<"${ZAFIMU_GUARD_IGNORE:-}"
  left_out+=("${extra[@]}")
  prune=()
  for folder in "${left_out[@]}"; do
    [ -n "$folder" ] || continue
    [ ${#prune[@]} = 0 ] || prune+=(-o)
    prune+=(-path "$(realpath -m "$folder")")
  done
  # The time of the last change of contents or status (ctime) catches new, changed, renamed and
  # re-permissioned entries; a removed entry changes its folder.
  find "${ZAFIMU_GUARD_ROOT:-/}" -xdev \( "${prune[@]}" \) -prune -o -cnewer "$state/stamp" -print 2>/dev/null |
    sort >"$state/changed" || true
  # The run's own logs: the changed files that hold the mark, and those older processes write.
  {
    older_processes_output "$(cat "$state/start-time")"
    while IFS= read -r path; do
      if [ -f "$path" ] && grep -qF -f "$state/mark" "$path" 2>/dev/null; then echo "$path"; fi
    done <"$state/changed"
  } | sort -u >"$state/run-output"
  comm -12 "$state/changed" "$state/run-output" >"$state/changed.output"
  if [ -s "$state/changed.output" ]; then
    echo "left out, the run's own log or written by processes older than the tests:" \
      "$(paste -sd ' ' "$state/changed.output")"
    comm -23 "$state/changed" "$state/run-output" >"$state/changed.left"
    mv "$state/changed.left" "$state/changed"
  fi
  if [ -s "$state/package-paths" ]; then
    {
      printf '%s\n' /var/lib/dpkg /var/lib/apt /var/log/apt /var/log/dpkg.log /var/log/alternatives.log \
        /var/cache/apt /var/cache/debconf /var/cache/man /var/cache/ldconfig /etc/ld.so.cache /etc
      while IFS= read -r path; do
        while [ -n "$path" ] && [ "$path" != / ] && [ "$path" != /. ]; do
          echo "$path"
          path=$(dirname "$path")
        done
      done <"$state/package-paths"
    } | sort -u >"$state/package-allowed"
    # A changed path is the package's when it is listed or lies inside a listed record folder.
    awk 'NR == FNR { allowed[$0] = 1; next }
         { path = $0; keep = 1
           if (path in allowed) keep = 0
           for (p in allowed) if (index(path, p "/") == 1 && p ~ /^\/var\/(lib|log|cache)\//) keep = 0
           if (keep) print path }' "$state/package-allowed" "$state/changed" >"$state/changed.left"
    echo "the package test installed and purged zafimu: $(($(wc -l <"$state/changed") -
      $(wc -l <"$state/changed.left"))) changed path(s) are its own or the package system's"
    mv "$state/changed.left" "$state/changed"
  fi
  if [ -s "$state/changed" ]; then
    echo "FAIL: $(wc -l <"$state/changed") path(s) outside temporary folders were created or changed:"
    head -40 "$state/changed"
    problems=1
  fi
  [ "$problems" = 0 ] || exit 1
  echo "ok: /dev/null, /dev/zero and /dev/full are character devices, the repository is as it was" \
    "and nothing outside temporary folders changed"
  ;;
*)
  echo "usage: $0 start|check STATE_DIR" >&2
  exit 2
  ;;
esac
