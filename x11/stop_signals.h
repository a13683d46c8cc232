// SIGTERM, SIGINT and SIGHUP end the saver. The handler notes the signal and wakes the loop
// through a pipe; and since the loop may be stuck in Xlib, writing to an X server that stopped
// reading, it also starts a watchdog that ends the process (status 0) if the saver has not
// ended within 0.7 s.
#pragma once

// Installs the handlers; returns the descriptor that becomes readable at a stop signal, or -1
// when the pipe could not be made. Once, before the display is opened.
int install_stop_signals();

// True once a stop signal arrived.
bool stop_requested();
