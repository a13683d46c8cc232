#!/usr/bin/env bash
# The ~/.xscreensaver of a daemon that tests and soak runs start: it knows one program, never
# blanks, locks, fades or powers down by itself, so only xscreensaver-command starts and stops
# the program.
# Source it, then:
#   xscreensaver_settings HOME_DIR PROGRAM_LINE   writes HOME_DIR/.xscreensaver
xscreensaver_settings() {
  local home=$1 program=$2
  mkdir -p "$home"
  cat >"$home/.xscreensaver" <<SETTINGS
timeout: 0:30:00
cycle: 0:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
mode: one
selected: 0
programs: \\
  $program \\n
SETTINGS
}
