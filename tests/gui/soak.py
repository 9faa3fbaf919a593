"""A soak of the running program: random user actions for a time budget, then a consistency check.

Run by soak.sh, inside a session with an accessibility bus, with the program started on $DISPLAY
and no window manager (windows stay where the program puts them). Input is real X input, sent
through the X server's test extension by libxdo (xdotool's library); what the program shows is
read back through AT-SPI (pyatspi) and screenshots.

Every action is drawn from a random stream seeded by --seed: each action takes one number from
the main stream and draws its details from a stream of its own, so the same seed gives the same
sequence of actions whatever the program answered (the error boxes that open are answered from
a third stream). A failure prints the seed and the last actions.

At the end the program must be alive with its window shown, no error box may be open, and the
chart area must equal `ratiowise-cli chart` for the texts that the fields show and the ticks
that the options window shows: once after a resize has drawn the settings in force (a failed
settings pass may have stored some fields without drawing) and Escape has written them back
into the fields, once more after Enter has run a settings pass on those texts, and once with
texts typed into the fields that draw a chart on which every option box shows.
"""

import argparse
import collections
import ctypes
import os
import random
import subprocess
import sys
import time

import pyatspi

# The settings panel's fields, in the order of the settings pass and of Tab: the top of each
# 49 x 22 field at left 72 of the window, the command line's option for its text, and its text
# at start (the centre of the valid numbers typed into it).
FIELDS = [
    (24, "cpu-min", "2200"), (48, "cpu-max", "2400"), (72, "cpu-graph-min", "2050"),
    (96, "max-mult", "10.0"), (144, "mem-min", "240"), (168, "mem-max", "260"),
    (192, "mem-graph-min", "200"), (240, "ldt-min", "800"), (264, "ldt-max", "1000"),
    (288, "ldt-graph-min", "600"), (336, "htt-min", "200"), (360, "htt-max", "300"),
]
# The options window's boxes as the command line's --ratios and --ldt-mults bits count them.
OPTION_BOXES = ["1:1 or 200MHz", "11:12 or 183MHz", "5:6 or 166MHz", "3:4 or 150MHz",
                "5:7 or 143MHz", "2:3 or 133MHz", "5:8 or 125MHz", "1:2 or 100MHz",
                "1.0x", "1.5x", "2.0x", "2.5x", "3.0x", "4.0x", "5.0x"]
SETTINGS_PANEL_WIDTH = 129
READOUT_STRIP_HEIGHT = 22
BUTTON = (24, 392, 75, 25)  # "More options": left, top, width, height in the settings panel

# The start texts with an HTT range of 150 to 1100: a chart on which each option box, turned on
# or off alone, changes the chart.
WIDE_RANGE_TEXTS = FIELDS[:10] + [(336, "htt-min", "150"), (360, "htt-max", "1100")]

# Texts that are numbers whatever their field, and texts that are none. The numbers carry at
# most 15 significant digits, so that the fields' written-back form (15 digits) reads back the
# same number; no text that is none becomes a number of more digits when its end is cut off.
ODD_NUMBERS = ["0", "-0", ".", "-5", "+240", "  2200", "2.5e3", "5E2", "007", "12.", ".5",
               "1e308", "-1e308", "1e-300", "1e-320", "0.25", "24.5", "10.75", "1e9", "-1e9",
               "2147483647", "4294967296.5", "1E+2", "3e-1"]
NOT_NUMBERS = ["", "   ", "-", "+", "abc", "2,5", "2200 ", "1e", "1e+", "1e400", "-1e400", "..",
               "1.2.3", "+-1", "0x10", "inf", "nan", "12a", "1 000", "e5", "--1", "x" + "9" * 320,
               "1e99999999999999999999"]
# Added to the end of a field's text: some make a number of it, most do not.
NO_DIGITS = ["", ".", "e", "E", " ", "a", ",", "-", "+", "x", "e+", ".."]


class SoakFailure(Exception):
    pass


class Input:
    """Real input through the X server's test extension, sent by libxdo (the library under
    xdotool) from this process: a run of xdotool for every action would cost more than the
    action. Keys and text go to the window that has the keyboard focus."""

    CURRENT_WINDOW = 0

    def __init__(self):
        try:
            lib = ctypes.CDLL("libxdo.so.3")
        except OSError as error:
            raise SoakFailure("libxdo (Debian: libxdo3, with xdotool): %s" % error)
        lib.xdo_new.restype = ctypes.c_void_p
        lib.xdo_new.argtypes = [ctypes.c_char_p]
        lib.xdo_move_mouse.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_int]
        for name in ("xdo_mouse_down", "xdo_mouse_up"):
            getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        for name in ("xdo_send_keysequence_window", "xdo_enter_text_window"):
            getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p,
                                           ctypes.c_uint]
        lib.xdo_set_window_size.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_int]
        self.lib = lib
        self.xdo = lib.xdo_new(None)  # on $DISPLAY
        if not self.xdo:
            raise SoakFailure("libxdo cannot open the display")

    def move(self, x, y):
        self.lib.xdo_move_mouse(self.xdo, x, y, 0)

    def click(self, x, y):
        self.move(x, y)
        self.lib.xdo_mouse_down(self.xdo, self.CURRENT_WINDOW, 1)
        self.lib.xdo_mouse_up(self.xdo, self.CURRENT_WINDOW, 1)

    def keys(self, *names):
        """Key presses by X key name, such as "Tab", "shift+Tab" or "KP_Enter"."""
        for name in names:
            self.lib.xdo_send_keysequence_window(self.xdo, self.CURRENT_WINDOW,
                                                 name.encode(), 0)

    def type(self, text):
        """Types plain ASCII, which the keyboard map holds (no key is remapped on the way)."""
        if text:
            self.lib.xdo_enter_text_window(self.xdo, self.CURRENT_WINDOW, text.encode(), 0)

    def resize(self, window, width, height):
        self.lib.xdo_set_window_size(self.xdo, int(window), width, height, 0)


def xdotool(*args):
    result = subprocess.run(["xdotool", *[str(a) for a in args]], capture_output=True,
                            text=True, timeout=30)
    if result.returncode != 0:
        raise SoakFailure("xdotool %s: %s" % (" ".join(map(str, args)), result.stderr.strip()))
    return result.stdout


class Soak:
    def __init__(self, args):
        self.seed = args.seed
        self.budget = args.seconds
        self.app_pid = args.app_pid
        self.cli = args.cli
        self.work = args.work
        self.actions = random.Random(self.seed)
        self.answers = random.Random(self.seed ^ 0x5A5A5A5A)
        self.recent = collections.deque(maxlen=40)
        self.counts = collections.Counter()
        self.slowest_answer = 0.0
        self.input = Input()

    # ---- what the program shows ----

    def log(self, text):
        self.recent.append("%5d %s" % (sum(self.counts.values()), text))

    def alive(self):
        try:
            with open("/proc/%d/stat" % self.app_pid, encoding="ascii") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return False
        return state not in ("Z", "X")

    def ask(self, what, probe, patience=30.0):
        """Calls probe, which reads through the bus. The program may be busy, or an object may
        go away between two calls (an error box that closes), so a failed call is tried again;
        a program that gives no answer for `patience` seconds fails the run."""
        started = time.monotonic()
        while True:
            if not self.alive():
                raise SoakFailure("the program is gone (%s)" % what)
            try:
                result = probe()
                self.slowest_answer = max(self.slowest_answer, time.monotonic() - started)
                return result
            except Exception as error:  # pyatspi raises plain exceptions for dead objects
                if time.monotonic() - started > patience:
                    raise SoakFailure("no answer for %s after %.0f s: %s"
                                      % (what, time.monotonic() - started, error))
                time.sleep(0.5)

    def top_levels(self):
        """The program's windows as (name, role, showing, node)."""
        def probe():
            self.app.clearCache()
            found = []
            for window in self.app:
                if window is None:
                    continue
                window.clearCache()
                found.append((window.name, window.getRoleName(),
                              window.getState().contains(pyatspi.STATE_SHOWING), window))
            return found
        return self.ask("the program's windows", probe)

    def error_boxes(self):
        def probe():
            self.app.clearCache()
            boxes = []
            for window in self.app:
                if window is not None and window.name == "Error":
                    window.clearCache()
                    if window.getState().contains(pyatspi.STATE_SHOWING):
                        boxes.append(window)
            return boxes
        return self.ask("the error boxes", probe)

    def options_window(self):
        for name, role, showing, window in self.top_levels():
            if name == "More options" and role == "frame":
                return window if showing else None
        return None

    def field_texts(self):
        def probe():
            return [f.queryText().getText(0, -1) for f in self.fields]
        return self.ask("the field texts", probe)

    def focused_field(self):
        def probe():
            for k, field in enumerate(self.fields):
                field.clearCache()
                if field.getState().contains(pyatspi.STATE_FOCUSED):
                    return k
            return None
        return self.ask("the focused field", probe)

    def window_size(self):
        geometry = dict(line.split("=", 1) for line in
                        xdotool("getwindowgeometry", "--shell", self.win).split())
        return int(geometry["WIDTH"]), int(geometry["HEIGHT"])

    # ---- start ----

    def start(self):
        deadline = time.monotonic() + 60
        self.app = None
        while self.app is None:
            if time.monotonic() > deadline or not self.alive():
                raise SoakFailure("the program did not show up on the accessibility bus")
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "Ratiowise":
                    self.app = app
            time.sleep(0.1)
        while True:
            frames = [w for name, role, showing, w in self.top_levels()
                      if name == "Ratiowise" and role == "frame" and showing]
            if frames:
                fields = pyatspi.findAllDescendants(
                    frames[0], lambda n: n.getRoleName() in ("text", "entry"))
                if len(fields) == len(FIELDS):
                    break
            if time.monotonic() > deadline:
                raise SoakFailure("no window Ratiowise with its twelve fields")
            time.sleep(0.1)
        # From top to bottom on screen: the order of the settings pass.
        fields.sort(key=lambda n: n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y)
        self.fields = fields
        self.win = xdotool("search", "--onlyvisible", "--name", "^Ratiowise$").split()[0]
        geometry = dict(line.split("=", 1) for line in
                        xdotool("getwindowgeometry", "--shell", self.win).split())
        self.left, self.top = int(geometry["X"]), int(geometry["Y"])
        self.width, self.height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        # The window grows to the right and down from where it was first shown; screenshots
        # only see what lies on the screen.
        screen_width, screen_height = map(int, xdotool("getdisplaygeometry").split())
        self.max_width, self.max_height = screen_width - self.left, screen_height - self.top
        if self.max_width < 1000 or self.max_height < 700:
            raise SoakFailure("the screen is too small: %dx%d" % (screen_width, screen_height))
        for field, (top, _, _) in zip(self.fields, FIELDS):
            box = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if (box.x - self.left, box.y - self.top, box.width, box.height) != (72, top, 49, 22):
                raise SoakFailure("field %s at %d,%d %dx%d" % (field.name, box.x - self.left,
                                                             box.y - self.top, box.width,
                                                             box.height))
        self.options_boxes = None  # screen centres of the options window's boxes, once shown

    # ---- actions ----

    def visible_fields(self):
        panel_height = self.height - READOUT_STRIP_HEIGHT
        return [k for k, (top, _, _) in enumerate(FIELDS)
                if top + 22 <= panel_height and 72 + 49 <= self.width]

    def button_visible(self):
        left, top, width, height = BUTTON
        return top + height <= self.height - READOUT_STRIP_HEIGHT and left + width <= self.width

    def chart_point(self, rng):
        chart_width = self.width - SETTINGS_PANEL_WIDTH
        chart_height = self.height - READOUT_STRIP_HEIGHT
        if chart_width < 1 or chart_height < 1:
            return self.left + rng.randrange(max(1, self.width)), self.top + rng.randrange(
                max(1, self.height))
        return (self.left + SETTINGS_PANEL_WIDTH + rng.randrange(chart_width),
                self.top + rng.randrange(chart_height))

    def a_text(self, rng, field):
        """A text for the field, and whether it is a number."""
        kind = rng.random()
        if kind < 0.45:
            centre = float(FIELDS[field][2])
            value = centre * rng.uniform(0.3, 1.7)
            return ("%." + str(rng.choice([0, 0, 1, 2])) + "f") % value, True
        if kind < 0.65:
            return rng.choice(ODD_NUMBERS), True
        return rng.choice(NOT_NUMBERS), False

    def move_mouse(self, rng):
        x, y = self.chart_point(rng)
        self.input.move(x, y)
        self.counts["mouse move"] += 1
        self.log("mouse over the chart at %d,%d" % (x - self.left, y - self.top))
        return False

    def click_chart(self, rng):
        x, y = self.chart_point(rng)
        self.input.click(x, y)
        self.counts["click on the chart"] += 1
        self.log("click on the chart at %d,%d" % (x - self.left, y - self.top))
        return False

    def edit_field(self, rng):
        visible = self.visible_fields()
        if not visible:
            return self.resize(rng)
        field = rng.choice(visible)
        top = FIELDS[field][0]
        self.input.click(self.left + 72 + rng.randint(2, 46), self.top + top + rng.randint(2, 19))
        how = rng.random()
        if how < 0.75:
            text, valid = self.a_text(rng, field)
            self.input.keys("End", "shift+Home", "BackSpace")
            what = "replaced by"
        else:
            # Edits of the text that is there add no digit, so that no field ever holds a
            # number of more than 15 significant digits, which the fields' written-back form
            # (15 digits) would not give back. Nor is the end of the maximum multiplier cut
            # off: its written-back form has 4 digits, and a cut could leave a multiplier of
            # more, short of those that the multiplier's range clips.
            text = rng.choice(NO_DIGITS)
            if how < 0.9 or FIELDS[field][1] == "max-mult":
                self.input.keys("End")
                what = "appended"
            else:
                self.input.keys("End", *["BackSpace"] * rng.randint(1, 4))
                what = "cut, then"
            valid = None
        self.input.type(text)
        end = rng.choice(["Tab", "Tab", "shift+Tab", "Return", "Return", "KP_Enter", "Escape",
                          None, None])
        if end:
            self.input.keys(end)
        self.counts[{True: "number typed", False: "non-number typed",
                     None: "text edited"}[valid]] += 1
        self.log("field %s: %s %r, then %s" % (FIELDS[field][1], what, text[:40], end))
        return True

    def press(self, rng):
        key = rng.choice(["Escape", "Escape", "Return", "KP_Enter", "Tab", "shift+Tab"])
        self.input.keys(key)
        self.counts["key " + key] += 1
        self.log("key %s" % key)
        return True

    def toggle_options(self, rng):
        if not self.button_visible():
            return self.resize(rng)
        left, top, width, height = BUTTON
        self.input.click(self.left + left + rng.randint(3, width - 4),
                         self.top + top + rng.randint(3, height - 4))
        self.counts["More options clicked"] += 1
        self.log("click on More options")
        return True

    def click_box(self, rng):
        pick = rng.randrange(15)
        options = self.options_window()
        if options is None:
            return self.toggle_options(rng)
        if self.options_boxes is None:
            self.place_options(options)
        self.input.click(*self.options_boxes[pick])
        self.counts["option box clicked"] += 1
        self.log("click on option box %d" % pick)
        return False

    def place_options(self, options):
        """Notes where the options window's boxes are; first moves the window off the settings
        panel when it came up over it (it is centred over the main window when first shown, so
        it may cover the fields of a narrow window), as a user would drag it away."""
        box = options.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        if box.x < self.left + SETTINGS_PANEL_WIDTH and box.x + box.width > self.left:
            ids = xdotool("search", "--onlyvisible", "--name", "^More options$").split()
            for window_id in ids:
                xdotool("windowmove", window_id, self.left + 300, self.top + 40)
            time.sleep(0.3)
        boxes = self.ask("the option boxes", lambda: pyatspi.findAllDescendants(
            options, lambda n: n.getRoleName() == "check box"))
        if len(boxes) != 15:
            raise SoakFailure("%d option boxes" % len(boxes))
        placed = []
        for node in boxes:
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            placed.append((extents.x, extents.y, extents.height, node))
        # Memory ratios (left column) then LDT multipliers, each from top to bottom; a click
        # lands on the box's square, at its left end.
        placed.sort(key=lambda p: p[:2])
        self.options_boxes = [(x + 8, y + height // 2) for x, y, height, _ in placed]
        self.option_nodes = [node for _, _, _, node in placed]
        names = [node.name for node in self.option_nodes]
        if names != OPTION_BOXES:
            raise SoakFailure("the option boxes read %s" % names)

    def resize(self, rng, width=None, height=None):
        if width is None:
            if rng.random() < 0.1:  # small enough to hide the chart or the settings
                width, height = rng.randint(1, 200), rng.randint(1, 460)
            else:
                width = rng.randint(200, self.max_width)
                height = rng.randint(300, self.max_height)
        self.input.resize(self.win, width, height)
        self.width, self.height = width, height
        self.counts["resize"] += 1
        self.log("resize to %dx%d" % (width, height))
        return False

    # The kinds of action and how often each is drawn. Each takes the action's own random
    # stream and returns whether it may have run a settings pass (which may open an error box,
    # answered before the next action). New kinds of input go here.
    ACTIONS = [(move_mouse, 30), (click_chart, 2), (edit_field, 30), (press, 8),
               (toggle_options, 5), (click_box, 12), (resize, 6)]

    def answer_error_boxes(self):
        """Answers the error box that a settings pass opened; two at once is a fault."""
        boxes = self.error_boxes()
        if len(boxes) > 1:
            raise SoakFailure("%d error boxes open at once" % len(boxes))
        if not boxes:
            return False
        how = self.answers.choice(["Return", "space", "Escape", "KP_Enter", "click"])
        if how == "click":
            # The box may still be on its way to the screen, or already closing (keys of an
            # earlier action may answer it): it is read again until it shows its button.
            deadline = time.monotonic() + 10
            while True:
                buttons = self.ask("the OK button", lambda: pyatspi.findAllDescendants(
                    boxes[0], lambda n: n.getRoleName() == "push button" and n.name == "OK"))
                if len(buttons) == 1:
                    break
                if not self.error_boxes():
                    return False
                if time.monotonic() > deadline:
                    raise SoakFailure("the error box has %d OK buttons" % len(buttons))
                time.sleep(0.1)
            box = buttons[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.input.click(box.x + box.width // 2, box.y + box.height // 2)
        else:
            self.input.keys(how)
        self.counts["error box answered"] += 1
        self.log("error box answered with %s" % how)
        return True

    def soak(self):
        started = time.monotonic()
        kinds, weights = zip(*self.ACTIONS)
        next_look = started
        looks = 0
        while time.monotonic() - started < self.budget:
            action = self.actions.choices(kinds, weights)[0]
            rng = random.Random(self.actions.getrandbits(64))
            may_open_box = action(self, rng)
            if may_open_box:
                self.answer_error_boxes()
            if time.monotonic() >= next_look:
                self.still_there(also_on_x=looks % 5 == 0)
                looks += 1
                next_look = time.monotonic() + 1.0
        return time.monotonic() - started

    def still_there(self, also_on_x=True):
        """The program is alive and its window shown (as the X server sees it, too)."""
        if not self.alive():
            raise SoakFailure("the program is gone")
        if not any(name == "Ratiowise" and role == "frame" and showing
                   for name, role, showing, _ in self.top_levels()):
            raise SoakFailure("the window Ratiowise is not shown")
        if also_on_x and self.win not in xdotool("search", "--onlyvisible", "--name",
                                                 "^Ratiowise$").split():
            raise SoakFailure("the X window of Ratiowise is not viewable")

    # ---- the end ----

    def settle(self):
        """Answers error boxes until none has been open for a second."""
        quiet_since = time.monotonic()
        deadline = quiet_since + 60
        while time.monotonic() - quiet_since < 1.0:
            if time.monotonic() > deadline:
                raise SoakFailure("error boxes keep opening")
            if self.answer_error_boxes():
                quiet_since = time.monotonic()
            time.sleep(0.2)

    def wait_for(self, what, probe, timeout=30.0):
        deadline = time.monotonic() + timeout
        while not probe():
            if time.monotonic() > deadline:
                raise SoakFailure("timed out waiting for " + what)
            time.sleep(0.1)

    def click_button_until(self, want_shown):
        """Clicks "More options" until the options window is shown or hidden. A click that
        leaves a field with a bad text goes to the error box that it opens (the focus is on the
        button after that, so the next click runs no settings pass)."""
        left, top, width, height = BUTTON
        for _ in range(3):
            if (self.options_window() is not None) == want_shown:
                return
            self.input.click(self.left + left + width // 2, self.top + top + height // 2)
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                if (self.options_window() is not None) == want_shown:
                    return
                if self.error_boxes():
                    self.settle()
                    break
                time.sleep(0.1)
        raise SoakFailure("More options does not %s the options window"
                          % ("show" if want_shown else "hide"))

    def chart_command(self, texts, ticks, out):
        command = [self.cli, "chart", "--width", str(self.width - SETTINGS_PANEL_WIDTH),
                   "--height", str(self.height - READOUT_STRIP_HEIGHT), "--out", out]
        command += ["--%s=%s" % (option, text) for (_, option, _), text in zip(FIELDS, texts)]
        command += ["--ratios=" + "".join("1" if t else "0" for t in ticks[:8]),
                    "--ldt-mults=" + "".join("1" if t else "0" for t in ticks[8:])]
        return command

    def chart_matches_fields(self, ticks, what, timeout=30.0):
        """Waits until the chart area equals the command line's chart for the texts that the
        fields show (while they show the same texts before and after the screenshot), and
        returns those texts. The program may still be taking in the last keys at first."""
        reference = os.path.join(self.work, "reference.ppm")
        shot = os.path.join(self.work, "shown.ppm")
        chart_width = self.width - SETTINGS_PANEL_WIDTH
        chart_height = self.height - READOUT_STRIP_HEIGHT
        deadline = time.monotonic() + timeout
        drawn_for = None
        while True:
            texts = self.field_texts()
            if texts != drawn_for:
                command = self.chart_command(texts, ticks, reference)
                result = subprocess.run(command, capture_output=True, text=True, timeout=60)
                if result.returncode != 0:
                    raise SoakFailure("%s: `%s` failed: %s" % (what, " ".join(command[1:]),
                                                               result.stderr.strip()))
                expected = read_ppm(reference)
                drawn_for = texts
            subprocess.run(["import", "-window", self.win, "-crop", "%dx%d+%d+0" % (
                chart_width, chart_height, SETTINGS_PANEL_WIDTH), "+repage", "-depth", "8",
                shot], check=True, timeout=60)
            shown = read_ppm(shot)
            if shown[:2] != expected[:2]:
                raise SoakFailure("%s: the screenshot is %dx%d" % (what, *shown[:2]))
            differing = sum(1 for k in range(0, len(expected[2]), 3)
                            if shown[2][k:k + 3] != expected[2][k:k + 3])
            if differing == 0 and self.field_texts() == texts:
                return texts
            if time.monotonic() > deadline:
                raise SoakFailure("%s: the chart area differs from `%s` in %d pixels"
                                  % (what, " ".join(command[1:]), differing))
            time.sleep(0.2)

    def final_check(self):
        self.settle()
        # A size that shows the whole settings panel and a chart: the button and every field
        # can be reached.
        self.resize(self.actions, self.actions.randint(500, self.max_width - 50),
                    self.actions.randint(450, self.max_height - 50))
        self.settle()
        # The ticks that the options window shows (open it to read them, then close it, so that
        # it covers nothing of the chart).
        self.click_button_until(True)
        options = self.options_window()
        if self.options_boxes is None:
            self.place_options(options)

        def read_ticks():
            ticks = []
            for node in self.option_nodes:
                node.clearCache()
                ticks.append(node.getState().contains(pyatspi.STATE_CHECKED))
            return ticks
        ticks = self.ask("the option ticks", read_ticks)
        self.click_button_until(False)

        # Into a field (the button held the focus, so no settings pass runs), then a resize,
        # which draws the settings in force, then Escape, which writes them into the fields.
        field = self.actions.randrange(len(FIELDS))
        self.input.click(self.left + 72 + 24, self.top + FIELDS[field][0] + 11)
        self.wait_for("the focus in field " + FIELDS[field][1],
                      lambda: self.focused_field() == field)
        self.settle()
        self.resize(self.actions, self.width + self.actions.choice([-37, 41]),
                    self.height + self.actions.choice([-23, 19]))
        self.wait_for("the window to take its new size",
                      lambda: self.window_size() == (self.width, self.height))
        self.input.move(self.left + 8, self.top + 8)
        self.input.keys("Escape")
        escaped = self.chart_matches_fields(ticks, "after a resize and Escape")

        # Enter: a settings pass over the texts written back succeeds and draws the same.
        self.input.keys("Return")
        time.sleep(1.0)
        if self.error_boxes():
            raise SoakFailure("Enter on the written-back texts %s opened an error box" % escaped)
        entered = self.chart_matches_fields(ticks, "after Enter")
        if entered != escaped:
            raise SoakFailure("Enter changed the fields from %s to %s" % (escaped, entered))

        # The settings that the soak left may draw a chart on which some options change
        # nothing (a clock far off its scale): the wide range's texts draw one on which each
        # option box changes the chart.
        for top, _, text in WIDE_RANGE_TEXTS:
            self.input.click(self.left + 72 + 24, self.top + top + 11)
            self.input.keys("End", "shift+Home", "BackSpace")
            self.input.type(text)
        self.input.keys("Return")
        wide = [text for _, _, text in WIDE_RANGE_TEXTS]
        self.wait_for("the wide range's texts in the fields", lambda: self.field_texts() == wide)
        time.sleep(1.0)
        if self.error_boxes():
            raise SoakFailure("the wide range's texts opened an error box")
        if self.chart_matches_fields(ticks, "with the wide range") != wide:
            raise SoakFailure("the fields changed from the wide range's texts")

        self.still_there()
        if self.error_boxes() or xdotool_search("^Error$"):
            raise SoakFailure("an error box is open at the end")
        return escaped, ticks


def xdotool_search(name):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                            capture_output=True, text=True, timeout=30)
    return result.stdout.split()


def read_ppm(path):
    """(width, height, RGB bytes) of a binary PPM with a maximum of 255."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SoakFailure("%s is not an 8-bit binary PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = data[position + 1:]
    if len(pixels) != width * height * 3:
        raise SoakFailure("%s holds %d bytes of pixels" % (path, len(pixels)))
    return width, height, pixels


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--app-pid", type=int, required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--work", required=True)
    soak = Soak(parser.parse_args())
    try:
        soak.start()
        took = soak.soak()
        done = sum(soak.counts.values())
        print("soak: %d actions in %.1f s (%s)" % (done, took, ", ".join(
            "%d %s" % (n, kind) for kind, n in sorted(soak.counts.items()))))
        texts, ticks = soak.final_check()
        print("soak: alive, no error box; the chart area (%dx%d) equals `ratiowise-cli chart` "
              "for the fields %s (after a resize and Escape, then after Enter) and for the wide "
              "range's, with the ticks %s %s; slowest answer on the bus %.2f s"
              % (soak.width - SETTINGS_PANEL_WIDTH, soak.height - READOUT_STRIP_HEIGHT, texts,
                 "".join("1" if t else "0" for t in ticks[:8]),
                 "".join("1" if t else "0" for t in ticks[8:]), soak.slowest_answer))
    except SoakFailure as failure:
        print("FAIL: %s" % failure)
        print("after %d actions; the last ones:" % sum(soak.counts.values()))
        for line in soak.recent:
            print("  " + line)
        sys.exit(1)


if __name__ == "__main__":
    main()
