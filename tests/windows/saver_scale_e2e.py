#!/usr/bin/env python3
"""End-to-end tests of the full-screen saver's whole-number enlargement under Wine.

Runs inside a Wine session (scripts/wine-session.sh) on whatever desktop the session shows: one
Xvfb screen or two monitors in Xephyr. Of the table below it runs the cases made for that
desktop's primary monitor size. Each sets the Scale value in the registry (or removes it), starts
the saver and checks that the frame shows at the expected multiple, centred on the primary
monitor, equal byte for byte to `zafimu-render --scale K` of the frame the animation has reached
(at 16 and 32 bits per pixel; at 8 bits, where Wine shows the palette inexactly, that every KxK
block is one colour), and that everything else on every monitor is black.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

# The tests leave the source tree as they found it: no compiled copy of the module beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saver_e2e as e2e  # noqa: E402  (the saver, screen capture and frame search)

FRAME_W, FRAME_H = e2e.FRAME_W, e2e.FRAME_H
KEY = "HKCU\\Software\\zafimu"
ON_FILE, OFF_FILE = "enlarge-on.reg", "enlarge-off.reg"

# (primary monitor size, how Scale is set, the multiple the frame must show at). A setting is
# None (no value), a registry file of the download, or a (type, data) pair for `reg add`.
CASES = [
    ((1920, 1080), ON_FILE, 2),
    ((1920, 1080), OFF_FILE, 1),
    ((1920, 1080), None, 1),
    ((1920, 1080), ("REG_DWORD", "3"), 2),
    ((1920, 1080), ("REG_SZ", "2"), 1),
    ((1920, 1080), ("REG_DWORD", "9"), 1),
    ((3840, 2160), ON_FILE, 4),
    ((3840, 2160), ("REG_DWORD", "3"), 3),
    ((1024, 768), ON_FILE, 1),
]


def describe(setting):
    if setting is None:
        return "no Scale value"
    if isinstance(setting, str):
        return setting
    return "Scale %s %s" % setting


def apply_setting(setting, source_dir, work_dir):
    subprocess.run(["wine", "reg", "delete", KEY, "/f"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    if setting is None:
        return
    if isinstance(setting, str):
        # As the download has it: Windows line ends.
        with open(os.path.join(source_dir, setting), "rb") as f:
            text = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        path = os.path.join(work_dir, setting)
        with open(path, "wb") as f:
            f.write(text)
        if setting == OFF_FILE:  # something to remove
            e2e.reg("add", KEY, "/v", "Scale", "/t", "REG_DWORD", "/d", "0", "/f")
        # What a double click on the file does, without the question.
        windows_path = subprocess.run(["winepath", "-w", path], capture_output=True, text=True,
                                      check=True).stdout.strip()
        subprocess.run(["wine", "regedit", "/S", windows_path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return
    kind, data = setting
    e2e.reg("add", KEY, "/v", "Scale", "/t", kind, "/d", data, "/f")


def downsample(capture, multiple):
    """The top-left pixel of every multiple x multiple block, as a capture of the frame's size."""
    bpp, masks, rows, colours = capture
    step = bpp // 8
    code = {1: "B", 2: "H", 4: "I"}[step]
    row_bytes = FRAME_W * multiple * step
    picked = []
    for y in range(FRAME_H):
        row = memoryview(rows)[y * multiple * row_bytes:(y * multiple + 1) * row_bytes]
        picked.append(row.cast(code)[::multiple].tobytes())
    return bpp, masks, b"".join(picked), colours


def enlarge(capture, multiple):
    """Each pixel of a frame-sized capture as a multiple x multiple square."""
    bpp, masks, rows, colours = capture
    step = bpp // 8
    row_bytes = FRAME_W * step
    out = []
    for y in range(FRAME_H):
        row = rows[y * row_bytes:(y + 1) * row_bytes]
        wide = b"".join(row[x:x + step] * multiple for x in range(0, row_bytes, step))
        out.append(wide * multiple)
    return b"".join(out)


def equals_renderer(render, capture, frame, multiple, work_dir):
    """Whether the capture is byte for byte zafimu-render's frame at its depth and masks,
    enlarged `multiple` times."""
    shown_path = os.path.join(work_dir, "shown.raw")
    wanted_path = os.path.join(work_dir, "wanted.raw")
    args = e2e.frame_file_for_renderer(capture, shown_path)
    subprocess.run([render, *args, "--frames", str(frame), "--scale", str(multiple), "--raw",
                    wanted_path], check=True, stdout=subprocess.DEVNULL)
    with open(shown_path, "rb") as shown, open(wanted_path, "rb") as wanted:
        return shown.read() == wanted.read()


def black(area):
    """Whether a captured area is all black; byte counts rather than a loop over pixels, as the
    areas of a 3840x2160 screen are large."""
    bpp, _, rows, colours = area
    if colours is not None:
        lit = bytes(0 if colours[i] == (0, 0, 0) else 1 for i in range(256))
        rows = rows.translate(lit)
    return rows.count(0) == len(rows)


def outside(rect, inner):
    """The parts of rect (left, top, right, bottom) around inner, as (x, y, w, h)."""
    left, top, right, bottom = rect
    il, it, ir, ib = inner
    parts = [(left, top, right - left, it - top), (left, ib, right - left, bottom - ib),
             (left, it, il - left, ib - it), (ir, it, right - ir, ib - it)]
    return [p for p in parts if p[2] > 0 and p[3] > 0]


def check_frame(name, render, depth, fx, fy, multiple, work_dir):
    """Finds the frame on the screen; checks it against the renderer or, at 8 bits, its blocks."""
    fw, fh = FRAME_W * multiple, FRAME_H * multiple
    found, detail = None, ""
    # At 8 bits many particle colours show as black; the stream needs a few seconds to spread.
    time.sleep(4.0 if depth == 8 else 0.0)
    for _ in range(6):
        time.sleep(1.0)
        capture = e2e.capture_area(fx, fy, fw, fh)
        small = downsample(capture, multiple)
        if depth == 8:
            lit = e2e.lit_pixels(small)
            exact = enlarge(small, multiple) == capture[2]
            # Well above the few lit pixels of a frame that has just begun, well below the
            # 1,100 or more that show after five seconds.
            if lit > 300 and exact:
                found = True
                detail = "%d lit frame pixels" % lit
                break
            detail = "%d lit frame pixels, blocks %s" % (lit, "exact" if exact else "not exact")
            continue
        frame = e2e.find_frame(render, small, 20000)
        if frame is None:
            detail = "no frame found, %d lit pixels" % e2e.lit_pixels(small)
            continue
        if equals_renderer(render, capture, frame, multiple, work_dir):
            found = frame
            detail = "frame %d" % frame
            break
        detail = "frame %d found in the blocks' corners, but the screen differs from " \
                 "zafimu-render --scale %d" % (frame, multiple)
    if depth == 8:
        what = "every %dx%d block one colour, the frame lit" % (multiple, multiple)
    else:
        what = "equal to zafimu-render --scale %d" % multiple
    return e2e.check(found is not None, "%s: %dx%d at (%d, %d) %s (%s)"
                     % (name, fw, fh, fx, fy, what, detail))


def run_case(saver, render, depth, layout, setting, multiple, source_dir, work_dir):
    virtual, primary, others = layout
    pw, ph = primary[2] - primary[0], primary[3] - primary[1]
    name = "%d bpp, primary %dx%d%s, %s" % (depth, pw, ph, " + another monitor" if others else "",
                                           describe(setting))
    apply_setting(setting, source_dir, work_dir)
    fw, fh = FRAME_W * multiple, FRAME_H * multiple
    fx, fy = primary[0] + (pw - fw) // 2, primary[1] + (ph - fh) // 2
    e2e.xdotool("mousemove", str(primary[0] + pw // 2), str(primary[1] + ph // 2))
    time.sleep(0.3)
    process = saver.start("/s")
    if not e2e.check(saver.wait_for_window() is not None, name + ": /s shows a saver window"):
        e2e.finish(saver, process)
        return
    check_frame(name, render, depth, fx, fy, multiple, work_dir)
    areas = outside(primary, (fx, fy, fx + fw, fy + fh))
    areas += [(o[0], o[1], o[2] - o[0], o[3] - o[1]) for o in others]
    lit_areas = [a for a in areas if not black(e2e.capture_area(*a))]
    e2e.check(not lit_areas, name + ": black outside the frame on every monitor (lit: %s)"
              % lit_areas)
    e2e.xdotool("key", "space")
    e2e.check(e2e.ended_with(process, 15) == 0, name + ": a key press ends the saver with 0")
    e2e.finish(saver, process)


def measure(saver, render, multiple, seconds):
    """Frames per second and CPU of the saver with Scale set to `multiple` (which must fit the
    primary monitor), found on the screen as the frames shown at the start and the end: a
    measurement to report, not a test."""
    primary = e2e.monitor_layout(saver)[1]
    pw, ph = primary[2] - primary[0], primary[3] - primary[1]
    fw, fh = FRAME_W * multiple, FRAME_H * multiple
    area = (primary[0] + (pw - fw) // 2, primary[1] + (ph - fh) // 2, fw, fh)
    e2e.reg("add", KEY, "/v", "Scale", "/t", "REG_DWORD", "/d", str(multiple), "/f")
    e2e.xdotool("mousemove", str(primary[0] + pw // 2), str(primary[1] + ph // 2))
    process = saver.start("/s")
    if saver.wait_for_window() is None:
        print("measure: no saver window")
        return
    time.sleep(2.0)
    pid = e2e.session_process("zafimu.scr")
    server = e2e.session_process("wineserver")
    if pid is None or server is None:
        print("measure: processes not found")
        return
    start_capture = e2e.capture_area(*area)
    t0, cpu0, server0 = time.time(), e2e.process_cpu_seconds(pid), e2e.process_cpu_seconds(server)
    time.sleep(seconds)
    end_capture = e2e.capture_area(*area)
    t1, cpu1, server1 = time.time(), e2e.process_cpu_seconds(pid), e2e.process_cpu_seconds(server)
    start_frame = e2e.find_frame(render, downsample(start_capture, multiple), 20000)
    end_frame = e2e.find_frame(render, downsample(end_capture, multiple), 60000)
    print("measure: %dx%d screen, frame at %dx (%dx%d)" % (pw, ph, multiple, fw, fh))
    if start_frame is not None and end_frame is not None:
        print("measure: frames %d -> %d in %.1f s: %.1f frames per second"
              % (start_frame, end_frame, t1 - t0, (end_frame - start_frame) / (t1 - t0)))
    else:
        print("measure: frame numbers not found (%s, %s)" % (start_frame, end_frame))
    print("measure: saver process CPU %.1f s in %.1f s (%.0f%% of one core); wineserver %.1f s"
          % (cpu1 - cpu0, t1 - t0, 100 * (cpu1 - cpu0) / (t1 - t0), server1 - server0))
    e2e.xdotool("key", "space")
    e2e.finish(saver, process)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scr", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--depth", type=int, default=24)
    parser.add_argument("--registry-files",
                        help="the folder of enlarge-on.reg and enlarge-off.reg")
    parser.add_argument("--measure", type=int, metavar="MULTIPLE",
                        help="no tests: measure the saver at this multiple")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--only-on", action="store_true",
                        help="only the cases that turn the enlargement on with enlarge-on.reg")
    options = parser.parse_args()
    depth = 32 if options.depth == 24 else options.depth
    saver = e2e.Saver(options.scr, options.tools)
    if options.measure:
        measure(saver, options.render, options.measure, options.seconds)
        return 0
    if not options.registry_files:
        parser.error("--registry-files is needed for the tests")
    layout = e2e.monitor_layout(saver)
    if not e2e.check(layout is not None and layout[1] is not None,
                     "Windows reports a primary monitor (%s)" % (layout,)):
        return 1
    primary = layout[1]
    size = (primary[2] - primary[0], primary[3] - primary[1])
    cases = [c for c in CASES if c[0] == size and (not options.only_on or c[1] == ON_FILE)]
    e2e.check(bool(cases), "the table has cases for a primary monitor of %dx%d" % size)
    with tempfile.TemporaryDirectory() as work_dir:
        for _, setting, multiple in cases:
            run_case(saver, options.render, depth, layout, setting, multiple,
                     options.registry_files, work_dir)
    subprocess.run(["wine", "reg", "delete", KEY, "/f"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    if e2e.failures:
        print("%d check(s) failed" % len(e2e.failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
