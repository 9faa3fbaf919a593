"""The main window on a screen smaller than its layout, as its user meets it, read through AT-SPI.

Run by small_screen.sh, inside a session with an accessibility bus, with the program started
on $DISPLAY at the given scale. Positions on the bus are layout pixels. Every wait is bounded;
the first failed check ends the run with status 1.

- From the first field, Tab runs through every control of the settings panel and "More options"
  and back to the first field; each control, once it has the focus, lies wholly inside the
  panel's frame and on the screen, so it can be seen and clicked.
- The wheel over a field scrolls the panel, and back.
- The four readout labels lie inside the readout strip's frame and on the screen, and none
  covers another.
"""

import argparse
import subprocess
import time

import pyatspi

from atspi_support import check, fail, wait_for

FIELDS = [
    "CPU Min", "CPU Max/Ideal", "CPU Graph min", "CPU Maximum multiplier",
    "Memory Min", "Memory Max/Ideal", "Memory Graph min",
    "LDT Min", "LDT Max/Ideal", "LDT Graph min",
    "HTT Graph min", "HTT Graph max",
]
BUTTON = "More options"
READOUT = [
    "HTT under the cursor",
    "Memory clock and ratio under the cursor",
    "CPU clock and multiplier under the cursor",
    "LDT clock and multiplier under the cursor",
]
FRAME = 1  # both panels draw a frame one pixel wide inside their edges




def role(node):
    return node.getRoleName()


def descendants(node, predicate):
    return pyatspi.findAllDescendants(node, predicate)


def rect(node):
    """The node's extents as (left, top, right, bottom), right and bottom exclusive."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.x + box.width, box.y + box.height)


def inset(r, by):
    return (r[0] + by, r[1] + by, r[2] - by, r[3] - by)


def meet(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def inside(r, room):
    return room[0] <= r[0] and room[1] <= r[1] and r[2] <= room[2] and r[3] <= room[3]


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def show(r):
    return "%dx%d+%d+%d" % (r[2] - r[0], r[3] - r[1], r[0], r[1])


def focused(nodes):
    for node in nodes:
        node.clearCache()
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True, timeout=10)


def find_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Ratiowise":
            return app
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scale", type=int, required=True)
    parser.add_argument("--screen-width", type=int, required=True)
    parser.add_argument("--screen-height", type=int, required=True)
    args = parser.parse_args()
    scale = args.scale
    screen = (0, 0, args.screen_width // scale, args.screen_height // scale)

    app = wait_for("the application Ratiowise on the accessibility bus", find_app, 30)
    window = wait_for("a window titled Ratiowise", lambda: next(
        (w for w in app if w is not None and role(w) == "frame" and w.name == "Ratiowise"),
        None))
    fields = wait_for("the twelve fields", lambda: descendants(
        window, lambda n: role(n) in ("text", "entry")) if len(descendants(
            window, lambda n: role(n) in ("text", "entry"))) == len(FIELDS) else None)
    by_name = {f.name: f for f in fields}
    check(sorted(by_name) == sorted(FIELDS), "fields: %s" % sorted(by_name))
    buttons = descendants(window, lambda n: role(n) == "push button" and n.name == BUTTON)
    check(len(buttons) == 1, "%d buttons named %s" % (len(buttons), BUTTON))
    route_nodes = [by_name[name] for name in FIELDS] + buttons
    panels = {p.name: p for p in descendants(window, lambda n: role(n) == "panel")}
    check(set(panels) == {"Settings", "Readout"}, "panels: %s" % sorted(panels))
    shown = meet(rect(window), screen)

    # The settings: the view is the inside of the panel's frame, on the screen.
    view = meet(inset(rect(panels["Settings"]), FRAME), shown)
    first = route_nodes[0]
    box = rect(first)
    check(inside(box, view), "%s at %s is not inside the settings' view %s at the start"
          % (FIELDS[0], show(box), show(view)))
    xdotool("mousemove", (box[0] + box[2]) // 2 * scale, (box[1] + box[3]) // 2 * scale,
            "click", "1")
    wait_for("the focus in " + FIELDS[0],
             lambda: focused(route_nodes) is not None and focused(route_nodes).name == FIELDS[0])
    route = FIELDS[1:] + [BUTTON, FIELDS[0]]
    unseen = []
    for name in route:
        xdotool("key", "Tab")
        node = wait_for("the focus on " + name,
                        lambda: (focused(route_nodes) if focused(route_nodes) is not None and
                                 focused(route_nodes).name == name else None))
        # The panel scrolls as the focus moves: give it a moment to show the control.
        deadline = time.monotonic() + 2
        while not inside(rect(node), view) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not inside(rect(node), view):
            unseen.append("%s at %s" % (name, show(rect(node))))
    check(not unseen, "with the focus, outside the settings' view %s: %s"
          % (show(view), "; ".join(unseen)))

    # The wheel over a field scrolls the panel (the toolkit hands it from the field on to the
    # panel): the first field, in view with the focus back in it, moves up.
    top = rect(first)[1]
    box = rect(first)
    xdotool("mousemove", (box[0] + box[2]) // 2 * scale, (box[1] + box[3]) // 2 * scale,
            "click", "5")
    wait_for("the wheel to scroll the settings", lambda: rect(first)[1] < top, 5)
    xdotool("click", "4")
    wait_for("the wheel to scroll the settings back", lambda: rect(first)[1] == top, 5)

    # The readout: every label inside the strip's frame, on the screen, and clear of the others.
    strip = meet(inset(rect(panels["Readout"]), FRAME), shown)
    labels = {}
    for label in descendants(panels["Readout"], lambda n: role(n) == "label"):
        labels[label.description] = label
    check(sorted(labels) == sorted(READOUT), "readout labels: %s" % sorted(labels))
    places = [(d, rect(labels[d])) for d in READOUT]
    faults = ["'%s' at %s" % (labels[d].name, show(r)) for d, r in places
              if not inside(r, strip)]
    check(not faults, "outside the readout strip %s: %s" % (show(strip), "; ".join(faults)))
    for i, (d, r) in enumerate(places):
        for e, s in places[i + 1:]:
            check(not overlap(r, s), "'%s' at %s covers '%s' at %s"
                  % (labels[d].name, show(r), labels[e].name, show(s)))

    print("small screen: %d controls shown in the settings' view %s as the focus reached them;"
          " the readout %s" % (len(route), show(view),
                               ", ".join("%s" % show(r) for _, r in places)))


if __name__ == "__main__":
    main()
