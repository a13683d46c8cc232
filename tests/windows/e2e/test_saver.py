"""End-to-end tests of zafimu.scr under Wine on an X display, driven by real X input. Each group
is a marker (conftest.py) that tests/windows/CMakeLists.txt runs on the display it needs."""
import os
import shutil
import subprocess
import time

import pytest

from wine_saver import (FRAME_H, FRAME_W, FRAME_X, FRAME_Y, SCREEN_H, SCREEN_W, WM_CLOSE,
                        capture_area, capture_frame_area, centre_pointer, ended_with, find_frame,
                        finish, lit_pixels, monitor_layout, palette_index, reg, run_and_close,
                        xdotool, xlib)

# Messages that must not end the saver: releases, characters, the wheel, non-client mouse input.
NOT_CLOSING_MESSAGES = {"WM_KEYUP": 0x101, "WM_CHAR": 0x102, "WM_SYSKEYUP": 0x105,
                        "WM_LBUTTONUP": 0x202, "WM_RBUTTONUP": 0x205, "WM_MBUTTONUP": 0x208,
                        "WM_LBUTTONDBLCLK": 0x203, "WM_MOUSEWHEEL": 0x20A,
                        "WM_NCMOUSEMOVE": 0xA0, "WM_NCLBUTTONDOWN": 0xA1}
CENTRE_X, CENTRE_Y = SCREEN_W // 2, SCREEN_H // 2


def started_window(saver, *args, env=None):
    """Starts the saver full screen and returns (process, window facts) once its window shows."""
    process = saver.start(*args, env=env)
    facts = saver.wait_for_window()
    assert facts is not None, "expected a saver window for %s, saw none within 20 s" % (args,)
    return process, facts


def described(actions):
    return "; ".join(" ".join(action) for action in actions)


def frame_in_area(render, left, top):
    """The frame shown in the 640x480 area at (left, top), tried for a few seconds; returns
    (frame number or None, last capture)."""
    found, capture = None, None
    for _ in range(6):
        time.sleep(1.0)
        capture = capture_area(left, top, FRAME_W, FRAME_H)
        found = find_frame(render, capture, 20000)
        if found is not None:
            break
    return found, capture


# --- display ------------------------------------------------------------------------------------

@pytest.mark.display
def test_full_screen_window_shows_the_frame(saver, render, depth):
    centre_pointer()
    process, facts = started_window(saver, "/s")
    assert (facts["class"], facts["title"]) == ("WindowsScreenSaverClass", "Screen Saver"), \
        "expected class WindowsScreenSaverClass and title 'Screen Saver', saw %s" % (facts,)
    style, exstyle = int(facts["style"], 16), int(facts["exstyle"], 16)
    assert style & 0x96000000 == 0x96000000 and exstyle & 0x8 == 0x8, \
        "expected a topmost visible popup, saw style 0x%08x, extended 0x%08x" % (style, exstyle)
    assert facts["rect"] == "0,0,%d,%d" % (SCREEN_W, SCREEN_H), \
        "expected the window to cover the screen, saw %s" % facts["rect"]
    assert facts["cursor_handle"] == "0", \
        "expected a hidden cursor, saw cursor handle %s" % facts["cursor_handle"]
    if depth == 8:
        check_palette_display(render)
    else:
        found, capture = frame_in_area(render, FRAME_X, FRAME_Y)
        assert found is not None, \
            "expected the 640x480 area at (%d, %d) to equal a frame of zafimu-render at %d bpp, " \
            "saw no match (%d lit pixels)" % (FRAME_X, FRAME_Y, depth, lit_pixels(capture))
    lit_left = lit_pixels(capture_area(0, 0, FRAME_X, SCREEN_H))
    assert lit_left == 0, "expected nothing left of the frame, saw %d lit pixels" % lit_left
    xdotool("key", "space")
    code = ended_with(process, 15)
    assert code == 0, "expected a key press to end the saver with 0, saw %s" % code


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
    assert lit > 1000 and changed > 1000, \
        "expected the animation to run in the frame area (over 1,000 lit pixels and over 1,000 " \
        "changed within 1 s), saw %d lit and %d changed" % (lit, changed)
    values = set(second[2])
    exact = sum(1 for v in values if palette_index(*second[3][v]) is not None)
    found = find_frame(render, second, 20000)
    print("8 bpp: %d distinct screen pixel values (%d of them exact 3-3-2 palette colours); "
          "exact frame match: %s" % (len(values), exact, found if found is not None else "none"))


# --- shell --------------------------------------------------------------------------------------

def check_dismissal(saver, pointer, not_closing, closing):
    """With the pointer at `pointer` from the start, the actions `not_closing` leave the saver
    running and the actions `closing` end it with 0."""
    xdotool("mousemove", str(pointer[0]), str(pointer[1]))
    time.sleep(0.3)
    process, _ = started_window(saver, "/s")
    time.sleep(1.0)
    for action in not_closing:
        xdotool(*action)
    time.sleep(1.5)
    if not_closing:
        assert process.poll() is None, \
            "expected the saver to run on after %s, saw it end with %s" % (
                described(not_closing), process.poll())
    for action in closing:
        xdotool(*action)
    code = ended_with(process, 15)
    assert code == 0, "expected %s to end the saver with 0, saw %s" % (described(closing), code)
    finish(saver, process)


DISMISSALS = {
    "pointer travel": ([("mousemove", str(CENTRE_X + 2), str(CENTRE_Y + 2))],
                       [("mousemove", str(CENTRE_X + 2), str(CENTRE_Y + 3))]),
    "pointer 5 right": ([], [("mousemove", str(CENTRE_X + 5), str(CENTRE_Y))]),
    "left button": ([], [("mousedown", "1"), ("mouseup", "1")]),
    "right button": ([], [("click", "3")]),
    "middle button": ([], [("click", "2")]),
    "alt key": ([], [("key", "alt+x")]),
    "key": ([], [("keydown", "a"), ("keyup", "a")]),
}


@pytest.mark.shell
@pytest.mark.parametrize("name", DISMISSALS)
def test_input_ends_the_saver(saver, name):
    check_dismissal(saver, (CENTRE_X, CENTRE_Y), *DISMISSALS[name])


@pytest.mark.shell
def test_releases_and_other_messages_leave_it_running(saver):
    """Releases, characters, the wheel and non-client input leave the saver running. The X server
    drops a release without a press, so plain xdotool releases never reach the saver. Instead
    button releases go to the saver's X window as X events (through Wine's X11 driver, like a
    real release), a button press by the same way then shows that this way arrives, and the
    other messages are posted to the saver window."""
    centre_pointer()
    process, _ = started_window(saver, "/s")
    time.sleep(1.0)
    found = subprocess.run(["xdotool", "search", "--name", "^Screen Saver$"],
                           capture_output=True, text=True).stdout.split()
    assert len(found) == 1, "expected one X window of the saver, saw %s" % found
    for button in ("1", "2", "3"):
        xdotool("mouseup", "--window", found[0], button)
    time.sleep(1.5)
    assert process.poll() is None, \
        "expected X releases of buttons 1, 2 and 3 to leave the saver running, saw it end"
    for name, message in NOT_CLOSING_MESSAGES.items():
        assert saver.tool("post", str(message))[0] == 0, "expected %s to be posted" % name
    time.sleep(1.5)
    assert process.poll() is None, "expected the saver to run on after %s, saw it end" % (
        ", ".join(NOT_CLOSING_MESSAGES))
    xdotool("mousedown", "--window", found[0], "1")
    code = ended_with(process, 15)
    assert code == 0, "expected a button press sent the same way to end it with 0, saw %s" % code


@pytest.mark.shell
def test_second_start_leaves_the_first_running(saver):
    centre_pointer()
    first, _ = started_window(saver, "/s")
    result = saver.run_exit_code('"%s" /s' % saver.win_path, wait_ms=15000)
    assert result.get("exit") == "0x00000000", \
        "expected a second /s to exit 0 at once, saw %s" % (result,)
    time.sleep(0.5)
    assert first.poll() is None and saver.window_facts() is not None, \
        "expected the first saver to keep running, saw it end with %s" % first.poll()


@pytest.mark.shell
@pytest.mark.parametrize("line", ['"{path}" /S', '"{path}" -s', '"{path}" s', '"{path}" / s',
                                  '"{path}" /screen', '"{blank_path}" /s',
                                  '"{blank_path}"\t\t/s'])
def test_command_lines_that_run_full_screen(saver, line):
    """Argument forms that run full screen, ended by a close request; tabs between the path and
    the arguments are skipped and the quoted path may hold blanks."""
    centre_pointer()
    command_line = line.format(path=saver.win_path, blank_path=saver.blank_path)
    shown, out = run_and_close(saver, command_line)
    assert shown and "exit=0x00000000" in out, \
        "expected %r to run full screen and exit 0, saw window %s, %s" % (
            command_line, "shown" if shown else "not shown", out)
    time.sleep(0.5)


@pytest.mark.shell
@pytest.mark.parametrize("args", ["/x", "/1", "/\ts", "/p", "/p:{desktop}", "/a", "/a 1234"])
def test_command_lines_that_are_refused(saver, args):
    """/p:HANDLE names a real window: only the colon, read as the end of the number, refuses it."""
    args = args.format(desktop=saver.tool("desktop")[1])
    result = saver.run_exit_code('"%s" %s' % (saver.win_path, args))
    assert result.get("exit") == "0xffffffff" and result.get("window_seen") == "0", \
        "expected %r to exit -1 without a window, saw %s" % (args, result)


@pytest.mark.shell
def test_autoplay_query_means_nothing_here(saver):
    """Outside the Windows 98 personality the AutoPlay query is not registered."""
    centre_pointer()
    process, _ = started_window(saver, "/s")
    time.sleep(1.0)
    answer = saver.tool("sendregistered", "QueryCancelAutoPlay")
    time.sleep(1.5)
    assert answer == (0, "0") and process.poll() is None, \
        "expected the answer 0 and the saver running on, saw %s and exit %s" % (
            answer, process.poll())


@pytest.mark.shell
def test_runs_without_directdraw(saver):
    centre_pointer()
    process, _ = started_window(saver, "/s", env={"WINEDLLOVERRIDES": "ddraw=d;mscoree,mshtml="})
    time.sleep(1.0)
    assert process.poll() is None, "expected the saver to run on, saw exit %s" % process.poll()
    xdotool("key", "space")
    code = ended_with(process, 15)
    assert code == 0, "expected a key press to end it with 0, saw %s" % code


# --- small --------------------------------------------------------------------------------------

@pytest.mark.small
def test_small_screen_shows_the_middle_of_the_frame(saver):
    display = xlib.XOpenDisplay(None)
    width, height = xlib.XDisplayWidth(display, 0), xlib.XDisplayHeight(display, 0)
    xlib.XCloseDisplay(display)
    xdotool("mousemove", str(width // 2), str(height // 2))
    time.sleep(0.3)
    process, _ = started_window(saver, "/s")
    lit = 0
    for _ in range(5):
        time.sleep(1.0)
        lit = lit_pixels(capture_area(width // 2 - 20, height // 2 - 20, 40, 40))
        if lit:
            break
    assert lit > 0, "expected the stream from the frame's centre at the centre of the %dx%d " \
        "screen, saw no lit pixel in its middle 40x40" % (width, height)
    xdotool("key", "space")
    code = ended_with(process, 15)
    assert code == 0, "expected a key press to end it with 0, saw %s" % code


# --- monitors -----------------------------------------------------------------------------------

@pytest.fixture
def monitors(saver):
    """(virtual screen, primary, other) as Windows sees them, in X root coordinates."""
    layout = monitor_layout(saver)
    assert layout is not None and layout[1] is not None and len(layout[2]) == 1, \
        "expected a primary and one other monitor, saw %s" % (layout,)
    return layout[0], layout[1], layout[2][0]


def centre_of(rect):
    return (rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2


@pytest.mark.monitors
def test_frame_on_the_primary_monitor_only(saver, render, monitors):
    virtual, primary, other = monitors
    pw, ph = primary[2] - primary[0], primary[3] - primary[1]
    fx, fy = primary[0] + (pw - FRAME_W) // 2, primary[1] + (ph - FRAME_H) // 2
    xdotool("mousemove", *(str(v) for v in centre_of(primary)))
    time.sleep(0.3)
    process, facts = started_window(saver, "/s")
    assert facts["rect"] == "%d,%d,%d,%d" % virtual, \
        "expected the window to cover both monitors %s, saw %s" % (virtual, facts["rect"])
    found, _ = frame_in_area(render, fx, fy)
    assert found is not None, "expected the 640x480 area at (%d, %d), the primary monitor's " \
        "centre, to equal a frame of zafimu-render, saw no match" % (fx, fy)
    other_lit = lit_pixels(capture_area(other[0], other[1], other[2] - other[0],
                                        other[3] - other[1]))
    around = [capture_area(primary[0], primary[1], pw, fy - primary[1]),
              capture_area(primary[0], fy + FRAME_H, pw, primary[3] - fy - FRAME_H),
              capture_area(primary[0], fy, fx - primary[0], FRAME_H),
              capture_area(fx + FRAME_W, fy, primary[2] - fx - FRAME_W, FRAME_H)]
    around_lit = sum(lit_pixels(area) for area in around)
    assert other_lit == 0 and around_lit == 0, "expected the other monitor and the primary " \
        "outside the frame black, saw %d and %d lit pixels" % (other_lit, around_lit)
    xdotool("key", "space")
    code = ended_with(process, 15)
    assert code == 0, "expected a key press to end it with 0, saw %s" % code


@pytest.mark.monitors
@pytest.mark.parametrize("name", ["pointer travel", "click"])
def test_input_on_the_other_monitor_ends_the_saver(saver, monitors, name):
    cx, cy = centre_of(monitors[2])
    not_closing, closing = {
        "pointer travel": ([("mousemove", str(cx + 2), str(cy + 2))],
                           [("mousemove", str(cx + 2), str(cy + 3))]),
        "click": ([("mouseup", "1")], [("mousedown", "1"), ("mouseup", "1")]),
    }[name]
    check_dismissal(saver, (cx, cy), not_closing, closing)


# --- password -----------------------------------------------------------------------------------

APP_KEY = "HKCU\\Software\\Wine\\AppDefaults\\zafimu.scr"
DESKTOP_KEY = "HKCU\\Control Panel\\Desktop"


class PasswordLog:
    """The stand-in PASSWORD.CPL's record of its calls, and its script of answers."""

    def __init__(self, saver):
        self.path = os.path.join(saver.system_dir, "password-log.txt")
        self.script = os.path.join(saver.system_dir, "password-script.txt")
        self.clear()

    def clear(self):
        if os.path.exists(self.path):
            os.unlink(self.path)

    def lines(self):
        return open(self.path).read().split("\n")[:-1] if os.path.exists(self.path) else []


@pytest.fixture
def windows_98(saver):
    """The saver as Windows 98 runs it, with a stand-in PASSWORD.CPL in the system folder and a
    planted one beside the saver (which would accept anything and must not be loaded)."""
    reg("add", APP_KEY, "/v", "Version", "/d", "win98", "/f")
    standin = os.path.join(saver.tools, "password_standin.dll")
    shutil.copy(standin, os.path.join(saver.system_dir, "PASSWORD.CPL"))
    shutil.copy(standin, os.path.join(saver.dir, "PASSWORD.CPL"))
    yield PasswordLog(saver)
    saver.finish_all()
    reg("delete", APP_KEY, "/v", "Version", "/f")


def saver_state(saver):
    return saver.tool("saverstate")[1]


@pytest.mark.password
def test_password_prompt_refuses_then_accepts(saver, windows_98):
    reg("add", DESKTOP_KEY, "/v", "ScreenSaveUsePassword", "/t", "REG_DWORD", "/d", "1", "/f")
    try:
        with open(windows_98.script, "w") as script:
            script.write("0 2000 1\n1 0 0\n")  # refuse after 2 s, then a close request; accept
        assert saver_state(saver) == "0", \
            "expected the screen-saver-running state off before the run, saw %s" % saver_state(saver)
        centre_pointer()
        process, _ = started_window(saver, "/s")
        time.sleep(1.0)
        assert saver_state(saver) == "1", \
            "expected the screen-saver-running state on while it runs, saw %s" % saver_state(saver)
        xdotool("key", "space")
        time.sleep(0.7)  # the prompt is open now
        state_in_prompt = saver_state(saver)
        xdotool("key", "b")
        xdotool("mousemove", "700", "500")
        xdotool("click", "1")
        time.sleep(2.5)  # the prompt refused, its close request came within the pause
        lines = windows_98.lines()
        assert len(lines) == 1 and lines[0].startswith("verify") and "running=1" in lines[0] \
            and state_in_prompt == "1", "expected one prompt for all that input with the " \
            "running state on, saw %s and the state %s" % (lines, state_in_prompt)
        facts = saver.window_facts()
        assert process.poll() is None and facts is not None, \
            "expected a refused password to keep the saver running, saw exit %s" % process.poll()
        assert facts["cursor_handle"] == "0", \
            "expected the cursor hidden after the refusal, saw handle %s" % facts["cursor_handle"]
        xdotool("key", "space")
        code = ended_with(process, 15)
        lines = windows_98.lines()
        assert code == 0 and len(lines) == 2 and "answer=1" in lines[1], \
            "expected a later key to prompt again and the accepted password to close with 0, " \
            "saw exit %s and %s" % (code, lines)
        assert "planted" not in lines, "expected the planted PASSWORD.CPL unused, saw %s" % lines
        assert saver_state(saver) == "0", \
            "expected the running state off after the run, saw %s" % saver_state(saver)
    finally:
        reg("delete", DESKTOP_KEY, "/v", "ScreenSaveUsePassword", "/f")


@pytest.mark.password
def test_without_password_the_first_close_request_closes(saver, windows_98):
    centre_pointer()
    process, _ = started_window(saver, "/s")
    assert saver_state(saver) == "0", \
        "expected the running state left alone without a password, saw %s" % saver_state(saver)
    saver.tool("post", str(WM_CLOSE))
    code = ended_with(process, 15)
    assert code == 0 and not windows_98.lines(), \
        "expected the first close request to close with 0 and no prompt, saw exit %s and %s" % (
            code, windows_98.lines())


@pytest.mark.password
def test_autoplay_query_closes_without_password(saver, windows_98):
    """A medium inserted while the saver runs: the Windows 98 saver registered the AutoPlay query;
    without a password it lets AutoPlay go on (0) and closes."""
    centre_pointer()
    process, _ = started_window(saver, "/s")
    time.sleep(1.0)
    answer = saver.tool("sendregistered", "QueryCancelAutoPlay")
    code = ended_with(process, 15)
    assert answer == (0, "0") and code == 0, \
        "expected the answer 0 and the saver closed with 0, saw %s and exit %s" % (answer, code)


@pytest.mark.password
def test_password_change_goes_to_mpr(saver, windows_98):
    """The password change with an owner handle, through a stand-in MPR.DLL."""
    mpr = os.path.join(saver.system_dir, "mpr.dll")
    shutil.copy(mpr, mpr + ".orig")
    shutil.copy(os.path.join(saver.tools, "password_standin.dll"), mpr)
    try:
        owner = saver.tool("desktop")[1]
        result = saver.run_exit_code('"%s" /a %s' % (saver.win_path, owner),
                                     env={"WINEDLLOVERRIDES": "mpr=n;mscoree,mshtml="})
        expected = ["change name=SCRSAVE owner=%s reserved=0,0" % owner]
        assert result.get("exit") == "0x00000000" and windows_98.lines() == expected, \
            "expected exit 0 and %s, saw %s and %s" % (expected, result, windows_98.lines())
    finally:
        shutil.move(mpr + ".orig", mpr)
