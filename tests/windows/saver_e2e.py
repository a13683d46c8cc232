#!/usr/bin/env python3
"""End-to-end tests of zafimu.scr under Wine on an Xvfb display, driven by real X input.

Runs inside a Wine session (scripts/wine-session.sh: DISPLAY and WINEPREFIX set). Groups:
  display  the full-screen window and a frame compared pixel for pixel with zafimu-render
  shell    dismissal by input, single instance, exit codes of the argument forms, no DirectDraw
  password the Windows 98 personality with a stand-in PASSWORD.CPL and MPR.DLL
  small    a screen smaller than the frame shows the frame's middle
  monitors a desktop of two monitors: the frame whole on the primary one, the other black, input
           on either ends the saver
  measure  frames per second and CPU use over a period (not a test; prints numbers)
"""
import argparse
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

SCREEN_W, SCREEN_H = 1024, 768
FRAME_W, FRAME_H = 640, 480
FRAME_X, FRAME_Y = (SCREEN_W - FRAME_W) // 2, (SCREEN_H - FRAME_H) // 2
WM_CLOSE = 16
# Messages that must not end the saver: releases, characters, the wheel, non-client mouse input.
NOT_CLOSING_MESSAGES = {"WM_KEYUP": 0x101, "WM_CHAR": 0x102, "WM_SYSKEYUP": 0x105,
                        "WM_LBUTTONUP": 0x202, "WM_RBUTTONUP": 0x205, "WM_MBUTTONUP": 0x208,
                        "WM_LBUTTONDBLCLK": 0x203, "WM_MOUSEWHEEL": 0x20A,
                        "WM_NCMOUSEMOVE": 0xA0, "WM_NCLBUTTONDOWN": 0xA1}

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


# --- Wine and the saver ------------------------------------------------------------------------

def is_32_bit(program):
    with open(program, "rb") as f:
        data = f.read(4096)
    header = int.from_bytes(data[0x3C:0x40], "little")
    return int.from_bytes(data[header + 4:header + 6], "little") == 0x14C


class Saver:
    """The saver and test tools installed in the Wine prefix."""

    def __init__(self, scr, tools):
        drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        # A 32-bit program in a 64-bit prefix sees syswow64 as its system directory.
        windows = os.path.join(drive_c, "windows")
        wow = os.path.join(windows, "syswow64")
        self.system_dir = wow if is_32_bit(scr) and os.path.isdir(wow) else os.path.join(
            windows, "system32")
        self.dir = os.path.join(drive_c, "zafimu")
        os.makedirs(self.dir, exist_ok=True)
        shutil.copy(scr, os.path.join(self.dir, "zafimu.scr"))
        self.win_path = "C:\\zafimu\\zafimu.scr"
        blank_dir = os.path.join(drive_c, "Program Files", "zafimu test")
        os.makedirs(blank_dir, exist_ok=True)
        shutil.copy(scr, os.path.join(blank_dir, "zafimu.scr"))
        self.blank_path = "C:\\Program Files\\zafimu test\\zafimu.scr"
        self.tools = tools

    def start(self, *args, env=None):
        full_env = dict(os.environ, **(env or {}))
        return subprocess.Popen(["wine", self.win_path, *args], env=full_env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def tool(self, *args, env=None):
        full_env = dict(os.environ, **(env or {}))
        # Output goes through a file: Wine's helper processes may inherit a pipe and hold it open.
        with tempfile.TemporaryFile(mode="w+") as out:
            code = subprocess.run(["wine", os.path.join(self.tools, "wintool.exe"), *args],
                                  env=full_env, stdout=out, stderr=subprocess.DEVNULL,
                                  timeout=90).returncode
            out.seek(0)
            return code, out.read().strip()

    def window_facts(self):
        code, out = self.tool("find")
        if code != 0:
            return None
        return dict(line.split("=", 1) for line in out.splitlines() if "=" in line)

    def wait_for_window(self, timeout=20.0):
        """Facts of the saver window once it is shown: it can be found while WM_CREATE still
        sets up the display, before CreateWindowExA makes it visible."""
        end = time.time() + timeout
        while time.time() < end:
            facts = self.window_facts()
            if facts and int(facts["style"], 16) & 0x10000000:
                return facts
            time.sleep(0.3)
        return None

    def run_exit_code(self, command_line, wait_ms=15000, env=None):
        code, out = self.tool("run", str(wait_ms), command_line, env=env)
        return dict(item.split("=", 1) for item in out.split()) if code == 0 else {"exit": out}


def ended_with(process, timeout):
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def finish(saver, process):
    """Ends a saver that a test left running: a close request, then the hard way."""
    if process.poll() is None:
        saver.tool("post", str(WM_CLOSE))
        if ended_with(process, 10) is None:
            process.kill()
            process.wait()
    time.sleep(0.5)


def run_and_close(saver, command_line):
    """Starts a command line through wintool, closes the saver window it shows; returns whether
    the window showed and wintool's report of the exit code."""
    with tempfile.TemporaryFile(mode="w+") as out:
        process = subprocess.Popen(["wine", os.path.join(saver.tools, "wintool.exe"), "run",
                                    "30000", command_line], stdout=out,
                                   stderr=subprocess.DEVNULL)
        shown = saver.wait_for_window() is not None
        saver.tool("post", str(WM_CLOSE))
        process.wait(timeout=60)
        out.seek(0)
        return shown, out.read().strip()


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def centre_pointer():
    xdotool("mousemove", str(SCREEN_W // 2), str(SCREEN_H // 2))
    time.sleep(0.3)


# --- Screen capture with Xlib ------------------------------------------------------------------

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class XColor(ctypes.Structure):
    _fields_ = [("pixel", ctypes.c_ulong), ("red", ctypes.c_ushort), ("green", ctypes.c_ushort),
                ("blue", ctypes.c_ushort), ("flags", ctypes.c_char), ("pad", ctypes.c_char)]


xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XDefaultColormap.restype = ctypes.c_ulong
xlib.XDefaultColormap.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XGetImage.restype = ctypes.POINTER(XImage)
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XQueryColors.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XColor),
                              ctypes.c_int]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
xlib.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]


def capture_frame_area():
    """The pixel values of the frame area, as (bits_per_pixel, masks, bytes, colours-or-None)."""
    return capture_area(FRAME_X, FRAME_Y, FRAME_W, FRAME_H)


def capture_area(left, top, width, height):
    """Pixel values of a screen area: (bits_per_pixel, masks, row bytes, colours-or-None)."""
    display = xlib.XOpenDisplay(None)
    root = xlib.XDefaultRootWindow(display)
    image = xlib.XGetImage(display, root, left, top, width, height, 0xFFFFFFFF, 2)
    img = image.contents
    bpp, pitch = img.bits_per_pixel, img.bytes_per_line
    raw = ctypes.string_at(img.data, pitch * height)
    masks = (img.red_mask, img.green_mask, img.blue_mask)
    colours = None
    if img.depth == 8:
        table = (XColor * 256)()
        for i in range(256):
            table[i].pixel = i
        xlib.XQueryColors(display, xlib.XDefaultColormap(display, 0), table, 256)
        colours = [(c.red >> 8, c.green >> 8, c.blue >> 8) for c in table]
    xlib.XCloseDisplay(display)
    row = width * bpp // 8
    rows = b"".join(raw[y * pitch:y * pitch + row] for y in range(height))
    return bpp, masks, rows, colours


def palette_index(red, green, blue):
    """The 3-3-2 palette index showing this colour, or None."""
    index = (round(red * 7 / 255) << 5) | (round(green * 7 / 255) << 2) | round(blue / 85)
    expected = (((index >> 5) & 7) * 255 // 7, ((index >> 2) & 7) * 255 // 7, (index & 3) * 85)
    return index if expected == (red, green, blue) else None


def frame_file_for_renderer(capture, path):
    """Writes the capture as zafimu-render --raw would; returns its --bpp/--masks arguments."""
    bpp, masks, rows, colours = capture
    if bpp == 32:
        keep = masks[0] | masks[1] | masks[2]
        data = bytearray(rows)
        for i in range(3, len(data), 4):
            data[i] &= (keep >> 24) & 0xFF
        args = ["--bpp", "32", "--masks", "%X,%X,%X" % masks]
    elif bpp == 16:
        data = rows
        args = ["--bpp", "16", "--masks", "%X,%X,%X" % masks]
    elif bpp == 8 and colours:
        data = bytearray(len(rows))
        for i, value in enumerate(rows):
            index = palette_index(*colours[value])
            data[i] = 0xFF if index is None else index  # 0xFF never matches an unknown colour
        data = bytes(data)
        args = ["--bpp", "8"]
    else:
        return None
    with open(path, "wb") as out:
        out.write(data)
    return args


def find_frame(render, capture, max_frames):
    """The animation's frame number shown in the capture, or None."""
    with tempfile.NamedTemporaryFile(suffix=".raw", delete=False) as tmp:
        path = tmp.name
    try:
        args = frame_file_for_renderer(capture, path)
        if args is None:
            return None
        done = subprocess.run([render, *args, "--find-frame", path, "--max-frames",
                               str(max_frames)], capture_output=True, text=True)
        return int(done.stdout.split()[-1]) if done.returncode == 0 else None
    finally:
        os.unlink(path)


def lit_pixels(capture):
    """Pixels that are not black."""
    bpp, _, rows, colours = capture
    if colours:
        return sum(1 for value in rows if colours[value] != (0, 0, 0))
    step = bpp // 8
    return sum(1 for i in range(0, len(rows), step) if any(rows[i:i + step]))


# --- Groups ------------------------------------------------------------------------------------

def test_display(saver, render, depth):
    centre_pointer()
    process = saver.start("/s")
    facts = saver.wait_for_window()
    if not check(facts is not None, "%d bpp: /s shows a saver window" % depth):
        finish(saver, process)
        return
    style, exstyle = int(facts["style"], 16), int(facts["exstyle"], 16)
    check(facts["class"] == "WindowsScreenSaverClass" and facts["title"] == "Screen Saver",
          "%d bpp: class WindowsScreenSaverClass, title 'Screen Saver' (%s %s)"
          % (depth, facts["class"], facts["title"]))
    check(style & 0x96000000 == 0x96000000 and exstyle & 0x8 == 0x8,
          "%d bpp: topmost visible popup (style 0x%08x, extended 0x%08x)" % (depth, style, exstyle))
    check(facts["rect"] == "0,0,%d,%d" % (SCREEN_W, SCREEN_H),
          "%d bpp: covers the screen (%s)" % (depth, facts["rect"]))
    check(facts["cursor_handle"] == "0", "%d bpp: the cursor is hidden (cursor handle %s)"
          % (depth, facts["cursor_handle"]))
    if depth == 8:
        check_palette_display(render)
    else:
        found = None
        capture = None
        for _ in range(6):
            time.sleep(1.0)
            capture = capture_frame_area()
            found = find_frame(render, capture, 20000)
            if found is not None:
                break
        detail = "frame %s" % found if found is not None else "no match, %d lit pixels" % (
            lit_pixels(capture) if capture else -1)
        check(found is not None, "%d bpp: the 640x480 area at (%d, %d) equals zafimu-render's %s"
              % (depth, FRAME_X, FRAME_Y, detail))
    left_strip = capture_area(0, 0, FRAME_X, SCREEN_H)
    check(lit_pixels(left_strip) == 0, "%d bpp: nothing is drawn left of the frame area" % depth)
    xdotool("key", "space")
    check(ended_with(process, 15) == 0, "%d bpp: a key press ends the saver with 0" % depth)
    finish(saver, process)


def check_palette_display(render):
    """At 8 bits Wine (8.0, Xvfb's default colour map) shows the 3-3-2 palette through about a
    dozen X colours, so frames cannot be compared exactly: check that the animation runs in the
    frame area and report what the colours look like. At 60 frames per second the stream needs a
    few seconds to spread."""
    time.sleep(5.0)
    first = capture_frame_area()
    time.sleep(1.0)
    second = capture_frame_area()
    changed = sum(1 for a, b in zip(first[2], second[2]) if a != b)
    lit = lit_pixels(second)
    # Dark particle colours come out black, so far fewer than the ~32,000 particles show.
    check(lit > 1000 and changed > 1000, "8 bpp: the animation runs in the frame area (%d "
          "non-black pixels, %d changed within 1 s)" % (lit, changed))
    values = set(second[2])
    exact = sum(1 for v in values if palette_index(*second[3][v]) is not None)
    found = find_frame(render, second, 20000)
    print("info 8 bpp: %d distinct screen pixel values (%d of them exact 3-3-2 palette colours); "
          "exact frame match: %s" % (len(values), exact, found if found is not None else "none"))


def dismissal_case(saver, name, not_closing, closing):
    centre_pointer()
    process = saver.start("/s")
    if not check(saver.wait_for_window() is not None, name + ": saver started"):
        finish(saver, process)
        return
    time.sleep(1.0)
    for action in not_closing:
        xdotool(*action)
    time.sleep(1.5)
    if not_closing:
        check(process.poll() is None, name + ": still running after " +
              "; ".join(" ".join(a) for a in not_closing))
    for action in closing:
        xdotool(*action)
    code = ended_with(process, 15)
    check(code == 0, name + ": ends with 0 after " + "; ".join(" ".join(a) for a in closing)
          + " (exit %s)" % code)
    finish(saver, process)


def releases_case(saver):
    """Releases, characters, the wheel and non-client input leave the saver running. The X server
    drops a release without a press, so plain xdotool releases never reach the saver. Instead
    button releases go to the saver's X window as X events (through Wine's X11 driver, like a
    real release), a button press by the same way then shows that this way arrives, and the
    other messages are posted to the saver window."""
    centre_pointer()
    process = saver.start("/s")
    if not check(saver.wait_for_window() is not None, "releases: saver started"):
        finish(saver, process)
        return
    time.sleep(1.0)
    found = subprocess.run(["xdotool", "search", "--name", "^Screen Saver$"],
                           capture_output=True, text=True).stdout.split()
    if check(len(found) == 1, "releases: the saver's X window (%s)" % found):
        for button in ("1", "2", "3"):
            xdotool("mouseup", "--window", found[0], button)
        time.sleep(1.5)
        check(process.poll() is None, "releases: still running after X releases of buttons "
              "1, 2 and 3 sent to its window")
    for name, message in NOT_CLOSING_MESSAGES.items():
        check(saver.tool("post", str(message))[0] == 0, "releases: %s posted" % name)
    time.sleep(1.5)
    check(process.poll() is None, "releases: still running after " +
          ", ".join(NOT_CLOSING_MESSAGES) + " posted to it")
    if len(found) == 1 and process.poll() is None:
        xdotool("mousedown", "--window", found[0], "1")
        code = ended_with(process, 15)
        check(code == 0, "releases: a button press sent the same way ends it with 0 (exit %s)"
              % code)
    finish(saver, process)


def test_shell(saver):
    cx, cy = SCREEN_W // 2, SCREEN_H // 2
    dismissal_case(saver, "mouse", [("mousemove", str(cx + 2), str(cy + 2))],
                   [("mousemove", str(cx + 2), str(cy + 3))])
    dismissal_case(saver, "mouse 5 right", [], [("mousemove", str(cx + 5), str(cy))])
    dismissal_case(saver, "left button", [], [("mousedown", "1"), ("mouseup", "1")])
    dismissal_case(saver, "right button", [], [("click", "3")])
    dismissal_case(saver, "middle button", [], [("click", "2")])
    dismissal_case(saver, "alt key", [], [("key", "alt+x")])
    dismissal_case(saver, "key", [], [("keydown", "a"), ("keyup", "a")])
    releases_case(saver)

    # A second full-screen start while one runs.
    centre_pointer()
    first = saver.start("/s")
    if check(saver.wait_for_window() is not None, "single instance: first saver started"):
        result = saver.run_exit_code('"%s" /s' % saver.win_path, wait_ms=15000)
        check(result.get("exit") == "0x00000000", "single instance: second /s exits 0 at once "
              "(%s)" % result.get("exit"))
        time.sleep(0.5)
        check(first.poll() is None and saver.window_facts() is not None,
              "single instance: the first saver keeps running")
    finish(saver, first)

    # Argument forms: those that run full screen are ended by a close request.
    runs_full_screen = ["/S", "-s", "s", "/ s", "/screen"]
    for args in runs_full_screen:
        centre_pointer()
        shown, out = run_and_close(saver, '"%s" %s' % (saver.win_path, args))
        check(shown and "exit=0x00000000" in out, "arguments %r: full screen, exit 0 (%s)"
              % (args, out))
        time.sleep(0.5)
    # /p:HANDLE names a real window: only the colon, read as the end of the number, refuses it.
    desktop = saver.tool("desktop")[1]
    refused = ["/x", "/1", "/\ts", "/p", "/p:" + desktop, "/a", "/a 1234"]
    for args in refused:
        result = saver.run_exit_code('"%s" %s' % (saver.win_path, args))
        check(result.get("exit") == "0xffffffff" and result.get("window_seen") == "0",
              "arguments %r: exit -1, no window (%s)" % (args, result))
    # Tabs between the path and the arguments are skipped; the quoted path has blanks.
    for line in ['"%s" /s' % saver.blank_path, '"%s"\t\t/s' % saver.blank_path]:
        centre_pointer()
        shown, out = run_and_close(saver, line)
        check(shown and "exit=0x00000000" in out, "command line %r: full screen, exit 0 (%s)"
              % (line, out))
        time.sleep(0.5)

    # Elsewhere the AutoPlay query is not registered: it means nothing to the saver.
    centre_pointer()
    process = saver.start("/s")
    if check(saver.wait_for_window() is not None, "AutoPlay query: saver started"):
        time.sleep(1.0)
        answer = saver.tool("sendregistered", "QueryCancelAutoPlay")
        time.sleep(1.5)
        check(answer == (0, "0") and process.poll() is None,
              "AutoPlay query: answered 0, the saver keeps running (%s)" % (answer,))
    finish(saver, process)

    # Without DirectDraw the saver still runs and closes on input.
    centre_pointer()
    process = saver.start("/s", env={"WINEDLLOVERRIDES": "ddraw=d;mscoree,mshtml="})
    if check(saver.wait_for_window() is not None, "no DirectDraw: the saver window shows"):
        time.sleep(1.0)
        check(process.poll() is None, "no DirectDraw: the saver keeps running")
        xdotool("key", "space")
        check(ended_with(process, 15) == 0, "no DirectDraw: a key press ends it with 0")
    finish(saver, process)


def test_small_screen(saver):
    """A screen smaller than the frame: the frame's middle must be on the screen."""
    display = xlib.XOpenDisplay(None)
    width = xlib.XDisplayWidth(display, 0)
    height = xlib.XDisplayHeight(display, 0)
    xlib.XCloseDisplay(display)
    xdotool("mousemove", str(width // 2), str(height // 2))
    time.sleep(0.3)
    process = saver.start("/s")
    if check(saver.wait_for_window() is not None, "%dx%d: saver started" % (width, height)):
        lit = 0
        for _ in range(5):
            time.sleep(1.0)
            lit = lit_pixels(capture_area(width // 2 - 20, height // 2 - 20, 40, 40))
            if lit:
                break
        check(lit > 0, "%dx%d: the stream from the frame's centre shows at the screen's centre "
              "(%d lit pixels in the middle 40x40)" % (width, height, lit))
        xdotool("key", "space")
        check(ended_with(process, 15) == 0, "%dx%d: a key press ends it with 0" % (width, height))
    finish(saver, process)


def monitor_layout(saver):
    """The monitors as Windows sees them: (virtual screen, primary, [others]) as rectangles
    (left, top, right, bottom) in X root coordinates, and the virtual screen in Windows'."""
    code, out = saver.tool("monitors")
    if code != 0:
        return None
    lines = [dict(item.split("=", 1) for item in line.split()) for line in out.splitlines()]
    vx, vy, vw, vh = (int(v) for v in lines[0]["virtual"].split(","))
    primary, others = None, []
    for fields in lines[1:]:
        left, top, right, bottom = (int(v) for v in fields["monitor"].split(","))
        rect = (left - vx, top - vy, right - vx, bottom - vy)
        if fields["primary"] == "1":
            primary = rect
        else:
            others.append(rect)
    return (vx, vy, vx + vw, vy + vh), primary, others


def test_monitors(saver, render):
    layout = monitor_layout(saver)
    if not check(layout is not None and layout[1] is not None and len(layout[2]) == 1,
                 "two monitors: Windows sees a primary and one other monitor (%s)" % (layout,)):
        return
    virtual, primary, others = layout
    other = others[0]
    name = "two monitors %s, primary %s" % (virtual, primary)
    pw, ph = primary[2] - primary[0], primary[3] - primary[1]
    fx, fy = primary[0] + (pw - FRAME_W) // 2, primary[1] + (ph - FRAME_H) // 2

    def centre_of(rect):
        return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2

    xdotool("mousemove", *(str(v) for v in centre_of(primary)))
    time.sleep(0.3)
    process = saver.start("/s")
    facts = saver.wait_for_window()
    if not check(facts is not None, name + ": /s shows a saver window"):
        finish(saver, process)
        return
    check(facts["rect"] == "%d,%d,%d,%d" % virtual,
          name + ": the window covers both monitors (%s)" % facts["rect"])
    found, capture = None, None
    for _ in range(6):
        time.sleep(1.0)
        capture = capture_area(fx, fy, FRAME_W, FRAME_H)
        found = find_frame(render, capture, 20000)
        if found is not None:
            break
    check(found is not None, name + ": the 640x480 area at (%d, %d), the primary monitor's "
          "centre, equals zafimu-render's frame %s" % (fx, fy, found))
    other_lit = lit_pixels(capture_area(other[0], other[1], other[2] - other[0],
                                        other[3] - other[1]))
    around = [capture_area(primary[0], primary[1], pw, fy - primary[1]),
              capture_area(primary[0], fy + FRAME_H, pw, primary[3] - fy - FRAME_H),
              capture_area(primary[0], fy, fx - primary[0], FRAME_H),
              capture_area(fx + FRAME_W, fy, primary[2] - fx - FRAME_W, FRAME_H)]
    around_lit = sum(lit_pixels(area) for area in around)
    check(other_lit == 0 and around_lit == 0, name + ": the other monitor is black (%d lit "
          "pixels) and so is the primary outside the frame (%d)" % (other_lit, around_lit))
    xdotool("key", "space")
    check(ended_with(process, 15) == 0, name + ": a key press ends the saver with 0")
    finish(saver, process)

    # Input on the other monitor, with the pointer there from the start.
    cx, cy = centre_of(other)
    for what, not_closing, closing in [
            ("pointer travel", [("mousemove", str(cx + 2), str(cy + 2))],
             [("mousemove", str(cx + 2), str(cy + 3))]),
            ("click", [("mouseup", "1")], [("mousedown", "1"), ("mouseup", "1")])]:
        xdotool("mousemove", str(cx), str(cy))
        time.sleep(0.3)
        process = saver.start("/s")
        if not check(saver.wait_for_window() is not None, name + ": saver started"):
            finish(saver, process)
            continue
        time.sleep(1.0)
        for action in not_closing:
            xdotool(*action)
        time.sleep(1.5)
        check(process.poll() is None, name + ": still running after %s on the other monitor"
              % "; ".join(" ".join(a) for a in not_closing))
        for action in closing:
            xdotool(*action)
        code = ended_with(process, 15)
        check(code == 0, name + ": %s on the other monitor ends the saver with 0 (exit %s)"
              % (what, code))
        finish(saver, process)


def reg(*args):
    subprocess.run(["wine", "reg", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def test_password(saver):
    app_key = "HKCU\\Software\\Wine\\AppDefaults\\zafimu.scr"
    desktop_key = "HKCU\\Control Panel\\Desktop"
    reg("add", app_key, "/v", "Version", "/d", "win98", "/f")
    reg("add", desktop_key, "/v", "ScreenSaveUsePassword", "/t", "REG_DWORD", "/d", "1", "/f")
    standin = os.path.join(saver.tools, "password_standin.dll")
    shutil.copy(standin, os.path.join(saver.system_dir, "PASSWORD.CPL"))
    # A verifier planted beside the saver would accept anything; it must not be loaded.
    shutil.copy(standin, os.path.join(saver.dir, "PASSWORD.CPL"))
    log_path = os.path.join(saver.system_dir, "password-log.txt")
    script_path = os.path.join(saver.system_dir, "password-script.txt")
    with open(script_path, "w") as script:
        script.write("0 2000 1\n1 0 0\n")  # refuse after 2 s, then a close request; accept
    if os.path.exists(log_path):
        os.unlink(log_path)

    def log():
        return open(log_path).read().split("\n")[:-1] if os.path.exists(log_path) else []

    check(saver.tool("saverstate")[1] == "0", "win98 password: the screen-saver-running state "
          "is off before the run")
    centre_pointer()
    process = saver.start("/s")
    if check(saver.wait_for_window() is not None, "win98 password: saver started"):
        time.sleep(1.0)
        check(saver.tool("saverstate")[1] == "1",
              "win98 password: the screen-saver-running state is on while the saver runs")
        xdotool("key", "space")
        time.sleep(0.7)  # the prompt is open now
        state_in_prompt = saver.tool("saverstate")[1]
        xdotool("key", "b")
        xdotool("mousemove", "700", "500")
        xdotool("click", "1")
        time.sleep(2.5)  # the prompt refused, its close request came within the pause
        lines = log()
        check(len(lines) == 1 and lines[0].startswith("verify") and "running=1" in lines[0] and
              state_in_prompt == "1", "win98 password: one prompt for all that input, "
              "screen-saver-running state on (%s, seen by another process: %s)"
              % (lines, state_in_prompt))
        facts = saver.window_facts()
        check(process.poll() is None and facts is not None,
              "win98 password: a refused password keeps the saver running")
        check(facts is not None and facts["cursor_handle"] == "0",
              "win98 password: the cursor stays hidden after the refusal")
        xdotool("key", "space")
        code = ended_with(process, 15)
        lines = log()
        check(code == 0 and len(lines) == 2 and "answer=1" in lines[1],
              "win98 password: a later key prompts again, accepted closes with 0 (%s, %s)"
              % (code, lines))
        check("planted" not in lines, "win98 password: the planted PASSWORD.CPL is not used")
        check(saver.tool("saverstate")[1] == "0",
              "win98 password: the screen-saver-running state is off after the run")
    finish(saver, process)

    # Without the registry value the first close request closes, without a prompt.
    reg("delete", desktop_key, "/v", "ScreenSaveUsePassword", "/f")
    if os.path.exists(log_path):
        os.unlink(log_path)
    centre_pointer()
    process = saver.start("/s")
    if check(saver.wait_for_window() is not None, "win98 no password: saver started"):
        check(saver.tool("saverstate")[1] == "0",
              "win98 no password: the screen-saver-running state is left alone")
        saver.tool("post", str(WM_CLOSE))
        check(ended_with(process, 15) == 0 and not log(),
              "win98 no password: the first close request closes, no prompt")
    finish(saver, process)

    # A medium inserted while the saver runs: the Windows 98 saver registered the AutoPlay query;
    # without a password it lets AutoPlay go on (0) and closes.
    centre_pointer()
    process = saver.start("/s")
    if check(saver.wait_for_window() is not None, "win98 AutoPlay: saver started"):
        time.sleep(1.0)
        answer = saver.tool("sendregistered", "QueryCancelAutoPlay")
        code = ended_with(process, 15)
        check(answer == (0, "0") and code == 0, "win98 AutoPlay: the query is answered 0 and "
              "closes the saver (%s, exit %s)" % (answer, code))
    finish(saver, process)

    # The password change with an owner handle, through a stand-in MPR.DLL.
    mpr = os.path.join(saver.system_dir, "mpr.dll")
    shutil.copy(mpr, mpr + ".orig")
    shutil.copy(standin, mpr)
    try:
        owner = saver.tool("desktop")[1]
        result = saver.run_exit_code('"%s" /a %s' % (saver.win_path, owner),
                                     env={"WINEDLLOVERRIDES": "mpr=n;mscoree,mshtml="})
        lines = log()
        check(result.get("exit") == "0x00000000" and
              lines == ["change name=SCRSAVE owner=%s reserved=0,0" % owner],
              "win98 /a %s: PwdChangePasswordA called for the owner, exit 0 (%s, %s)"
              % (owner, result, lines))
    finally:
        shutil.move(mpr + ".orig", mpr)
    reg("delete", app_key, "/v", "Version", "/f")


def session_process(name):
    """The busiest process of this Wine session (by WINEPREFIX) whose command line names
    `name` (the launcher's own processes name it too)."""
    found = []
    wanted = ("WINEPREFIX=" + os.environ["WINEPREFIX"]).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read()
            with open("/proc/%s/environ" % entry, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if name.encode() in command and wanted in environment:
            found.append(int(entry))
    return max(found, key=process_cpu_seconds) if found else None


def process_cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def test_measure(saver, render, seconds):
    centre_pointer()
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
    start_capture = capture_frame_area()
    t0, cpu0, server0 = time.time(), process_cpu_seconds(pid), process_cpu_seconds(server)
    time.sleep(seconds)
    end_capture = capture_frame_area()
    t1, cpu1, server1 = time.time(), process_cpu_seconds(pid), process_cpu_seconds(server)
    start_frame = find_frame(render, start_capture, 20000)
    end_frame = find_frame(render, end_capture, 60000)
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
    parser.add_argument("group", choices=["display", "shell", "password", "small", "monitors",
                                          "measure"])
    parser.add_argument("--scr", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--depth", type=int, default=24)
    parser.add_argument("--seconds", type=float, default=30)
    options = parser.parse_args()
    saver = Saver(options.scr, options.tools)
    if options.group == "display":
        test_display(saver, options.render, 32 if options.depth == 24 else options.depth)
    elif options.group == "shell":
        test_shell(saver)
    elif options.group == "password":
        test_password(saver)
    elif options.group == "small":
        test_small_screen(saver)
    elif options.group == "monitors":
        test_monitors(saver, options.render)
    else:
        test_measure(saver, options.render, options.seconds)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
