#!/usr/bin/env bash
# Checks that a test run left alone what the tests must never touch: the device nodes /dev/null,
# /dev/zero and /dev/full, the repository's own files, and the invoking user's home.
# Usage: tests/harness/machine-guard.sh start STATE_DIR   before the tests (STATE_DIR: empty)
#        tests/harness/machine-guard.sh check STATE_DIR   after them; lists what changed, status 1
# The repository's files are the tracked ones (git ls-files); in a copy without git (a source
# tarball) every file that is there at the start, apart from the git-ignored build folders. A file
# that the run's own log goes to is left out: one holding the mark that "start" prints, or one that
# a process older than the run holds open for writing (`run-tests.sh | tee test.log`).
# The home is checked where programs make their folders on first use: its own entries and those
# directly inside ~/.cache, ~/.config, ~/.local, ~/.local/share and ~/.local/state. No entry may
# appear or go there; deeper changes, such as a desktop's programs saving files, are theirs.
# Every program the tests start has a home and XDG folders of its own in a temporary folder, so
# writes anywhere else would come from processes the guard cannot tell from the tests: it does not
# scan the rest of the machine.
# ZAFIMU_GUARD_REPOSITORY and ZAFIMU_GUARD_HOME name another repository or home (the guard's test).
set -euo pipefail
mode=${1:-} state=${2:-}
repository=${ZAFIMU_GUARD_REPOSITORY:-$(cd "$(dirname "$0")/../.." && pwd)}
home=${ZAFIMU_GUARD_HOME:-$HOME}

devices() {
  local device
  for device in /dev/null /dev/zero /dev/full; do
    stat -c '%n %F %t:%T' "$device" 2>&1 || true
  done
}

expected_devices='/dev/null character special file 1:3
/dev/zero character special file 1:5
/dev/full character special file 1:7'

# The repository's files, NUL-separated, relative to it.
repository_file_names() {
  if git -C "$repository" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$repository" ls-files -z
  else
    (cd "$repository" && find . \( -path ./.git -o -path './build*' -o -path ./out -o -path ./dist \) \
      -prune -o -type f -printf '%P\0')
  fi
}

# The entries of the home where programs make their folders on first use.
home_entries() {
  local folder
  [ -d "$home" ] || return 0
  for folder in "$home" "$home/.cache" "$home/.config" "$home/.local" "$home/.local/share" \
    "$home/.local/state"; do
    if [ -d "$folder" ]; then
      find "$folder" -mindepth 1 -maxdepth 1 -printf '%p\n' 2>/dev/null || true
    fi
  done | sort
}

# When a process started, in clock ticks after boot (field 22 of its stat, after the name).
start_time() {
  local stat
  read -r stat <"/proc/$1/stat" 2>/dev/null || return 1
  set -- ${stat##*") "}
  echo "${20}"
}

# The flags of an open descriptor, in octal, from its fdinfo file.
descriptor_flags() {
  local key value
  while read -r key value; do
    if [ "$key" = flags: ]; then
      echo "$value"
      return 0
    fi
  done <"$1"
}

# Regular files held open for writing by processes that started no later than the guard's "start"
# (the argument, in clock ticks): where whoever started the run writes its log.
older_processes_output() {
  local before=$1 process pid started fd flags target
  for process in /proc/[0-9]*; do
    pid=${process#/proc/}
    [ "$pid" != $$ ] || continue
    started=$(start_time "$pid" 2>/dev/null) || continue
    [ "$started" -le "$before" ] || continue
    for fd in "$process"/fd/*; do
      flags=$(descriptor_flags "$process/fdinfo/${fd##*/}" 2>/dev/null) || continue
      [ $((8#$flags & 3)) != 0 ] || continue
      target=$(readlink "$fd" 2>/dev/null) || continue
      if [ -f "$target" ]; then echo "$target"; fi
    done
  done
}

case $mode in
start)
  if [ "$(devices)" != "$expected_devices" ]; then
    echo "machine guard: the machine is already damaged before the tests:" >&2
    devices >&2
    exit 1
  fi
  repository_file_names >"$state/repository-names"
  (cd "$repository" && xargs -0 -r sha256sum <"$state/repository-names") >"$state/repository"
  home_entries >"$state/home"
  start_time $$ >"$state/start-time"
  # A mark in the run's own output, by which check knows a log of it whoever writes the log.
  echo "machine guard: watching from here, run $(cat /proc/sys/kernel/random/uuid)" |
    tee "$state/mark"
  ;;
check)
  [ -f "$state/start-time" ] || { echo "machine guard: no 'start' in $state" >&2; exit 2; }
  problems=0
  if [ "$(devices)" != "$expected_devices" ]; then
    echo "FAIL: a device node changed:"
    devices
    problems=1
  fi

  (cd "$repository" && sha256sum --quiet --check "$state/repository" 2>/dev/null) |
    sed -n 's/: FAILED.*$//p' >"$state/repository-changed" || true
  : >"$state/run-output"
  if [ -s "$state/repository-changed" ]; then
    older_processes_output "$(cat "$state/start-time")" | sort -u >"$state/run-output"
  fi
  : >"$state/repository-left"
  while IFS= read -r name; do
    path=$repository/$name
    if grep -qxF "$(realpath -m "$path")" "$state/run-output" ||
      { [ -f "$path" ] && grep -qF -f "$state/mark" "$path"; }; then
      echo "left out, the run's own log: $name"
    else
      echo "$name" >>"$state/repository-left"
    fi
  done <"$state/repository-changed"
  if [ -s "$state/repository-left" ]; then
    echo "FAIL: files of the repository changed or went:"
    head -40 "$state/repository-left"
    problems=1
  fi

  home_entries >"$state/home-now"
  if ! diff "$state/home" "$state/home-now" >"$state/home.diff"; then
    echo "FAIL: entries appeared in or went from the home $home:"
    sed -n 's/^> /  new: /p; s/^< /  gone: /p' "$state/home.diff" | head -40
    problems=1
  fi

  [ "$problems" = 0 ] || exit 1
  echo "ok: /dev/null, /dev/zero and /dev/full are character devices, the repository's files" \
    "are as they were and no entry appeared in the home"
  ;;
*)
  echo "usage: $0 start|check STATE_DIR" >&2
  exit 2
  ;;
esac
