#!/usr/bin/env python3
"""Reads what xscreensaver-settings shows, through its accessibility tree (AT-SPI), and checks
that it took zafimu's label, description and options from the installed settings description,
and that it read the options of the programs line into them.

Usage: settings_probe.py ZAFIMU_XML PROGRAMS_LINE
The settings program must be running on the same session bus with PROGRAMS_LINE (which gives the
slider's option) as zafimu's line in ~/.xscreensaver. Prints one line per check; exits 1 on the
first failure.
"""
import sys
import time
import xml.etree.ElementTree as ElementTree

import pyatspi

def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def normalised(text):
    return " ".join(text.split())


def nodes(root):
    """Every accessible below root, depth first."""
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        try:
            stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        except Exception:  # a node that went away while we walked
            pass


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except Exception:
        return ""


def wait_for(what, find, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.25)
    fail(f"xscreensaver-settings never showed {what}")


def settings_program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "xscreensaver-settings":
            return app
    return None


def find(root, role, name=None, text=None):
    for node in nodes(root):
        if node.getRoleName() != role:
            continue
        if name is not None and node.name != name:
            continue
        if text is not None and normalised(text_of(node)) != text:
            continue
        return node
    return None


def main():
    description = ElementTree.parse(sys.argv[1]).getroot()
    label = description.get("_label")
    blurb = normalised(description.findtext("_description"))
    slider = description.find("number")
    booleans = description.findall("boolean")
    words = sys.argv[2].split()
    # The slider's option ("-delay %") and its value on the programs line.
    option = slider.get("arg").split()[0]
    if option not in words[:-1]:
        fail(f"the programs line '{sys.argv[2]}' does not give {option}")
    given = float(words[words.index(option) + 1])

    app = wait_for("itself", settings_program)
    wait_for(f"'{label}' in its list", lambda: find(app, "table cell", name=label))
    print(f"ok: the list of display modes shows '{label}'")
    wait_for(
        f"the description of {label}", lambda: find(app, "label", text=blurb))
    print(f"ok: it shows the description of {label} ({len(blurb)} characters)")

    button = wait_for("its Settings button", lambda: find(app, "push button", name="Settings..."))
    button.queryAction().doAction(0)
    dialog_name = f"XScreenSaver: {label} Settings"

    def settings_dialog():
        for frame in (n for n in app if n is not None):
            if frame.name == dialog_name and find(frame, "slider") is not None:
                return frame
        return None

    dialog = wait_for(f"the settings dialog '{dialog_name}'", settings_dialog)
    if find(dialog, "label", text=slider.get("_label")) is None:
        fail(f"the settings dialog has no control labelled '{slider.get('_label')}'")
    value = find(dialog, "slider").queryValue().currentValue
    low, high = float(slider.get("low")), float(slider.get("high"))
    shown = low + high - given if slider.get("convert") == "invert" else given
    if value != shown:
        fail(f"the '{slider.get('_label')}' slider stands at {value:g}, not {shown:g} for "
             f"{option} {given:g}")
    print(f"ok: the '{slider.get('_label')}' slider stands at {value:g} for {option} {given:g}")
    for boolean in booleans:
        name = boolean.get("_label")
        box = find(dialog, "check box", name=name)
        if box is None:
            fail(f"the settings dialog has no check box '{name}'")
        ticked = box.getState().contains(pyatspi.STATE_CHECKED)
        if boolean.get("arg-set") is not None:
            wanted = boolean.get("arg-set") in words
        else:
            wanted = boolean.get("arg-unset") not in words
        if ticked != wanted:
            fail(f"the check box '{name}' is {'' if ticked else 'not '}ticked for "
                 f"'{sys.argv[2]}'")
        print(f"ok: the check box '{name}' is {'' if ticked else 'not '}ticked, as the "
              "programs line says")


main()
