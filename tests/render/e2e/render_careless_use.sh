#!/usr/bin/env bash
# zafimu-render in careless and hostile hands, one case per mistake: outputs are checked before
# any frame is drawn, the same file twice and two outputs on standard output are refused,
# --find-frame reads no more than a frame, a stop signal leaves no temporary file and the old file
# as it was, long names and replaced files' owners are kept, every error is one printable line
# with its reason, a shortened option name is refused rather than taken for another, binary data
# never reaches a terminal, and the progress bar tells the time left.
# Usage: RENDER=path/to/zafimu-render render_careless_use.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/render_test_lib.sh"
cd "$work" || exit 1 # no file of the caller's (such as one named "-") is in reach
endless=9223372036854775807 # more frames than any run can draw

# A folder for one case, owned by the test user.
fresh() {
  dir=$work/case
  rm -rf "$dir"
  mkdir "$dir"
  chown "$test_user" "$dir"
}
# What is in the case's folder: names, types, inodes, sizes, modes and owners.
listing() { find "$dir" -mindepth 1 -printf '%P %y %i %s %m %u\n' | sort; }

# run [--as-user] [--limit SECONDS] ARGS...: runs the renderer with memory capped at 512 MB;
# sets status and err (standard error).
run() {
  local prefix=() limit=20
  [ "$1" != --as-user ] || { prefix=("${as_user[@]}"); shift; }
  [ "$1" != --limit ] || { limit=$2; shift 2; }
  status=0
  timeout -s KILL "$limit" prlimit --as=536870912 "${prefix[@]}" "$render" "$@" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
  err=$(cat "$work/err")
}

# refused WHAT REASON: the last run ended with status 2 and one error line saying REASON, and the
# case's folder is as it was before.
refused() {
  local what=$1 reason=$2
  [ "$status" = 2 ] || check_failed "$what: status $status, wanted 2 ($err)"
  [ "$(wc -l <"$work/err")" = 1 ] || check_failed "$what: not one line of error: $err"
  grep -qF -- "$reason" "$work/err" || check_failed "$what: the error does not say '$reason': $err"
  [ "$(listing)" = "$before" ] || check_failed "$what: the folder changed: $(listing)"
}

# An output that cannot be written stops the run before its first frame: an endless render
# would otherwise never get to say so.
fresh
mkdir "$dir/read-only"
chown "$test_user" "$dir/read-only"
chmod 555 "$dir/read-only"
before=$(listing)
if [ "$(id -u)" = 0 ]; then
  run --as-user --limit 10 --frames "$endless" --png "$dir/read-only/x.png"
  refused "an unwritable folder, as a user" "cannot write '$dir/read-only/x.png': Permission denied"
fi
run --limit 10 --frames "$endless" --raw "$dir/ok.raw" --png "$dir/no-folder/x.png"
refused "--raw beside a --png in a missing folder" "No such file or directory"

# In a folder with the sticky bit (as /tmp), only the file's owner, the folder's owner or root may
# replace a file: another user's is refused before any work, even when it is writable, and the
# other output is not put in place either. Each case: who runs, who owns the file and the folder,
# whether it may be replaced.
if [ "$(id -u)" = 0 ]; then
  while read -r runner file_owner folder_owner allowed; do
    what="as $runner, a file of $file_owner's in a sticky folder of $folder_owner's"
    fresh
    mkdir "$dir/shared"
    chown "${folder_owner/user/$test_user}" "$dir/shared"
    chmod 1777 "$dir/shared"
    echo old >"$dir/shared/frame.raw"
    chown "${file_owner/user/$test_user}" "$dir/shared/frame.raw"
    chmod 666 "$dir/shared/frame.raw"
    before=$(listing)
    as=()
    [ "$runner" = root ] || as=(--as-user)
    if [ "$allowed" = no ]; then
      run "${as[@]}" --limit 10 --frames "$endless" --png "$dir/shared/new.png" \
        --raw "$dir/shared/frame.raw"
      refused "$what" "cannot write '$dir/shared/frame.raw': Operation not permitted: the file belongs to another user, and in the folder '$dir/shared', which has the sticky bit, only its owner may replace it"
    else
      run "${as[@]}" --frames 3 --png "$dir/shared/new.png" --raw "$dir/shared/frame.raw"
      [ "$status" = 0 ] || check_failed "$what: status $status: $err"
      [ "$(stat -c %s "$dir/shared/frame.raw")" = 1228800 ] || check_failed "$what: not replaced"
    fi
  done <<'CASES'
user root root no
user root user yes
user user root yes
root user user yes
CASES
fi

# The same file twice, however it is named, and two outputs on standard output.
fresh
echo old >"$dir/a"
ln -s a "$dir/link-to-a"
before=$(listing)
for pair in "--raw a --png a" "--gif a --png a" "--picture-png a --png a" \
  "--raw new --png new" "--raw new --png ./new" "--raw link-to-a --png a"; do
  set -- $pair
  run --frames 3 "$1" "$dir/$2" "$3" "$dir/$4"
  refused "$pair" "are the same file"
done
run --frames 3 --png - --raw /dev/stdout
refused "--png - --raw /dev/stdout" "only one output can go to standard output"
run --frames 3 --gif /dev/fd/1 --stream raw
refused "--gif /dev/fd/1 --stream raw" "only one output can go to standard output"
run --find-frame "$dir/a" --picture-png -
refused "--find-frame with --picture-png -" "only one output can go to standard output"
for output in --raw --png; do
  run --find-frame "$dir/a" "$output" "$dir/out"
  refused "--find-frame with $output" "--find-frame does not combine"
done

# --find-frame reads no more than a frame: a sparse 3 GB file is refused by its size, and an
# endless pipe or FIFO after a frame and a byte, all within a 512 MB memory limit.
fresh
truncate -s 3G "$dir/sparse.raw"
before=$(listing)
run --limit 5 --find-frame "$dir/sparse.raw"
refused "--find-frame on a 3 GB sparse file" "holds 3221225472 bytes, a frame"
status=0
timeout -s KILL 10 prlimit --as=536870912 "$render" --find-frame - < <(yes) >"$work/out" \
  2>"$work/err" || status=$?
err=$(cat "$work/err")
refused "--find-frame - on an endless pipe" "standard input holds more than 1228800 bytes"
mkfifo "$dir/endless"
yes >"$dir/endless" 2>/dev/null &
background=$!
before=$(listing)
run --limit 10 --find-frame "$dir/endless"
kill "$background" 2>/dev/null
wait "$background" 2>/dev/null
background=
refused "--find-frame on an endless FIFO" "holds more than 1228800 bytes"

# A stop signal during a render: the old files as they were, no temporary file, and the signal's
# own status; every signal whose default ends a process and that tells of no fault (a fault's
# core dump tells more; SIGPIPE is ignored). env resets each signal, since a shell starts its
# background jobs with some ignored; core dumps are off for the signals that dump.
outputs=(anim.gif frame.png frame.raw)
temporary_files() { find "$dir" -name 'anim.gif.*' -o -name 'frame.png.*' -o -name 'frame.raw.*' | wc -l; }
# Frames are going into it: the GIF writer has flushed its first buffer.
temporary_gif_written() { [ -n "$(find "$dir" -name 'anim.gif.*' -size +0)" ]; }
for signal in INT TERM HUP QUIT USR1 USR2 ALRM VTALRM PROF IO PWR STKFLT XCPU XFSZ RTMIN RTMAX; do
  fresh
  for output in "${outputs[@]}"; do echo old >"$dir/$output"; done
  before=$(listing)
  env --default-signal="$signal" prlimit --core=0 "$render" --frames "$endless" \
    --gif "$dir/anim.gif" --png "$dir/frame.png" --raw "$dir/frame.raw" >/dev/null 2>"$work/err" &
  background=$!
  wait_until 5 temporary_gif_written ||
    check_failed "SIG$signal: expected frames in a temporary GIF, saw none after 5 s"
  [ "$(temporary_files)" = 3 ] ||
    check_failed "SIG$signal: expected three temporary files, saw $(temporary_files)"
  kill -s "$signal" "$background"
  status=0
  { wait "$background"; } 2>/dev/null || status=$?
  background=
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || check_failed "SIG$signal: status $status"
  [ "$(listing)" = "$before" ] || check_failed "SIG$signal: the folder changed: $(listing)"
  [ ! -s "$work/err" ] || check_failed "SIG$signal: it printed $(cat "$work/err")"
done

# The file-size limit (ulimit -f) is a write error like a full disk: one line that names the
# limit, status 2, the old files as they were; also for standard output.
fresh
for output in "${outputs[@]}"; do echo old >"$dir/$output"; done
before=$(listing)
limited() {
  status=0
  prlimit --fsize=100000 "$render" --frames 3 "$@" >"$work/out" 2>"$work/err" || status=$?
  err=$(cat "$work/err")
}
limited --png "$dir/frame.png" --raw "$dir/frame.raw"
refused "a file-size limit" "cannot write '$dir/frame.raw': File too large: the limit on the size of a file (ulimit -f) is 100000 bytes"
limited --png "$dir/frame.png" --stream raw
refused "a file-size limit on standard output" "cannot write frames to standard output: File too large: the limit on the size of a file (ulimit -f) is 100000 bytes"

# A reader of the stream that goes away early is a write error too (SIGPIPE is ignored).
status=0
"$render" --frames "$endless" --png "$dir/frame.png" --stream raw 2>"$work/err" | head -c 1 >/dev/null
status=${PIPESTATUS[0]}
err=$(cat "$work/err")
refused "a stream whose reader went away" "cannot write frames to standard output: Broken pipe"

# Every name the file system takes, up to its limit.
fresh
longest=$(getconf NAME_MAX "$dir")
for length in $((longest - 6)) "$longest"; do
  name=$(head -c "$length" /dev/zero | tr '\0' n)
  run --frames 3 --raw "$dir/$name"
  [ "$status" = 0 ] || check_failed "a name of $length bytes: status $status: $err"
  [ "$(ls -A "$dir")" = "$name" ] || check_failed "a name of $length bytes: left $(ls -A "$dir")"
  rm -f "$dir/$name"
done

# Replacing another user's file as root keeps its owner and group (and mode).
if [ "$(id -u)" = 0 ]; then
  fresh
  echo old >"$dir/frame.raw"
  chown "$test_user:$test_user" "$dir/frame.raw"
  chmod 604 "$dir/frame.raw"
  run --frames 3 --raw "$dir/frame.raw"
  [ "$status" = 0 ] || check_failed "replacing a user's file: status $status: $err"
  [ "$(stat -c '%U:%G %a %s' "$dir/frame.raw")" = "$test_user:$test_user 604 1228800" ] ||
    check_failed "replacing a user's file as root made it $(stat -c '%U:%G %a %s' "$dir/frame.raw")"
fi

# A shortened option is a mistake, not the option it abbreviates: --picture-p, which getopt would
# take for --picture-png, leaves the user's picture as it was, and so does --pict, which begins
# --picture and --picture-png.
fresh
echo "the user's own picture" >"$dir/mine.png"
before=$(listing)
for shortened in "--picture-p $dir/mine.png" "--picture-p=$dir/mine.png"; do
  run $shortened
  refused "$shortened" "did you mean --picture-png?"
done
for shortened in "--pict $dir/mine.png" "--pict=$dir/mine.png"; do
  run $shortened
  refused "$shortened" "did you mean --picture or --picture-png?"
done
echo "the user's own picture" | cmp -s - "$dir/mine.png" || check_failed "--pict changed mine.png"

# Names with a newline or an escape sequence are shown spelled out, on one line.
fresh
before=$(listing)
run --frames 3 --raw "$dir/no"$'\n\e[31m'"folder/x.raw"
refused "a path with a newline and an escape" 'no\x0A\x1B[31mfolder/x.raw'
# And a raw 0x9B (the one-byte ESC [), C1 controls in UTF-8 and a bidirectional override, which
# would reverse the rest of the line; the folder that is missing is named in the same way.
run --frames 3 --raw "$dir/no"$'\x9b'"31m"$'\xc2\x9b'"32m"$'\xe2\x80\xae'"folder/x.raw"
refused "a path with C1 and bidirectional controls" \
  "the folder '$dir/no\x9B31m\u009B32m\u202Efolder' does not exist"

# Binary output never goes to a terminal, whatever path leads there; script(1) gives the renderer
# one as standard output.
fresh
before=$(listing)
for output in "--raw /dev/stdout" "--raw -" "--gif /dev/fd/1" "--png /proc/self/fd/1" \
  "--stream raw"; do
  status=0
  script -qec "$render --frames 3 $output" "$work/typescript" >/dev/null 2>&1 || status=$?
  err=$(tr -d '\r' <"$work/typescript")
  [ "$status" = 2 ] || check_failed "$output on a terminal: status $status"
  [ "$(stat -c %s "$work/typescript")" -lt 1000 ] ||
    check_failed "$output on a terminal: $(stat -c %s "$work/typescript") bytes reached it"
  grep -q "terminal" <<<"$err" || check_failed "$output on a terminal: $err"
done

# Write and read failures say why.
fresh
if [ "$(id -u)" = 0 ]; then
  mknod -m 666 "$dir/full" c 1 7
  before=$(listing)
  run --frames 200 --gif "$dir/full"
  refused "a GIF on a full device" "cannot write '$dir/full': No space left on device"
fi
before=$(listing)
status=0
"$render" --find-frame - <&- >"$work/out" 2>"$work/err" || status=$?
err=$(cat "$work/err")
refused "--find-frame - with standard input closed" \
  "cannot read standard input: Bad file descriptor"

# A count no run can finish (a run without outputs, which only steps): the progress bar says how
# long it would take.
script -qec "timeout 2.5 $render --frames $endless" "$work/typescript" \
  >/dev/null 2>&1
grep -aq "/$endless frames, [0-9]* years left" "$work/typescript" ||
  check_failed "the progress bar of an endless render: $(tr '\r' '\n' <"$work/typescript" | tail -1)"

finish_checks careless-use
