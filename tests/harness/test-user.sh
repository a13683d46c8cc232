#!/usr/bin/env bash
# The unprivileged user that tests run programs as when they themselves run as root (some
# programs refuse root, and permission checks only bite for other users).
# Run it to create the user; or source it and call test_user_setup, which sets
#   test_user   the user's name (the caller's own name when not root)
#   as_user     a command prefix that runs a program as that user (empty when not root), in the
#               root folder: the test's own folder is in the build tree, which that user may not
#               be able to enter (a checkout in root's home, or in any mktemp -d folder), and a
#               program such as pytest fails in a working folder it cannot reach. Give it
#               absolute paths, to what that user may reach (copy it into a mktemp folder).
test_user=zafimu-test
as_user=()

test_user_setup() {
  if [ "$(id -u)" != 0 ]; then
    test_user=$(id -un)
    as_user=()
    return 0
  fi
  if ! id "$test_user" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      "$test_user"
  fi
  as_user=(setpriv --reuid="$test_user" --regid="$test_user" --init-groups env --chdir=/)
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  test_user_setup
fi
