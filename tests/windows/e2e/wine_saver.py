"""The Windows saver under Wine for the end-to-end tests: the saver and test tools installed in
the session's prefix, X input through xdotool, screen captures through Xlib and frame numbers
through zafimu-render. Runs inside a Wine session (tests/harness/wine-session.sh: DISPLAY and
WINEPREFIX set)."""
import ctypes
import os
import shutil
import subprocess
import tempfile
import time

SCREEN_W, SCREEN_H = 1024, 768
FRAME_W, FRAME_H = 640, 480
FRAME_X, FRAME_Y = (SCREEN_W - FRAME_W) // 2, (SCREEN_H - FRAME_H) // 2
WM_CLOSE = 16
# Where the saver reads its enlargement, the DWORD value Scale.
SCALE_KEY = "HKCU\\Software\\zafimu"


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
        self.started = []

    def start(self, *args, env=None):
        full_env = dict(os.environ, **(env or {}))
        process = subprocess.Popen(["wine", self.win_path, *args], env=full_env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.started.append(process)
        return process

    def finish_all(self):
        """Ends every saver this object started that still runs."""
        for process in self.started:
            finish(self, process)
        self.started = []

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


def downsample(capture, multiple):
    """The top-left pixel of every multiple x multiple block of a capture of an enlarged frame,
    as a capture of the frame's own size."""
    if multiple == 1:
        return capture
    bpp, masks, rows, colours = capture
    step = bpp // 8
    code = {1: "B", 2: "H", 4: "I"}[step]
    row_bytes = FRAME_W * multiple * step
    picked = []
    for y in range(FRAME_H):
        row = memoryview(rows)[y * multiple * row_bytes:(y * multiple + 1) * row_bytes]
        picked.append(row.cast(code)[::multiple].tobytes())
    return bpp, masks, b"".join(picked), colours


def lit_pixels(capture):
    """Pixels that are not black."""
    bpp, _, rows, colours = capture
    if colours:
        return sum(1 for value in rows if colours[value] != (0, 0, 0))
    step = bpp // 8
    return sum(1 for i in range(0, len(rows), step) if any(rows[i:i + step]))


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


def reg(*args):
    subprocess.run(["wine", "reg", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def set_scale(kind, data):
    """The saver's Scale value, as `reg add` of that type and data sets it."""
    reg("add", SCALE_KEY, "/v", "Scale", "/t", kind, "/d", data, "/f")


def clear_scale():
    """No Scale value (there may be none to delete)."""
    subprocess.run(["wine", "reg", "delete", SCALE_KEY, "/v", "Scale", "/f"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def centred_frame(primary, multiple):
    """The area (left, top, width, height) of the frame enlarged `multiple` times at the centre
    of the primary monitor (left, top, right, bottom)."""
    width, height = FRAME_W * multiple, FRAME_H * multiple
    return ((primary[0] + primary[2] - width) // 2, (primary[1] + primary[3] - height) // 2,
            width, height)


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


def enlarge(capture, multiple):
    """Each pixel of a frame-sized capture as a multiple x multiple square, as row bytes."""
    bpp, _, rows, _ = capture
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
    args = frame_file_for_renderer(capture, shown_path)
    subprocess.run([render, *args, "--frames", str(frame), "--scale", str(multiple), "--raw",
                    wanted_path], check=True, stdout=subprocess.DEVNULL)
    with open(shown_path, "rb") as shown, open(wanted_path, "rb") as wanted:
        return shown.read() == wanted.read()


def black(area):
    """Whether a captured area is all black; byte counts rather than a loop over pixels, as the
    areas of a 3840x2160 screen are large."""
    _, _, rows, colours = area
    if colours is not None:
        lit = bytes(0 if colours[i] == (0, 0, 0) else 1 for i in range(256))
        rows = rows.translate(lit)
    return rows.count(0) == len(rows)


def around(rect, inner):
    """The parts of rect (left, top, right, bottom) around inner, as (x, y, w, h)."""
    left, top, right, bottom = rect
    il, it, ir, ib = inner
    parts = [(left, top, right - left, it - top), (left, ib, right - left, bottom - ib),
             (left, it, il - left, ib - it), (ir, it, right - ir, ib - it)]
    return [p for p in parts if p[2] > 0 and p[3] > 0]


def look_for_frame(render, depth, area, multiple, work_dir):
    """Tries for a few seconds to find the enlarged frame in the area; returns (found, what was
    seen last)."""
    seen = ""
    # At 8 bits many particle colours show as black; the stream needs a few seconds to spread.
    time.sleep(4.0 if depth == 8 else 0.0)
    for _ in range(6):
        time.sleep(1.0)
        capture = capture_area(*area)
        small = downsample(capture, multiple)
        if depth == 8:
            lit = lit_pixels(small)
            exact = enlarge(small, multiple) == capture[2]
            # Well above the few lit pixels of a frame that has just begun, well below the
            # 1,100 or more that show after five seconds.
            seen = "%d lit frame pixels, the blocks %s" % (
                lit, "one colour each" if exact else "not one colour each")
            if lit > 300 and exact:
                return True, seen
            continue
        frame = find_frame(render, small, 20000)
        if frame is None:
            seen = "no frame of the animation in the blocks' corners, %d of them lit" % (
                lit_pixels(small))
            continue
        if equals_renderer(render, capture, frame, multiple, work_dir):
            return True, "frame %d" % frame
        seen = "frame %d in the blocks' corners, but the area differs from zafimu-render " \
               "--scale %d of it" % (frame, multiple)
    return False, seen
