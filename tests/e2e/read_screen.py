#!/usr/bin/python3
"""Reads an application over the accessibility bus as a screen reader does.

    read_screen.py APP dump            one JSON line per accessible object of APP, in tree order
    read_screen.py APP press NAME      does the press action of the push button named NAME
    read_screen.py APP listen SECONDS  one JSON line per text change APP tells of, for SECONDS; the first
                                       line, "listening", comes once the listener is registered

An object's line gives its depth, role, name, states, its text (the Text interface), its value (the Value
interface) and its actions. Exits 2 when APP is not on the bus, 3 when no such button is found.
"""

import json
import sys

import pyatspi


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == name:
            return app
    return None


def describe(node, depth):
    states = node.getState().getStates()
    line = {
        "depth": depth,
        "role": node.getRoleName(),
        "name": node.name,
        "states": sorted(pyatspi.stateToString(state) for state in states),
    }
    try:
        text = node.queryText()
        line["text"] = text.getText(0, text.characterCount)
    except NotImplementedError:
        pass
    try:
        value = node.queryValue()
        line["value"] = value.currentValue
        line["maximum"] = value.maximumValue
    except NotImplementedError:
        pass
    try:
        action = node.queryAction()
        line["actions"] = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        pass
    return line


def walk(node, depth, visit):
    visit(node, depth)
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, depth + 1, visit)


def listen(app_name, seconds):
    from gi.repository import GLib

    def heard(event):
        source = event.source
        if source is None or source.getApplication() is None or source.getApplication().name != app_name:
            return
        print(json.dumps({"type": event.type, "role": source.getRoleName(), "name": source.name,
                          "text": str(event.any_data)}), flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:text-changed")
    print(json.dumps("listening"), flush=True)
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    return 0


def main():
    app = find_app(sys.argv[1])
    if app is None:
        print("no application named " + sys.argv[1], file=sys.stderr)
        return 2
    if sys.argv[2] == "listen":
        return listen(sys.argv[1], float(sys.argv[3]))
    if sys.argv[2] == "dump":
        walk(app, 0, lambda node, depth: print(json.dumps(describe(node, depth)), flush=True))
        return 0
    wanted = sys.argv[3]
    found = []

    def press_if_named(node, _depth):
        if not found and node.getRoleName() == "push button" and node.name == wanted:
            action = node.queryAction()
            for i in range(action.nActions):
                if action.getName(i).lower() in ("press", "click"):
                    action.doAction(i)
                    found.append(node)

    walk(app, 0, press_if_named)
    return 0 if found else 3


if __name__ == "__main__":
    sys.exit(main())
