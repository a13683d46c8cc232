#!/usr/bin/env python3
"""Measures the saver under Wine: frames per second, by finding the frames shown at the start and
at the end in the animation, and the CPU of the saver's process and of the wineserver, with the
frame at its own size or enlarged (the Scale value). A measurement to report, not a test
(scripts/measure-windows-saver.sh)."""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_saver import (Saver, capture_area, centred_frame, clear_scale, downsample,  # noqa: E402
                        find_frame, finish, monitor_layout, process_cpu_seconds, session_process,
                        set_scale, xdotool)


def measure(saver, render, seconds, multiple):
    """With `multiple` the saver is asked for that enlargement, which must fit the primary
    monitor; without it there is no Scale value and the frame shows at its own size."""
    layout = monitor_layout(saver)
    if layout is None or layout[1] is None:
        print("measure: no primary monitor (%s)" % (layout,))
        return
    primary = layout[1]
    if multiple:
        set_scale("REG_DWORD", str(multiple))
    else:
        clear_scale()
    shown = multiple or 1
    area = centred_frame(primary, shown)
    print("measure: %dx%d primary monitor, frame at %dx (%dx%d)"
          % (primary[2] - primary[0], primary[3] - primary[1], shown, area[2], area[3]))
    xdotool("mousemove", str((primary[0] + primary[2]) // 2), str((primary[1] + primary[3]) // 2))
    time.sleep(0.3)
    process = saver.start("/s")
    if saver.wait_for_window() is None:
        print("measure: no saver window")
        return
    time.sleep(2.0)
    pid = session_process("zafimu.scr")
    server = session_process("wineserver")
    if pid is None or server is None:
        print("measure: processes not found")
        return
    start_capture = capture_area(*area)
    t0, cpu0, server0 = time.time(), process_cpu_seconds(pid), process_cpu_seconds(server)
    time.sleep(seconds)
    end_capture = capture_area(*area)
    t1, cpu1, server1 = time.time(), process_cpu_seconds(pid), process_cpu_seconds(server)
    start_frame = find_frame(render, downsample(start_capture, shown), 20000)
    end_frame = find_frame(render, downsample(end_capture, shown), 60000)
    if start_frame is not None and end_frame is not None:
        print("measure: frames %d -> %d in %.1f s: %.1f frames per second"
              % (start_frame, end_frame, t1 - t0, (end_frame - start_frame) / (t1 - t0)))
    else:
        print("measure: frame numbers not found (%s, %s)" % (start_frame, end_frame))
    print("measure: saver process CPU %.1f s in %.1f s (%.0f%% of one core); wineserver %.1f s"
          % (cpu1 - cpu0, t1 - t0, 100 * (cpu1 - cpu0) / (t1 - t0), server1 - server0))
    xdotool("key", "space")
    finish(saver, process)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scr", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--multiple", type=int,
                        help="the Scale value to set (none: the frame at its own size)")
    options = parser.parse_args()
    measure(Saver(options.scr, options.tools), options.render, options.seconds, options.multiple)


if __name__ == "__main__":
    main()
