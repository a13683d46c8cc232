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

# A stop signal during a GIF: the old GIF as it was, no temporary file, and the signal's own
# status. env resets SIGINT, which a shell ignores in its background jobs.
temporary_gifs() { find "$dir" -name 'anim.gif.*' | wc -l; }
# Frames are going into it: the GIF writer has flushed its first buffer.
temporary_gif_written() { [ -n "$(find "$dir" -name 'anim.gif.*' -size +0)" ]; }
for signal in INT TERM HUP; do
  fresh
  echo old >"$dir/anim.gif"
  before=$(listing)
  env --default-signal="$signal" "$render" --frames "$endless" --gif "$dir/anim.gif" \
    >/dev/null 2>"$work/err" &
  background=$!
  wait_until 5 temporary_gif_written ||
    check_failed "SIG$signal: expected frames in a temporary GIF, saw none after 5 s"
  [ "$(temporary_gifs)" = 1 ] ||
    check_failed "SIG$signal: expected one temporary GIF beside anim.gif, saw $(temporary_gifs)"
  kill -s "$signal" "$background"
  status=0
  { wait "$background"; } 2>/dev/null || status=$?
  background=
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || check_failed "SIG$signal: status $status"
  [ "$(listing)" = "$before" ] || check_failed "SIG$signal: the folder changed: $(listing)"
done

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

# A shortened option is a mistake, not the option it abbreviates: --pict, which getopt would take
# for --picture-png, leaves the user's picture as it was.
fresh
echo "the user's own picture" >"$dir/mine.png"
before=$(listing)
for shortened in "--pict $dir/mine.png" "--pict=$dir/mine.png" "--picture $dir/mine.png"; do
  run $shortened
  refused "$shortened" "did you mean --picture-png?"
done
echo "the user's own picture" | cmp -s - "$dir/mine.png" || check_failed "--pict changed mine.png"

# Names with a newline or an escape sequence are shown spelled out, on one line.
fresh
before=$(listing)
run --frames 3 --raw "$dir/no"$'\n\e[31m'"folder/x.raw"
refused "a path with a newline and an escape" 'no\x0A\x1B[31mfolder/x.raw'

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

# A count no run can finish: the progress bar says how long it would take.
script -qec "timeout 2.5 $render --frames $endless --raw /dev/null" "$work/typescript" \
  >/dev/null 2>&1
grep -aq "/$endless frames, [0-9]* years left" "$work/typescript" ||
  check_failed "the progress bar of an endless render: $(tr '\r' '\n' <"$work/typescript" | tail -1)"

finish_checks careless-use
