"""Options and fixtures of the saver's end-to-end tests: the saver, its test tools and the
renderer come from the command line (tests/windows/CMakeLists.txt passes them); each group of
tests is a marker, chosen with -m for the display the session gives it."""
import os

import pytest

from wine_saver import Saver

GROUPS = {
    "display": "the full-screen window and a frame compared pixel for pixel with zafimu-render",
    "shell": "dismissal by input, single instance, exit codes of the argument forms, no DirectDraw",
    "password": "the Windows 98 personality with a stand-in PASSWORD.CPL and MPR.DLL",
    "small": "a screen smaller than the frame shows the frame's middle",
    "monitors": "two monitors: the frame whole on the primary one, the other black, input on "
                "either ends the saver",
    "enlarged": "the Scale value in the registry: the frame enlarged a whole number of times, "
                "centred on the primary monitor, black around it",
    "display_change": "the display mode changed under the running saver: the frame placed and "
                      "enlarged again for the new screen",
}


def pytest_addoption(parser):
    parser.addoption("--scr", required=True, help="zafimu.scr")
    parser.addoption("--tools", required=True, help="the folder of wintool.exe and the stand-in")
    parser.addoption("--render", required=True, help="zafimu-render of a native build")
    parser.addoption("--depth", type=int, default=24, help="the X display's depth")
    parser.addoption("--registry-files", help="the folder of enlarge-on.reg and enlarge-off.reg")


def pytest_configure(config):
    for name, description in GROUPS.items():
        config.addinivalue_line("markers", "%s: %s" % (name, description))


@pytest.fixture(scope="session")
def saver_files(request):
    return Saver(request.config.getoption("--scr"), request.config.getoption("--tools"))


@pytest.fixture
def saver(saver_files):
    """The installed saver; whatever saver a test left running is ended after it."""
    yield saver_files
    saver_files.finish_all()


@pytest.fixture(scope="session")
def render(request):
    path = request.config.getoption("--render")
    assert os.access(path, os.X_OK), \
        "expected zafimu-render at %s (build the native preset first), saw none" % path
    return path


@pytest.fixture(scope="session")
def depth(request):
    """Bits per pixel of the screen: a 24-bit X display shows 32-bit pixels."""
    depth = request.config.getoption("--depth")
    return 32 if depth == 24 else depth


@pytest.fixture(scope="session")
def registry_files(request):
    folder = request.config.getoption("--registry-files")
    assert folder and os.path.isfile(os.path.join(folder, "enlarge-on.reg")), \
        "expected --registry-files to name the folder of enlarge-on.reg, saw %r" % (folder,)
    return folder
