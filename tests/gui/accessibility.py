"""What a screen reader finds in the running program, read through AT-SPI (pyatspi).

Run by accessibility.sh, inside a session with an accessibility bus, with the program started
on $DISPLAY. Every wait is bounded; the first failed check ends the run with status 1.
"""

import argparse
import csv
import json
import subprocess

import pyatspi

from atspi_support import check, fail, wait_for

FIELDS = [
    "CPU Min", "CPU Max/Ideal", "CPU Graph min", "CPU Maximum multiplier",
    "Memory Min", "Memory Max/Ideal", "Memory Graph min",
    "LDT Min", "LDT Max/Ideal", "LDT Graph min",
    "HTT Graph min", "HTT Graph max",
]
FIELD_TEXTS = ["2200", "2400", "2050", "10.0", "240", "260", "200", "800", "1000", "600",
               "200", "300"]
READOUT = {  # description -> caption at start
    "HTT under the cursor": "HTT = 123.4",
    "LDT clock and multiplier under the cursor": "LDT = 1234.5 (multiplier 3.4)",
    "CPU clock and multiplier under the cursor": "CPU = 1234.5 (multiplier 24.5)",
    "Memory clock and ratio under the cursor": "Mem = 123.4 (ratio 11:12 or 183MHz)",
}
READOUT_KEYS = {  # description -> key of the command line's table
    "HTT under the cursor": "lblHTT",
    "LDT clock and multiplier under the cursor": "lblLDT",
    "CPU clock and multiplier under the cursor": "lblCPU",
    "Memory clock and ratio under the cursor": "lblMem",
}
RATIOS = ["1:1 or 200MHz", "11:12 or 183MHz", "5:6 or 166MHz", "3:4 or 150MHz",
          "5:7 or 143MHz", "2:3 or 133MHz", "5:8 or 125MHz", "1:2 or 100MHz"]
RATIO_TICKS = [True, False, True, False, False, True, False, True]
LDT_MULTS = ["1.0x", "1.5x", "2.0x", "2.5x", "3.0x", "4.0x", "5.0x"]
LDT_TICKS = [False, False, True, True, True, True, True]




def fresh(node):
    """The node with its cached name, description and states dropped, so reads are live."""
    node.clearCache()
    return node


def role(node):
    return node.getRoleName()


def descendants(node, predicate):
    return pyatspi.findAllDescendants(node, predicate)


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def has_state(node, state):
    return fresh(node).getState().contains(state)


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "Ratiowise":
            return app
    return None


def top_level(app, title):
    for window in fresh(app):
        if window is not None and role(window) == "frame" and window.name == title:
            return window
    return None


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True, timeout=10)


def click_on(node, to_screen):
    box = extents(node)
    xdotool("mousemove", to_screen(box.x + box.width // 2), to_screen(box.y + box.height // 2),
            "click", "1")


def focused(nodes):
    for node in nodes:
        if has_state(node, pyatspi.STATE_FOCUSED):
            return node
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scale", type=int, required=True)
    parser.add_argument("--columns", required=True)
    parser.add_argument("--spots", required=True)
    args = parser.parse_args()
    scale = args.scale
    with open(args.columns, encoding="utf-8") as f:
        columns = [json.loads(line) for line in f]
    with open(args.spots, encoding="utf-8", newline="") as f:
        spot_rows = [[row["Rank"], row["HTT to set"], row["CPU (readout)"],
                      row["Mem (readout)"], row["LDT (readout)"]] for row in csv.DictReader(f)]

    app = wait_for("the application Ratiowise on the accessibility bus", find_app, 30)
    window = wait_for("a window titled Ratiowise", lambda: top_level(app, "Ratiowise"))
    # The window is built before it shows: wait until its controls are there.
    wait_for("the twelve fields", lambda: len(descendants(
        window, lambda n: role(n) in ("text", "entry"))) == 12)

    # Qt reports positions on the bus in layout pixels (Qt 6.4) or in device pixels (later
    # versions); the chart area, 559 layout pixels wide, tells which. `to_screen` turns a
    # reported position into the device pixels that xdotool uses.
    charts = descendants(window, lambda n: role(n) == "chart")
    check(len(charts) == 1, "%d charts" % len(charts))
    chart = charts[0]
    unit = extents(chart).width // 559
    check(unit in (1, scale), "the chart area is %d wide on the bus" % extents(chart).width)

    def to_screen(value):
        return value * scale // unit

    # The twelve fields: named by group and caption, editable, holding their start texts. Read
    # from top to bottom on screen, they come in the order that Tab takes.
    fields = descendants(window, lambda n: role(n) in ("text", "entry"))
    fields.sort(key=lambda n: (extents(n).y, extents(n).x))
    check([f.name for f in fields] == FIELDS,
          "field names from top to bottom: %s" % [f.name for f in fields])
    for field, text in zip(fields, FIELD_TEXTS):
        state = field.getState()
        check(state.contains(pyatspi.STATE_EDITABLE), field.name + " is not editable")
        check(state.contains(pyatspi.STATE_FOCUSABLE), field.name + " is not focusable")
        value = field.queryText().getText(0, -1)
        check(value == text, "%s holds '%s', not '%s'" % (field.name, value, text))
        box = extents(field)
        # 49 x 22 layout pixels, whatever the scale.
        check((box.width, box.height) == (49 * unit, 22 * unit),
              "%s is %dx%d on screen" % (field.name, box.width, box.height))
        labels = [t.name for r in field.getRelationSet()
                  if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        caption = field.name.split(" ", 1)[1]
        check(labels == [caption], "%s is labelled by %s" % (field.name, labels))

    # The readout: labels named by their caption, each saying what it reads.
    readout = {}
    for label in descendants(window, lambda n: role(n) == "label"):
        if label.description in READOUT:
            readout[label.description] = label
    check(set(readout) == set(READOUT), "readout labels: %s" % sorted(readout))
    for description, caption in READOUT.items():
        check(readout[description].name == caption,
              "'%s' reads '%s'" % (description, readout[description].name))

    # The panels are panels named after what they hold.
    panels = sorted(p.name for p in descendants(window, lambda n: role(n) == "panel"))
    check(panels == ["Readout", "Settings"], "panels: %s" % panels)

    # The chart: a chart named "Chart", with a description, as wide as its device pixels.
    check(chart.name == "Chart", "the chart is named '%s'" % chart.name)
    check("HTT" in chart.description, "chart description '%s'" % chart.description)
    area = extents(chart)
    left, top = to_screen(area.x), to_screen(area.y)
    width, height = to_screen(area.width), to_screen(area.height)
    check((width, height) == (559 * scale, 424 * scale),
          "chart area %dx%d device pixels" % (width, height))
    check(width == len(columns), "the table has %d columns" % len(columns))

    # The mouse over a device column: the readout names are that column's texts, as the
    # chart drew it (odd columns lie between two layout pixels).
    for column in (1, 559, width - 1):
        xdotool("mousemove", left + column, top + height // 2)
        expected = columns[column]
        check(expected["x"] == column, "table row %d" % column)
        for description, key in READOUT_KEYS.items():
            label = readout[description]
            wait_for("'%s' at column %d to read '%s' (it reads '%s')"
                     % (description, column, expected[key], fresh(label).name),
                     lambda label=label, text=expected[key]: fresh(label).name == text, 5)

    # The keyboard route: from the first field, Tab runs through the fields in order, then
    # "More options", then back to the first field; the focus is followed on the bus.
    buttons = descendants(window, lambda n: role(n) == "push button")
    check([b.name for b in buttons] == ["More options"],
          "buttons: %s" % [b.name for b in buttons])
    route_nodes = fields + buttons
    click_on(fields[0], to_screen)
    wait_for("the focus in the first field", lambda: focused(route_nodes) is fields[0] or
             (focused(route_nodes) is not None and focused(route_nodes).name == FIELDS[0]))
    route = [FIELDS[0]]
    for step in range(len(FIELDS) + 1):
        before = route[-1]
        xdotool("key", "Tab")
        now = wait_for("the focus to move on from " + before,
                       lambda before=before: (focused(route_nodes) is not None and
                                              focused(route_nodes).name != before and
                                              focused(route_nodes)))
        route.append(now.name)
    check(route == FIELDS + ["More options", FIELDS[0]], "Tab route: %s" % route)

    # "More options" with the keyboard: Space on the button shows the options window, whose
    # boxes carry their captions and ticks.
    xdotool("key", "shift+Tab")
    wait_for("the focus on More options",
             lambda: focused(route_nodes) is not None and
             focused(route_nodes).name == "More options")
    xdotool("key", "space")
    options = wait_for("a window titled More options", lambda: top_level(app, "More options"))
    boxes = wait_for("the options window's boxes", lambda: descendants(
        options, lambda n: role(n) == "check box") if len(descendants(
            options, lambda n: role(n) == "check box")) == 15 else None)
    boxes.sort(key=lambda n: (extents(n).x, extents(n).y))
    check([b.name for b in boxes] == RATIOS + LDT_MULTS,
          "boxes: %s" % [b.name for b in boxes])
    ticks = [has_state(b, pyatspi.STATE_CHECKED) for b in boxes]
    check(ticks == RATIO_TICKS + LDT_TICKS, "ticks: %s" % ticks)
    for box in boxes:
        check(box.getState().contains(pyatspi.STATE_FOCUSABLE), box.name + " not focusable")
        check(box.description != "", box.name + " has no description")

    # The sweet spots window from the keyboard: Ctrl+Shift+P in a field opens it. Its step
    # field is named and labelled by its caption; Tab runs from it to the list, whose rows are
    # the command line's spots; the row chosen there shows its clocks in the readout.
    click_on(fields[0], to_screen)
    wait_for("the focus back in the first field",
             lambda: focused(route_nodes) is not None and
             focused(route_nodes).name == FIELDS[0])
    xdotool("key", "ctrl+shift+p")
    spots = wait_for("a window titled Sweet spots", lambda: top_level(app, "Sweet spots"))
    steps = wait_for("the step field", lambda: descendants(
        spots, lambda n: role(n) in ("text", "entry")) or None)
    check([n.name for n in steps] == ["Step (MHz)"], "step fields: %s" % [n.name for n in steps])
    step = steps[0]
    check(step.queryText().getText(0, -1) == "1", "the step field holds '%s'"
          % step.queryText().getText(0, -1))
    labels = [t.name for r in step.getRelationSet()
              if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for t in (r.getTarget(i) for i in range(r.getNTargets()))]
    check(labels == ["Step (MHz)"], "the step field is labelled by %s" % labels)
    lists = descendants(spots, lambda n: n.name == "Sweet spots" and role(n) != "frame")
    check(len(lists) == 1, "%d lists named Sweet spots" % len(lists))
    spot_list = lists[0]
    table = spot_list.queryTable()
    headers = [table.getColumnDescription(c) or table.getColumnHeader(c).name
               for c in range(table.nColumns)]
    check(headers == ["Rank", "HTT", "CPU", "Memory", "LDT"], "list columns: %s" % headers)
    shown = [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)]
             for r in range(table.nRows)]
    check(shown == spot_rows, "the list's rows %s are not ratiowise-cli spots' %s"
          % (shown, spot_rows))

    wait_for("the focus in the step field", lambda: has_state(step, pyatspi.STATE_FOCUSED), 5)
    xdotool("key", "Tab")
    wait_for("the focus in the list", lambda: has_state(spot_list, pyatspi.STATE_FOCUSED) or
             any(has_state(table.getAccessibleAt(r, c), pyatspi.STATE_FOCUSED)
                 for r in range(table.nRows) for c in range(table.nColumns)), 5)
    # Coming into the list chooses its first row; Down the next one.
    for row in range(min(2, len(spot_rows))):
        if row > 0:
            xdotool("key", "Down")
        for description, prefix, column in (
                ("CPU clock and multiplier under the cursor", "CPU = ", 2),
                ("Memory clock and ratio under the cursor", "Mem = ", 3),
                ("LDT clock and multiplier under the cursor", "LDT = ", 4)):
            label = readout[description]
            text = prefix + spot_rows[row][column]
            wait_for("'%s' at row %d to read '%s' (it reads '%s')"
                     % (description, row + 1, text, fresh(label).name),
                     lambda label=label, text=text: fresh(label).name == text, 5)

    first = FIELDS[0]
    print("accessibility: window, %d fields (the first announced as '%s', role %s), readout, "
          "chart, mouse columns, Tab route, options window and sweet spots (%d rows, list role "
          "%s) as expected" % (len(fields), first, role(fields[0]), len(shown), role(spot_list)))


if __name__ == "__main__":
    main()
