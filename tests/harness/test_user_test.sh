#!/usr/bin/env bash
# The test user's programs start wherever the checkout lives: run from a working folder that
# only root may enter (as the build tree is in root's home or in any mktemp -d folder), pytest,
# which reads its working folder, still runs a test that was copied where that user may read it.
# Needs root, since only then is the test user another user; skipped otherwise.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/harness.sh"
source "$here/test-user.sh"
if [ "$(id -u)" != 0 ]; then
    echo "skipped: the test user is another user only when the test runs as root"
    exit 77
fi
test_user_setup
closed=$(mktemp -d) # mode 0700: root's alone
shared=$(mktemp -d)
trap 'rm -rf "$closed" "$shared"' EXIT
chmod 755 "$shared"
printf 'def test_runs():\n    pass\n' >"$shared/test_reached.py"
chmod 644 "$shared/test_reached.py"
cd "$closed" || fail "cannot enter $closed"

status=0
output=$("${as_user[@]}" env PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest \
    -p no:cacheprovider -q "$shared/test_reached.py" 2>&1) || status=$?
[ "$status" = 0 ] ||
    fail "pytest as $test_user, from a folder only root may enter: status $status: $output"
pass "pytest as $test_user runs a test copied where that user may read it, from a folder" \
    "only root may enter"
