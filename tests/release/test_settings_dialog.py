"""Reads what xscreensaver-settings shows, through its accessibility tree (AT-SPI), and checks
that it took zafimu's label, description and options from the installed settings description,
and that it read the options of the programs line into them (the picture's file into its field,
beside a button that opens a file chooser). Run by pytest from package_test.sh,
with the settings program running on the same session bus.

Environment: ZAFIMU_XML, the installed settings description; PROGRAMS_LINE, zafimu's line in
~/.xscreensaver (which gives the slider's option).
"""
import os
import re
import time
import xml.etree.ElementTree as ElementTree

import pyatspi
import pytest


def fail(message):
    pytest.fail(message, pytrace=False)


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
    fail(f"expected xscreensaver-settings to show {what} within {seconds} s, saw nothing")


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


def test_settings_program_shows_zafimu_as_described():
    programs_line = os.environ["PROGRAMS_LINE"]
    description = ElementTree.parse(os.environ["ZAFIMU_XML"]).getroot()
    label = description.get("_label")
    # The settings program shows each paragraph of the description as a label of its own.
    paragraphs = [normalised(p) for p in re.split(r"\n\s*\n", description.findtext("_description"))
                  if p.strip()]
    slider = description.find("number")
    booleans = description.findall("boolean")
    files = description.findall("file")
    words = programs_line.split()
    # The slider's option ("-delay %") and its value on the programs line.
    option = slider.get("arg").split()[0]
    if option not in words[:-1]:
        fail(f"expected the programs line '{programs_line}' to give {option}, saw it without")
    given = float(words[words.index(option) + 1])

    app = wait_for("itself", settings_program)
    wait_for(f"'{label}' in its list", lambda: find(app, "table cell", name=label))
    print(f"ok: the list of display modes shows '{label}'")
    for number, paragraph in enumerate(paragraphs, 1):
        wait_for(f"paragraph {number} of the description of {label}",
                 lambda text=paragraph: find(app, "label", text=text))
    print(f"ok: it shows the description of {label} ({len(paragraphs)} paragraphs, "
          f"{sum(map(len, paragraphs))} characters)")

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
        fail(f"expected a control labelled '{slider.get('_label')}' in the settings dialog, "
             "saw none")
    value = find(dialog, "slider").queryValue().currentValue
    low, high = float(slider.get("low")), float(slider.get("high"))
    shown = low + high - given if slider.get("convert") == "invert" else given
    if value != shown:
        fail(f"expected the '{slider.get('_label')}' slider at {shown:g} for {option} "
             f"{given:g}, saw it at {value:g}")
    print(f"ok: the '{slider.get('_label')}' slider stands at {value:g} for {option} {given:g}")
    for boolean in booleans:
        name = boolean.get("_label")
        box = find(dialog, "check box", name=name)
        if box is None:
            fail(f"expected a check box '{name}' in the settings dialog, saw none")
        ticked = box.getState().contains(pyatspi.STATE_CHECKED)
        if boolean.get("arg-set") is not None:
            wanted = boolean.get("arg-set") in words
        else:
            wanted = boolean.get("arg-unset") not in words
        if ticked != wanted:
            fail(f"expected the check box '{name}' {'' if wanted else 'not '}ticked for "
                 f"'{programs_line}', saw it {'' if ticked else 'not '}ticked")
        print(f"ok: the check box '{name}' is {'' if ticked else 'not '}ticked, as the "
              "programs line says")
    for field in files:
        name = field.get("_label")
        option = field.get("arg").split()[0]
        given = words[words.index(option) + 1] if option in words[:-1] else ""
        if find(dialog, "label", text=normalised(name)) is None:
            fail(f"expected a field labelled '{name}' in the settings dialog, saw none")
        if find(dialog, "text", text=given) is None:
            texts = [text_of(n) for n in nodes(dialog) if n.getRoleName() == "text"]
            fail(f"expected a text field holding '{given}' for {option}, saw {texts}")
        buttons = [n.name for n in nodes(dialog) if n.getRoleName() == "push button"]
        if not any(b.lower().startswith("browse") for b in buttons):
            fail(f"expected a Browse button beside '{name}', saw the buttons {buttons}")
        print(f"ok: the field '{name}' holds '{given}' for {option}, with a Browse button")

