#!/usr/bin/env bash
# The machine guard inside a private folder (ZAFIMU_GUARD_ROOT): a quiet run passes, a file the
# tests create fails, and the run's own logs are left out (one the caller holds open, one that
# holds the guard's mark), while a file held open by a process the tests started is not.
set -euo pipefail
guard=$(cd "$(dirname "$0")/../.." && pwd)/scripts/machine-guard.sh
work=$(mktemp -d)
trap 'exec 3>&-; kill "${late_writer:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
root=$work/root state=$work/state
mkdir -p "$root/out" "$state"
export ZAFIMU_GUARD_ROOT=$root
failures=0

expect() { # description status-wanted line-wanted
  local description=$1 wanted=$2 text=$3 status=0 output
  output=$(bash "$guard" check "$state" 2>&1) || status=$?
  if [ "$status" = "$wanted" ] && grep -qxF -- "$text" <<<"$output"; then
    echo "ok: $description"
  else
    echo "FAIL: $description (status $status, wanted $wanted and '$text'):"
    sed 's/^/  /' <<<"$output"
    failures=$((failures + 1))
  fi
}

# The caller's logs: one that this shell opened before the guard started, as a CI runner would,
# and one that gets the run's output, the guard's mark first, without being held open.
exec 3>>"$root/out/ci.log"
echo "before the tests" >&3
bash "$guard" start "$state" >"$root/out/appended.log"
sleep 0.1 # past the coarse clock tick of the guard's stamp, so that later changes are newer
echo "the tests' output" >&3
echo "the tests' output" >>"$root/out/appended.log"
left_out="left out, the run's own log or written by processes older than the tests:"
expect "the caller's logs are left out" 0 "$left_out $root/out/appended.log $root/out/ci.log"

sleep 30 >>"$root/out/daemon.log" &
late_writer=$!
expect "a log held open by a process of the tests is not left out" 1 "$root/out/daemon.log"
kill "$late_writer"
wait "$late_writer" 2>/dev/null || true

rm "$root/out/daemon.log"
echo stray >"$root/stray"
expect "a file the tests left behind is found" 1 "$root/stray"
expect "so is the folder it was made in" 1 "$root"

[ "$failures" = 0 ] || exit 1
