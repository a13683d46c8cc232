# Shared by the renderer's shell tests. Source it with the renderer's path as the argument:
#   work        a scratch folder the unprivileged test user can enter, removed at the end
#   render      the renderer, copied into it where that user can run it
#   test_user, as_user   from tests/harness/test-user.sh
#   background  set it to a background process's PID; it is ended with the test
#   fail MESSAGE     counts a failed check and goes on, so one run shows every fault
#   finish_checks NAME  ends the test: status 1 after any failed check
source "$(dirname "${BASH_SOURCE[0]}")/../../harness/harness.sh" # wait_until
source "$(dirname "${BASH_SOURCE[0]}")/../../harness/test-user.sh"
test_user_setup
work=$(mktemp -d)
background=
end_render_test() {
  [ -z "$background" ] || kill "$background" 2>/dev/null || true
  rm -rf "$work"
}
trap end_render_test EXIT
chmod 755 "$work"

render=$work/zafimu-render
cp "$1" "$render"
chmod 755 "$render"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish_checks() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all $1 checks passed"
}
