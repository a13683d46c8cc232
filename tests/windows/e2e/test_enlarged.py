"""End-to-end tests of the full-screen saver's whole-number enlargement (the Scale value in the
registry) under Wine: the frame at the expected multiple, centred on the primary monitor, equal
byte for byte to `zafimu-render --scale K` of the frame the animation has reached (at 8 bits,
where Wine shows the palette inexactly, every KxK block one colour), and black around it on
every monitor. Each display runs the cases of its primary monitor's size, picked with -k."""
import os
import subprocess
import time

import pytest

from wine_saver import (around, black, capture_area, centred_frame, clear_scale, ended_with,
                        look_for_frame, monitor_layout, set_scale, xdotool)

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


def case_id(case):
    """A name that -k can pick by screen size and setting, e.g. 1920x1080-on_file-2x."""
    (width, height), setting, multiple = case
    if setting is None:
        name = "no_value"
    elif isinstance(setting, str):
        name = "on_file" if setting == ON_FILE else "off_file"
    else:
        name = "%s_%s" % (setting[0].lower().replace("reg_", ""), setting[1])
    return "%dx%d-%s-%dx" % (width, height, name, multiple)


def described(setting):
    if setting is None:
        return "no Scale value"
    if isinstance(setting, str):
        return setting
    return "Scale %s %s" % setting


@pytest.fixture
def scale_value():
    """Starts without a Scale value and leaves none behind for the other tests of the session."""
    clear_scale()
    yield
    clear_scale()


def apply_setting(setting, registry_files, work_dir):
    if setting is None:
        return
    if not isinstance(setting, str):
        set_scale(*setting)
        return
    # As the download has it: Windows line ends.
    with open(os.path.join(registry_files, setting), "rb") as f:
        text = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    path = os.path.join(work_dir, setting)
    with open(path, "wb") as f:
        f.write(text)
    if setting == OFF_FILE:
        set_scale("REG_DWORD", "0")  # something for it to remove
    # What a double click on the file does, without the question.
    windows_path = subprocess.run(["winepath", "-w", path], capture_output=True, text=True,
                                  check=True).stdout.strip()
    subprocess.run(["wine", "regedit", "/S", windows_path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


@pytest.mark.enlarged
@pytest.mark.parametrize("size, setting, multiple", CASES, ids=[case_id(c) for c in CASES])
def test_frame_shows_at_the_multiple(saver, render, depth, registry_files, scale_value,
                                     tmp_path, size, setting, multiple):
    layout = monitor_layout(saver)
    assert layout is not None and layout[1] is not None, \
        "expected Windows to report a primary monitor, saw %s" % (layout,)
    _, primary, others = layout
    primary_size = (primary[2] - primary[0], primary[3] - primary[1])
    assert primary_size == size, "expected a %dx%d primary monitor for this case, saw %dx%d" % (
        size + primary_size)
    apply_setting(setting, registry_files, str(tmp_path))
    area = centred_frame(primary, multiple)
    fx, fy, fw, fh = area
    xdotool("mousemove", str((primary[0] + primary[2]) // 2), str((primary[1] + primary[3]) // 2))
    time.sleep(0.3)
    process = saver.start("/s")
    assert saver.wait_for_window() is not None, \
        "expected a saver window with %s, saw none within 20 s" % described(setting)

    found, seen = look_for_frame(render, depth, area, multiple, str(tmp_path))
    wanted = "every %dx%d block one colour and the frame lit" % (multiple, multiple) \
        if depth == 8 else "equal to zafimu-render --scale %d of a frame" % multiple
    assert found, "expected with %s at %d bpp the %dx%d area at (%d, %d) %s, saw %s" % (
        described(setting), depth, fw, fh, fx, fy, wanted, seen)

    areas = around(primary, (fx, fy, fx + fw, fy + fh))
    areas += [(o[0], o[1], o[2] - o[0], o[3] - o[1]) for o in others]
    lit_areas = [a for a in areas if not black(capture_area(*a))]
    assert not lit_areas, "expected black outside the %dx%d frame at (%d, %d) on every " \
        "monitor, saw lit pixels in the areas (x, y, w, h) %s" % (fw, fh, fx, fy, lit_areas)

    xdotool("key", "space")
    code = ended_with(process, 15)
    assert code == 0, "expected a key press to end the saver with 0, saw %s" % code
