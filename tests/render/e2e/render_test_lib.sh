# Shared by the renderer's end-to-end tests: the harness (tests/harness/harness.sh: waiting and
# reporting), the test user, and a scratch folder that is also the private home of every program
# the test starts. Source it; the renderer's path comes from CTest in RENDER. It sets
#   work        the scratch folder (own_environment), which the unprivileged test user can enter;
#               removed at the end
#   render      the renderer, copied into it where that user can run it
#   test_user, as_user   from tests/harness/test-user.sh
#   background  set it to a background process's PID; it is ended with the test
: "${RENDER:?}"
source "$(dirname "${BASH_SOURCE[0]}")/../../harness/harness.sh"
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
own_environment "$work"

render=$work/zafimu-render
cp "$RENDER" "$render"
chmod 755 "$render"
