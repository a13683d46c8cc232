#!/usr/bin/env bash
# zafimu-render's output paths from the command line, as root and as an unprivileged user:
# devices, FIFOs and links to them are written in place and stay what they were, "-" is standard
# output, regular files are replaced whole, and every failure is one line with status 2 that
# leaves the folder as it was. Device nodes are private ones in a scratch folder, made only when
# the test runs as root.
# Usage: RENDER=path/to/zafimu-render render_output_paths.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/render_test_lib.sh"

# The bytes frame 3 must have.
"$render" --frames 3 --raw "$work/expected.raw"
size=$(stat -c %s "$work/expected.raw")

# listing FOLDER: every entry with its type, inode, size and time, to see that nothing changed.
listing() { find "$1" -mindepth 1 -printf '%p %y %i %s %T@ %m\n' | sort; }

# run_render STDOUT_FILE ARGS...: runs the renderer as the current runner; sets status and err.
run_render() {
  local out=$1
  shift
  status=0
  "${runner[@]}" "$render" "$@" >"$out" 2>"$dir.err" || status=$?
  err=$(cat "$dir.err")
}

# expect_failure WHAT REASON ARGS...: status 2, one line of error naming REASON, folder unchanged.
expect_failure() {
  local what=$1 reason=$2
  shift 2
  local before
  before=$(listing "$dir")
  run_render "$dir.out" "$@"
  [ "$status" = 2 ] || check_failed "$who, $what: status $status"
  [ "$(wc -l <"$dir.err")" = 1 ] || check_failed "$who, $what: not one line of error: $err"
  grep -q "$reason" "$dir.err" || check_failed "$who, $what: the error does not say '$reason': $err"
  [ "$(listing "$dir")" = "$before" ] || check_failed "$who, $what: the folder changed: $(listing "$dir")"
}

# A folder of the runner's own, emptied between cases.
fresh_folder() {
  rm -rf "$dir"
  mkdir "$dir"
  chown "$owner" "$dir"
}

check_as() { # WHO: runs every case as root ("root") or as the unprivileged test user ("user")
  who=$1
  dir=$work/$who
  if [ "$who" = user ]; then runner=("${as_user[@]}"); owner=$test_user; else runner=(); owner=root; fi

  if [ "$(id -u)" = 0 ]; then
    fresh_folder
    mknod -m 666 "$dir/null" c 1 3
    run_render "$dir.out" --frames 3 --raw "$dir/null"
    [ "$status" = 0 ] || check_failed "$who, a device like /dev/null: status $status: $err"
    [ "$(stat -c '%F %t:%T' "$dir/null")" = "character special file 1:3" ] ||
      check_failed "$who, a device like /dev/null became a $(stat -c %F "$dir/null")"
    [ "$(ls -A "$dir")" = null ] || check_failed "$who, a device like /dev/null: left $(ls -A "$dir")"

    fresh_folder
    mknod -m 666 "$dir/full" c 1 7
    ln -s full "$dir/link-to-full"
    expect_failure "a device like /dev/full" "No space left on device" --raw "$dir/full"
    expect_failure "a link to a device like /dev/full" "No space left on device" \
      --raw "$dir/link-to-full"
    [ "$(stat -c '%F %t:%T' "$dir/full")" = "character special file 1:7" ] ||
      check_failed "$who, a device like /dev/full became a $(stat -c %F "$dir/full")"
  fi

  for target in fifo link-to-fifo; do
    fresh_folder
    "${runner[@]}" mkfifo "$dir/fifo"
    ln -s fifo "$dir/link-to-fifo"
    timeout 20 cat "$dir/fifo" >"$dir.fifo-read" &
    background=$!
    run_render "$dir.out" --frames 3 --raw "$dir/$target"
    wait "$background" || true
    background=
    [ "$status" = 0 ] || check_failed "$who, $target: status $status: $err"
    cmp -s "$dir.fifo-read" "$work/expected.raw" || check_failed "$who, $target: wrong bytes came out"
    [ "$(stat -c %F "$dir/fifo")" = fifo ] || check_failed "$who, $target: the FIFO is gone"
    [ -L "$dir/link-to-fifo" ] || check_failed "$who, $target: the link is gone"
  done

  # Like /dev/stdout, a link to the process's own standard output, here a file.
  fresh_folder
  ln -s /proc/self/fd/1 "$dir/stdout"
  run_render "$dir.out" --frames 3 --raw "$dir/stdout"
  [ "$status" = 0 ] || check_failed "$who, a link to /proc/self/fd/1: status $status: $err"
  cmp -s "$dir.out" "$work/expected.raw" || check_failed "$who, a link to /proc/self/fd/1: wrong bytes"
  [ "$(readlink "$dir/stdout")" = /proc/self/fd/1 ] || check_failed "$who, the link to stdout was replaced"

  run_render "$dir.out" --frames 3 --raw -
  [ "$status" = 0 ] && cmp -s "$dir.out" "$work/expected.raw" ||
    check_failed "$who, --raw -: status $status, $(stat -c %s "$dir.out") bytes"
  run_render "$dir.out" --frames 3 --png -
  [ "$status" = 0 ] && head -c 8 "$dir.out" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' ||
    check_failed "$who, --png -: status $status, no PNG on standard output"
  expect_failure "two outputs on standard output" "only one output" --raw - --png -
  expect_failure "--raw - beside --stream" "only one output" --raw - --stream raw

  fresh_folder
  "${runner[@]}" mkdir "$dir/folder"
  expect_failure "a folder" "Is a directory" --frames 3 --raw "$dir/folder"
  expect_failure "a missing folder" "No such file or directory" --raw "$dir/missing/frame.raw"

  # A regular file is replaced by a new one, never written in place, and keeps its mode.
  fresh_folder
  echo old >"$dir/frame.raw"
  chown "$owner" "$dir/frame.raw"
  chmod 640 "$dir/frame.raw"
  inode=$(stat -c %i "$dir/frame.raw")
  run_render "$dir.out" --frames 3 --raw "$dir/frame.raw"
  [ "$status" = 0 ] && cmp -s "$dir/frame.raw" "$work/expected.raw" ||
    check_failed "$who, an existing file: status $status, $(stat -c %s "$dir/frame.raw") bytes"
  [ "$(stat -c %i "$dir/frame.raw")" != "$inode" ] || check_failed "$who, the file was written in place"
  [ "$(stat -c %a "$dir/frame.raw")" = 640 ] || check_failed "$who, the file's mode became $(stat -c %a "$dir/frame.raw")"
  [ "$(ls -A "$dir")" = frame.raw ] || check_failed "$who, an existing file: left $(ls -A "$dir")"

  if [ "$who" = user ]; then
    # Permissions only bite for an unprivileged user; the line says which part of the path is why.
    fresh_folder
    for name in read-only.raw writable.raw; do
      echo old >"$dir/$name"
      chown "$owner" "$dir/$name"
    done
    chmod 444 "$dir/read-only.raw"
    mkdir "$dir/closed"
    chmod 700 "$dir/closed" # root's, so the user may not enter it
    expect_failure "a read-only file" "Permission denied: this user may not write the file" \
      --raw "$dir/read-only.raw"
    expect_failure "a file in a folder the user may not enter" \
      "Permission denied: this user may not enter the folder '$dir/closed'" \
      --raw "$dir/closed/new.raw"
    chmod 555 "$dir"
    expect_failure "a writable file in a read-only folder" \
      "Permission denied: this user may not add files to the folder '$dir', and a file is replaced by a new one made beside it" \
      --raw "$dir/writable.raw"
    expect_failure "a new file in a read-only folder" \
      "Permission denied: this user may not add files to the folder '$dir'$" --raw "$dir/new.raw"
    echo old | cmp -s - "$dir/read-only.raw" || check_failed "$who, the read-only file changed"
    echo old | cmp -s - "$dir/writable.raw" || check_failed "$who, the writable file changed"
    chmod 755 "$dir"
  fi
}

[ "$(id -u)" != 0 ] || check_as root
check_as user
[ "$size" = $((640 * 480 * 4)) ] || check_failed "frame 3 has $size bytes"

finish_checks "output path"
