// The X11 saver's run: reads the chosen picture, opens the display and the target window, then
// presents one frame of the animation per tick until it is told or made to stop.
#pragma once

#include "x11/saver_options.h"

// Exit status: 0 for every normal end (SIGTERM, SIGINT or SIGHUP, the window closed or
// destroyed, a dismissing key, button or pointer travel, the frame limit); 1 when the display or
// the window could not be used, or the connection to the X server was lost. A -picture file that
// gives no picture is no failure: a line says why, and the embedded plant shows.
int run_x11_saver(const SaverOptions& options);
