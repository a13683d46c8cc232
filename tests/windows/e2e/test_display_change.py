"""End-to-end test of a change of the display mode under the running full-screen saver, as a
game or a new monitor makes it: in Wine's own desktop (one X window whose mode programs can
change), the saver covers the new screen and shows the frame centred on it again, at the multiple
the Scale value asks for on the new size, byte for byte zafimu-render's frame, black around it."""
import time

import pytest

from wine_saver import (around, black, capture_area, centred_frame, clear_scale, ended_with,
                        look_for_frame, monitor_layout, set_scale, xdotool)

# (mode, multiple with Scale 0: the largest that fits), in the order the test changes to them.
MODES = [((1920, 1080), 2), ((1024, 768), 1), ((1920, 1080), 2)]


def wait_for_screen(saver, size, timeout=20.0):
    """The primary monitor once Windows reports it at `size`, else what it reported last."""
    end = time.time() + timeout
    primary = None
    while time.time() < end:
        layout = monitor_layout(saver)
        primary = layout[1] if layout else None
        if primary and (primary[2] - primary[0], primary[3] - primary[1]) == size:
            return primary
        time.sleep(0.5)
    return primary


def wait_for_window_rect(saver, rect, timeout=20.0):
    """The saver window's rectangle once it is `rect` (left, top, right, bottom), else the last."""
    end = time.time() + timeout
    seen = None
    while time.time() < end:
        facts = saver.window_facts()
        seen = tuple(int(v) for v in facts["rect"].split(",")) if facts else None
        if seen == rect:
            break
        time.sleep(0.5)
    return seen


@pytest.mark.display_change
def test_frame_is_placed_again_after_a_change_of_mode(saver, render, depth, tmp_path):
    clear_scale()
    set_scale("REG_DWORD", "0")
    try:
        xdotool("mousemove", "960", "540")
        time.sleep(0.3)
        process = saver.start("/s")
        assert saver.wait_for_window() is not None, "expected a saver window, saw none in 20 s"
        for step, (size, multiple) in enumerate(MODES):
            if step > 0:
                code, out = saver.tool("mode", str(size[0]), str(size[1]))
                assert code == 0, "expected the mode %dx%d to be set, saw %s" % (size + (out,))
            primary = wait_for_screen(saver, size)
            assert primary is not None and primary[2:] == size, \
                "expected a %dx%d screen, saw %s" % (size + (primary,))
            rect = wait_for_window_rect(saver, (0, 0) + size)
            assert rect == (0, 0) + size, \
                "expected the saver window to cover the %dx%d screen, saw %s" % (size + (rect,))
            area = centred_frame(primary, multiple)
            found, seen = look_for_frame(render, depth, area, multiple, str(tmp_path))
            assert found, "expected on %dx%d the frame at %dx at %s, equal to zafimu-render " \
                "--scale %d of a frame, saw %s" % (size + (multiple, area[:2], multiple, seen))
            fx, fy, fw, fh = area
            lit = [a for a in around(primary, (fx, fy, fx + fw, fy + fh))
                   if not black(capture_area(*a))]
            assert not lit, "expected black around the frame on %dx%d, saw lit pixels in the " \
                "areas (x, y, w, h) %s" % (size + (lit,))
        xdotool("key", "space")
        code = ended_with(process, 15)
        assert code == 0, "expected a key press to end the saver with 0, saw %s" % code
    finally:
        clear_scale()
