#!/usr/bin/env python3
"""The web page in headless Chromium, against the native ratiowise-cli.

    test_page.py --site build-web/site --cli build/bin/ratiowise-cli [-v] [-k PATTERN]
    test_page.py --file build-web/ratiowise.html --cli build/bin/ratiowise-cli [-v] [-k PATTERN]

Serves the site with scripts/serve_web.py on a free local port (--site), or opens the page
made as one file from disk through file:// with no server (--file); drives Chromium through
chromedriver (Selenium) and checks what a user sees against the command line built for the
desktop:

- the canvas's pixels (getImageData, RGB) equal `ratiowise-cli chart` at the canvas's
  device-pixel size, for the defaults and for settings given in the URL, at device pixel
  ratio 1 and once at 2;
- the readout labels after real pointer moves (WebDriver actions: a mouse, and once a touch
  drag) at known device-pixel columns equal the lbl* fields of `ratiowise-cli table`;
- the settings pass: one error dialog with the field's message for a bad field, the fields
  before it applied, no redraw, the focus back where it was, Escape writing the stored
  settings back;
- the URL: every successful pass and option change writes all fifteen keys, reloading it
  gives the same chart, a bad value or mask in it gives the dialog;
- the sweet spots: the section's rows equal `ratiowise-cli spots --count 0` (the HTT's bits
  from --json, the texts from the CSV) for the defaults, after typed settings and an option,
  and for a step from the URL; a click and Enter on a row put the readout on that HTT (the
  texts of `ratiowise-cli point`) and the cursor line on the column nearest it (by `table`);
  a bad step shows a status text, as a step the grid refuses shows the CLI's message;
- a resize redraws at the new size;
- Download CSV: the file Chromium saves (a real download into a temporary folder) equals
  `ratiowise-cli table --width <canvas width>`.
- the offline copy: the served page links its manifest and registers its service worker after
  the first chart; the single file does neither (tests/web/test_offline.py tests the worker).

Chromium runs with --lang=en-US, so the page's decimal separator is the point, and the CLI is
asked for the point too. Each test loads the page afresh, past the served page's service worker
(DevTools' bypass), so every load comes from the server as on a first visit. A missing
Chromium, chromedriver, CLI, site or Selenium is a failure, not a skip: exit status 1 with the
reason.
"""

import argparse
import base64
import csv
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE_WEB = os.path.join(HERE, "..", "..", "scripts", "serve_web.py")

ARGS = None  # the parsed command line
PAGE = None  # the page's URL: index.html on the local server, or the single file's file:// URL

FIELD_IDS = ["editCPUMin", "editCPUMax", "editCPUGMin", "editMaxMult", "editMemMin",
             "editMemMax", "editMemGMin", "editLDTMin", "editLDTMax", "editLDTGMin",
             "editHTTMin", "editHTTMax"]
# The URL keys, in the fields' order, then the two masks.
FIELD_KEYS = ["cpu-min", "cpu-max", "cpu-graph-min", "max-mult", "mem-min", "mem-max",
              "mem-graph-min", "ldt-min", "ldt-max", "ldt-graph-min", "htt-min", "htt-max"]
URL_KEYS = FIELD_KEYS + ["ratios", "ldt-mults", "step"]
DEFAULT_TEXTS = ["2200", "2400", "2050", "10.0", "240", "260", "200", "800", "1000", "600",
                 "200", "300"]
LABELS = ["lblHTT", "lblLDT", "lblCPU", "lblMem"]
SAMPLE_LABELS = {
    "lblHTT": "HTT = 123.4",
    "lblMem": "Mem = 123.4 (ratio 11:12 or 183MHz)",
    "lblCPU": "CPU = 1234.5 (multiplier 24.5)",
    "lblLDT": "LDT = 1234.5 (multiplier 3.4)",
}

# Settings given through the URL, each checked pixel for pixel against the CLI with the same
# texts as options.
CHART_CASES = [
    ("defaults", {}),
    ("every ratio and LDT multiplier", {"ratios": "11111111", "ldt-mults": "1111111"}),
    ("few ratios, a wider HTT range, other CPU limits",
     {"ratios": "00010010", "ldt-mults": "0101010", "htt-min": "150", "htt-max": "4.2e2",
      "cpu-max": "2600", "max-mult": "12.5", "mem-graph-min": "+180"}),
    ("a negative HTT range", {"htt-min": "300", "htt-max": "200"}),
    ("a tiny HTT range", {"htt-min": "250", "htt-max": "250.0001"}),
]

# Installed before any script of the page runs: counts the times a dialog opens (the `open`
# attribute appearing), keeps uncaught errors and notes each service worker registration with
# the page's state at that moment, so a test can see a second dialog, a failure the page does
# not show or a worker registered too early.
INSTRUMENT_JS = r"""
window.__dialogOpens = [];
window.__pageErrors = [];
window.addEventListener('error', e => window.__pageErrors.push(String(e.message)));
window.addEventListener('unhandledrejection', e => window.__pageErrors.push(String(e.reason)));
window.__workerRegistrations = [];
if (window.ServiceWorkerContainer) {
    const register = ServiceWorkerContainer.prototype.register;
    ServiceWorkerContainer.prototype.register = function (url, ...rest) {
        const chart = document.getElementById('chart');
        window.__workerRegistrations.push({url: String(url),
            ready: document.documentElement.dataset.ready || null,
            drawn: chart ? chart.dataset.drawn || null : null});
        return register.call(this, url, ...rest);
    };
}
new MutationObserver(records => {
    for (const r of records) {
        if (r.target.tagName === 'DIALOG' && r.oldValue === null && r.target.hasAttribute('open')) {
            const m = r.target.querySelector('#errorMessage');
            window.__dialogOpens.push({id: r.target.id, message: m ? m.textContent : null});
        }
    }
}).observe(document, {subtree: true, attributes: true, attributeFilter: ['open'],
                      attributeOldValue: true});
"""

# Also installed before any script of the page: every write of the chart canvas's backing size
# and every putImageData onto it, with the time and the size then, and the first paint's time,
# so that a test sees what a screenshot at any moment would have caught.
CANVAS_LOG_JS = r"""
window.__canvasLog = [];
window.__firstPaint = null;
for (const side of ['width', 'height']) {
    const own = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, side);
    Object.defineProperty(HTMLCanvasElement.prototype, side, {
        configurable: true, enumerable: own.enumerable, get: own.get,
        set(value) {
            if (this.id === 'chart') {
                window.__canvasLog.push({t: performance.now(), what: side, value: Number(value)});
            }
            own.set.call(this, value);
        },
    });
}
const ownPut = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (this.canvas.id === 'chart') {
        window.__canvasLog.push({t: performance.now(), what: 'put',
                                 value: `${this.canvas.width}x${this.canvas.height}`});
    }
    return ownPut.apply(this, args);
};
new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
        if (entry.name === 'first-paint') window.__firstPaint = entry.startTime;
    }
}).observe({type: 'paint', buffered: true});
"""

# The canvas as it is now: its sizes, the redraw count and its pixels as RGB in base64.
READ_CANVAS_JS = r"""
const c = document.getElementById('chart');
const w = c.width, h = c.height;
const rect = c.getBoundingClientRect();
const d = c.getContext('2d').getImageData(0, 0, w, h).data;
const rgb = new Uint8Array(w * h * 3);
let nonOpaque = 0;
for (let i = 0, j = 0; i < d.length; i += 4, j += 3) {
    rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2];
    if (d[i + 3] !== 255) ++nonOpaque;
}
let s = '';
for (let i = 0; i < rgb.length; i += 0x8000) {
    s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
}
return {width: w, height: h, cssWidth: rect.width, cssHeight: rect.height,
        left: rect.left, top: rect.top, dpr: window.devicePixelRatio,
        drawn: c.dataset.drawn, nonOpaque: nonOpaque, rgb: btoa(s)};
"""


# ---- the native program ----

def run_cli(*args):
    """ratiowise-cli's standard output for these arguments; a failure ends the test."""
    result = subprocess.run([ARGS.cli, *args], capture_output=True,
                            env={**os.environ, "LC_ALL": "C"})
    if result.returncode != 0:
        raise AssertionError(f"ratiowise-cli {' '.join(args)} failed ({result.returncode}): "
                             f"{result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def options(settings):
    return [f"--{key}={value}" for key, value in settings.items()]


def cli_chart(settings, width, height):
    """The CLI's chart at width x height as RGB bytes (from a binary PPM)."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "chart.ppm")
        run_cli("chart", "--width", str(width), "--height", str(height), "--out", path,
                *options(settings))
        with open(path, "rb") as f:
            data = f.read()
    # P6, width, height, 255, one blank, then the rows.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields == [b"P6", str(width).encode(), str(height).encode(), b"255"], fields
    return data[pos + 1:]


def cli_table(settings, width):
    return run_cli("table", "--width", str(width), "--decimal-separator", ".",
                   *options(settings)).decode()


def cli_table_rows(settings, width):
    """The CSV table as one dict per column (no field of the table holds a line break)."""
    return list(csv.DictReader(cli_table(settings, width).splitlines()))


def cli_failure(*args):
    """ratiowise-cli's exit status and standard error for arguments it must refuse."""
    result = subprocess.run([ARGS.cli, *args], capture_output=True,
                            env={**os.environ, "LC_ALL": "C"})
    if result.returncode == 0:
        raise AssertionError(f"ratiowise-cli {' '.join(args)} did not fail")
    return result.returncode, result.stderr.decode(errors="replace").strip()


def cli_spots(settings, step=None):
    """Every spot of `ratiowise-cli spots --count 0` for these settings and step: the
    --json objects, and the CSV rows (the texts for people) beside them."""
    args = ["spots", "--count", "0", *options(settings)] + ([f"--step={step}"] if step else [])
    objects = [json.loads(line) for line in run_cli(*args, "--json").decode().splitlines()]
    rows = list(csv.DictReader(run_cli(*args, "--decimal-separator", ".").decode().splitlines()))
    assert len(objects) == len(rows), (len(objects), len(rows))
    return objects, rows


def cli_readout(settings, htt):
    """The readout texts of `ratiowise-cli point` for this HTT (given as 17 digits, which the
    field reads back to the same double)."""
    line = run_cli("point", "--decimal-separator", ".", *options(settings),
                   f"{htt:.17g}").decode().strip()
    parts = line.split("  ")
    return dict(zip(["lblHTT", "lblLDT", "lblCPU", "lblMem"], parts[:4]))


def bits(value):
    return struct.pack("<d", value).hex()


def cli_field_texts(settings):
    """The twelve texts that Escape writes back for these settings."""
    texts = json.loads(run_cli("settings", "--json", *options(settings)))
    return [texts[i] for i in FIELD_IDS]


# ---- the browser ----

def start_browser(device_scale_factor, download_dir, bypass_service_worker=False):
    """A headless Chromium with a profile of its own. With `bypass_service_worker`, every
    request of the page goes to the network (or the file) even once the served page's
    service worker runs, so no test depends on what an earlier one left installed."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    opts = webdriver.ChromeOptions()
    opts.binary_location = ARGS.chromium
    for arg in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-extensions",
                "--no-first-run", "--lang=en-US", "--window-size=1200,900",
                f"--force-device-scale-factor={device_scale_factor}"]:
        opts.add_argument(arg)
    opts.add_experimental_option("prefs", {"intl.accept_languages": "en-US"})
    driver = webdriver.Chrome(service=Service(ARGS.chromedriver), options=opts)
    driver.set_script_timeout(30)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                           {"source": INSTRUMENT_JS + CANVAS_LOG_JS})
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": download_dir})
    if bypass_service_worker:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    return driver


def describe_difference(page, cli, width):
    """The number of differing pixels and the first of them."""
    count, first = 0, None
    for i in range(0, min(len(page), len(cli)), 3):
        if page[i:i + 3] != cli[i:i + 3]:
            count += 1
            if first is None:
                first = i // 3
    if first is None:
        return f"lengths {len(page)} vs {len(cli)}"
    x, y = first % width, first // width
    return (f"{count} pixels differ; the first at x={x}, y={y}: page "
            f"#{page[3 * first:3 * first + 3].hex()} vs ratiowise-cli "
            f"#{cli[3 * first:3 * first + 3].hex()}")


class PageTest(unittest.TestCase):
    """One Chromium for the class; every test opens the page afresh."""

    device_scale_factor = 1
    window_size = (1200, 900)

    @classmethod
    def setUpClass(cls):
        cls.download_dir = tempfile.mkdtemp(prefix="ratiowise-web-downloads-")
        cls.driver = start_browser(cls.device_scale_factor, cls.download_dir,
                                   bypass_service_worker=True)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.download_dir, ignore_errors=True)

    def setUp(self):
        self.driver.set_window_size(*self.window_size)

    def tearDown(self):
        # Chromium reports a ResizeObserver whose callback changed the layout again as an
        # error event; it is harmless and not the page's failure.
        errors = [e for e in self.driver.execute_script("return window.__pageErrors || []")
                  if not e.startswith("ResizeObserver loop")]
        self.assertEqual(errors, [], "uncaught errors in the page")

    # -- helpers --

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open_page(self, query=None, expect_ready=True):
        url = PAGE
        if query:
            url += "?" + urllib.parse.urlencode(query)
        self.driver.get(url)
        if expect_ready:
            self.wait_for("document.documentElement.dataset.ready === '1'", "the page ready")
            self.settle()
        return url

    def wait_until(self, condition, timeout):
        """Whether the JavaScript condition came true within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            if self.js("return !!(" + condition + ")"):
                return True
            if time.monotonic() >= deadline:
                return False
            time.sleep(0.02)

    def wait_for(self, condition, what, timeout=15):
        if not self.wait_until(condition, timeout):
            self.fail(f"timed out after {timeout} s waiting for {what} ({condition})")

    def settle(self):
        """Waits until the redraw count has stayed the same for a few frames."""
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const c = document.getElementById('chart');
            let last = c.dataset.drawn, still = 0;
            (function frame() {
                requestAnimationFrame(() => {
                    if (c.dataset.drawn === last) { if (++still >= 4) { done(); return; } }
                    else { last = c.dataset.drawn; still = 0; }
                    frame();
                });
            })();
        """)

    def drawn(self):
        value = self.js("return document.getElementById('chart').dataset.drawn")
        self.assertIsNotNone(value, "the canvas has no data-drawn")
        return int(value)

    def field_texts(self):
        return self.js("return arguments[0].map(id => document.getElementById(id).value)",
                       FIELD_IDS)

    def dialog_opens(self):
        return self.js("return window.__dialogOpens")

    def query(self):
        search = self.js("return location.search")
        return dict(urllib.parse.parse_qsl(search.lstrip("?"), keep_blank_values=True))

    def read_canvas(self):
        state = self.js(READ_CANVAS_JS)
        state["rgb"] = base64.b64decode(state["rgb"])
        return state

    def assert_chart_matches_cli(self, settings, label):
        """The canvas, read at once, against the CLI's chart at the canvas's size."""
        state = self.read_canvas()
        w, h, dpr = state["width"], state["height"], state["dpr"]
        self.assertGreater(w, 1, "canvas width")
        self.assertGreater(h, 1, "canvas height")
        # One backing pixel per device pixel.
        self.assertAlmostEqual(state["cssWidth"] * dpr, w, delta=0.01,
                               msg=f"canvas {w} px wide on {state['cssWidth']} CSS px x {dpr}")
        self.assertAlmostEqual(state["cssHeight"] * dpr, h, delta=0.01,
                               msg=f"canvas {h} px high on {state['cssHeight']} CSS px x {dpr}")
        self.assertEqual(state["nonOpaque"], 0, "pixels that are not opaque")
        expected = cli_chart(settings, w, h)
        if state["rgb"] != expected:
            self.fail(f"{label}: the canvas ({w} x {h}) differs from ratiowise-cli chart "
                      f"{' '.join(options(settings))}: "
                      f"{describe_difference(state['rgb'], expected, w)}")
        print(f"  {label}: canvas {w} x {h} device pixels (DPR {dpr}), drawn "
              f"{state['drawn']}x, equals ratiowise-cli chart "
              f"{' '.join(options(settings)) or '(the defaults)'}", flush=True)
        return state

    def move_pointer_to_column(self, column, kind="mouse"):
        """Moves a real pointer over the canvas (mid-height) to the whole CSS pixel that lands
        on device-pixel column `column`, or, where none does (a device pixel ratio above 1),
        on the nearest column one does; returns that column, by the page's own formula."""
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        from selenium.webdriver.common.actions.pointer_input import PointerInput
        from selenium.webdriver.common.actions import interaction

        state = self.js("""
            const c = document.getElementById('chart'), r = c.getBoundingClientRect();
            return {left: r.left, top: r.top, w: r.width, h: r.height, width: c.width};""")
        left, rw, width = state["left"], state["w"], state["width"]

        def column_of(client_x):  # the page's formula, in the same double arithmetic
            return (client_x - left) * width / rw // 1

        # Whole CSS pixels inside the canvas (not ones the clamping brings back).
        guess = int(left + column * rw / width)
        candidates = [x for x in range(guess - 3, guess + 4) if left <= x < left + rw]
        self.assertTrue(candidates, f"no whole CSS pixel near column {column}")
        client_x = min(candidates, key=lambda x: abs(column_of(x) - column))
        client_y = int(state["top"] + state["h"] / 2)
        self.js("""
            window.__lastMove = null;
            document.getElementById('chart').addEventListener('pointermove',
                e => { window.__lastMove = {x: e.clientX, type: e.pointerType}; });""")
        if kind == "mouse":
            builder = ActionBuilder(self.driver)
            builder.pointer_action.move_to_location(client_x - 3, client_y)
            builder.pointer_action.move_to_location(client_x, client_y)
        else:
            builder = ActionBuilder(self.driver,
                                    mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
            builder.pointer_action.move_to_location(client_x - 5, client_y)
            builder.pointer_action.pointer_down()
            builder.pointer_action.move_to_location(client_x, client_y)
            builder.pointer_action.pointer_up()
        builder.perform()
        self.wait_for("window.__lastMove && window.__lastMove.x === " + str(client_x),
                      f"a {kind} pointermove at clientX {client_x}")
        moved = self.js("return window.__lastMove")
        self.assertEqual(moved["type"], kind, "pointer type")
        return int(column_of(client_x))

    def wait_until_labels(self, expected):
        """Gives the page a moment to show `expected` (it may update on a later frame)."""
        self.wait_until(" && ".join(
            f"document.getElementById('{k}').textContent.trim() === {json.dumps(v)}"
            for k, v in expected.items()), timeout=2)

    def labels(self):
        return self.js("return Object.fromEntries(arguments[0].map("
                       "id => [id, document.getElementById(id).textContent.trim()]))", LABELS)

    def type_into(self, field_id, text, then=None):
        """Focuses a field with a click, replaces its text by typing, then presses `then`."""
        self.driver.find_element("id", field_id).click()
        self.wait_for(f"document.activeElement.id === '{field_id}'", f"{field_id} focused")
        self.type_here(text, then)

    def type_here(self, text, then=None):
        """Replaces the text of the focused field by typing, then presses `then`."""
        from selenium.webdriver.common.keys import Keys
        element = self.driver.switch_to.active_element
        element.send_keys(Keys.CONTROL, "a")
        element.send_keys(Keys.DELETE)
        element.send_keys(text)
        if then is not None:
            element.send_keys(then)

    def active_id(self):
        return self.js("return document.activeElement ? document.activeElement.id : null")

    def assert_one_error_dialog(self, message, opens_before):
        """Exactly one more dialog opened, showing `message`, accessible, OK focused."""
        self.wait_for(f"window.__dialogOpens.length > {opens_before}", "the error dialog")
        time.sleep(0.2)  # a second dialog, if the page opened one, would show by now
        opens = self.dialog_opens()[opens_before:]
        self.assertEqual(len(opens), 1, f"dialogs opened: {opens}")
        self.assertTrue(self.js("return document.getElementById('errorDialog').open"),
                        f"the dialog for \"{opens[0]['message']}\" closed by itself")
        dialog = self.js("""
            const d = document.getElementById('errorDialog');
            return {role: d.getAttribute('role'), labelledby: d.getAttribute('aria-labelledby'),
                    describedby: d.getAttribute('aria-describedby'),
                    modal: d.matches(':modal'),
                    title: document.getElementById('errorTitle').textContent.trim(),
                    message: document.getElementById('errorMessage').textContent.trim(),
                    ok: document.getElementById('errorOk').textContent.trim(),
                    buttons: d.querySelectorAll('button').length,
                    focused: document.activeElement && document.activeElement.id};""")
        self.assertEqual(dialog["message"], message)
        self.assertEqual(
            {k: dialog[k] for k in ["role", "labelledby", "describedby", "modal", "title",
                                    "ok", "buttons", "focused"]},
            {"role": "alertdialog", "labelledby": "errorTitle", "describedby": "errorMessage",
             "modal": True, "title": "Error", "ok": "OK", "buttons": 1, "focused": "errorOk"})
        print(f"  one error dialog: \"{message}\"", flush=True)

    def close_dialog(self):
        from selenium.webdriver.common.keys import Keys
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)  # OK has the focus
        if not self.wait_until("!document.getElementById('errorDialog').open", timeout=5):
            self.fail(f"the error dialog is still open after OK; dialogs opened so far: "
                      f"{self.dialog_opens()}")


    # -- the sweet spots --

    def spot_rows(self):
        """Every row of the sweet spots table, page after page (Next, as a user turns them):
        [{index, rowindex, selected, cells}], and the largest number of rows shown at once."""
        rows, most = [], 0
        while True:
            page = self.js("""
                return [...document.querySelectorAll('#spotsBody tr')].map(tr => ({
                    index: +tr.dataset.index, rowindex: tr.getAttribute('aria-rowindex'),
                    selected: tr.getAttribute('aria-selected'),
                    cells: [...tr.cells].map(c => c.textContent)}));""")
            rows += page
            most = max(most, len(page))
            if not self.js("const b = document.getElementById('spotsNext'); "
                           "return !b.closest('[hidden]') && !b.disabled"):
                return rows, most
            first = page[0]["index"]
            self.driver.find_element("id", "spotsNext").click()
            self.wait_for(f"+document.querySelector('#spotsBody tr').dataset.index !== {first}",
                          "the next page of spots")

    def wait_for_spots(self):
        """Waits until the page shows the newest list it asked its worker for."""
        self.wait_for("(s => s.dataset.asked && s.dataset.listed === s.dataset.asked)"
                      "(document.getElementById('spots'))", "the sweet spots listed")

    def assert_spots_match_cli(self, settings, step, label):
        """The section's rows, all pages, against ratiowise-cli spots --count 0."""
        self.wait_for_spots()
        objects, texts = cli_spots(settings, step)
        rows, most = self.spot_rows()
        self.assertEqual(len(rows), len(objects), f"{label}: the number of spots")
        self.assertLessEqual(most, 100, "rows in the page at once")
        self.assertEqual(self.js("return document.getElementById('spotsTable')"
                                 ".getAttribute('aria-rowcount')"), str(len(objects) + 1))
        for k, (row, spot, text) in enumerate(zip(rows, objects, texts)):
            rank, htt, cpu, mem, ldt = row["cells"]
            self.assertEqual((row["index"], row["rowindex"]), (k, str(k + 2)), "row order")
            self.assertEqual(rank, str(spot["Rank"]), f"{label}: rank of row {k}")
            self.assertEqual(bits(float(htt)), bits(spot["HTT"]),
                             f"{label}: row {k}'s HTT {htt} against {spot['HTT']!r}")
            self.assertEqual([htt, cpu, mem, ldt],
                             [text["HTT to set"], text["CPU (readout)"], text["Mem (readout)"],
                              text["LDT (readout)"]], f"{label}: row {k}'s texts")
        arguments = " ".join(options(settings) + ([f"--step={step}"] if step else []))
        print(f"  {label}: {len(rows)} spots equal ratiowise-cli spots --count 0 {arguments}"
              + (f"; the best at HTT {rows[0]['cells'][1]}" if rows else ""), flush=True)
        return objects

    def spots_status(self):
        return self.js("return document.getElementById('spotsStatus').textContent")

    def cursor_state(self):
        """The cursor line (shown or not, and the device-pixel column it covers) and the
        canvas's slider value."""
        return self.js("""
            const line = document.getElementById('chartCursor');
            const c = document.getElementById('chart');
            const l = line.getBoundingClientRect(), r = c.getBoundingClientRect();
            return {shown: !line.hidden && l.height > 0,
                    column: (l.left - r.left) * c.width / r.width,
                    colour: getComputedStyle(line).backgroundColor,
                    valuenow: c.getAttribute('aria-valuenow')};""")

    def assert_cursor_on_spot(self, settings, spot, label):
        """The readout holds the texts of `point` for the spot's HTT, and the cursor line
        stands on the column nearest that HTT (by `table`'s column HTTs; either of a tie)."""
        expected = cli_readout(settings, spot["HTT"])
        self.wait_until_labels(expected)
        self.assertEqual(self.labels(), expected, f"{label}: the readout")
        width = self.read_canvas()["width"]
        columns = [float(r["HTT"]) for r in cli_table_rows(settings, width)]
        distance = [abs(h - spot["HTT"]) for h in columns]
        nearest = distance.index(min(distance))  # the lower of two as near
        cursor = self.cursor_state()
        self.assertTrue(cursor["shown"], f"{label}: the cursor line is not shown")
        self.assertAlmostEqual(cursor["column"], round(cursor["column"]), delta=0.01)
        self.assertEqual(round(cursor["column"]), nearest, f"{label}: the cursor line's column")
        self.assertEqual(cursor["valuenow"], str(round(cursor["column"])))
        self.assertEqual(cursor["colour"], "rgb(255, 0, 255)", "the spot's cursor colour")
        print(f"  {label}: readout {expected['lblHTT']}, {expected['lblCPU']}; cursor at "
              f"column {round(cursor['column'])} of {width}", flush=True)


    # -- the first chart (run at each device pixel ratio) --

    def test_first_chart_drawn_once_at_its_final_size(self):
        """The canvas has its final backing size before the first paint and is drawn once,
        at that size: no frame shows it at another size, and nothing draws it again without
        a cause, also when the first settings pass fails."""
        for label, query, dialogs in [("defaults", None, 0),
                                      ("a bad field in the URL", {"cpu-min": "22x0"}, 1)]:
            with self.subTest(label):
                self.open_page(query)
                self.wait_for(f"window.__dialogOpens.length >= {dialogs}", "the dialogs")
                self.settle()
                state = self.js("""
                    const c = document.getElementById('chart');
                    const r = document.getElementById('chartBox').getBoundingClientRect();
                    const s = devicePixelRatio;
                    return {log: window.__canvasLog, paint: window.__firstPaint,
                            size: `${c.width}x${c.height}`, drawn: c.dataset.drawn,
                            box: `${Math.round(r.right * s) - Math.round(r.left * s)}x` +
                                 `${Math.round(r.bottom * s) - Math.round(r.top * s)}`};""")
                log, paint = state["log"], state["paint"]
                self.assertIsNotNone(paint, "no first paint was reported")
                puts = [e for e in log if e["what"] == "put"]
                self.assertEqual([e["value"] for e in puts], [state["size"]],
                                 f"{label}: the chart's draws onto the canvas: {log}")
                self.assertEqual(state["drawn"], "1", label)
                self.assertEqual(state["size"], state["box"],
                                 f"{label}: the canvas against its box in device pixels")
                writes = [e for e in log if e["what"] in ("width", "height")]
                self.assertTrue(writes, f"{label}: the canvas was never sized")
                late = [e for e in writes if e["t"] >= paint]
                self.assertEqual(late, [], f"{label}: sized after the first paint at "
                                 f"{paint:.1f} ms: {log}")
                self.assertEqual(len(self.dialog_opens()), dialogs, label)
                print(f"  {label}: canvas {state['size']} set at "
                      f"{max(e['t'] for e in writes):.1f} ms, first paint {paint:.1f} ms, "
                      f"drawn once at {puts[0]['t']:.1f} ms", flush=True)


class AtDevicePixelRatio1(PageTest):

    def test_chart_equals_cli_for_url_settings(self):
        for label, settings in CHART_CASES:
            with self.subTest(label):
                self.open_page(settings)
                self.assertEqual(self.dialog_opens(), [])
                self.assert_chart_matches_cli(settings, label)

    def test_readout_under_the_pointer_equals_cli_table(self):
        settings = {"htt-min": "180", "htt-max": "330", "ratios": "11111111"}
        self.open_page(settings)
        self.assertEqual(self.labels(), SAMPLE_LABELS, "the labels before any pointer move")
        width = self.read_canvas()["width"]
        rows = cli_table_rows(settings, width)
        self.assertEqual(len(rows), width)
        for column, kind in [(0, "mouse"), (width // 2 + 1, "mouse"), (width - 1, "mouse"),
                             (width // 3, "touch")]:
            reached = self.move_pointer_to_column(column, kind)
            self.assertEqual(reached, column)
            expected = {k: rows[column][k] for k in LABELS}
            self.wait_until_labels(expected)
            self.assertEqual(self.labels(), expected, f"readout at column {column} ({kind})")
            print(f"  {kind} at column {column} of {width}: {expected['lblHTT']}; "
                  f"{expected['lblCPU']} ... equal ratiowise-cli table", flush=True)

    def test_bad_field_dialog_partial_pass_and_escape(self):
        from selenium.webdriver.common.keys import Keys
        self.open_page()
        drawn = self.drawn()
        url_before = self.js("return location.href")

        # A bad first field: one dialog; after OK the focus is where Tab took it.
        self.type_into("editCPUMin", "abc", then=Keys.TAB)
        self.assert_one_error_dialog("Invalid CPU minimum", 0)
        self.close_dialog()
        self.assertEqual(self.active_id(), "editCPUMax", "focus after the dialog")
        time.sleep(0.3)
        self.assertEqual(len(self.dialog_opens()), 1, "a dialog came back after OK")
        self.assertEqual(self.drawn(), drawn, "a failed pass redrew the chart")
        self.assertEqual(self.js("return location.href"), url_before,
                         "a failed pass changed the URL")

        # Escape writes the stored settings back and does nothing else.
        self.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.wait_for("document.getElementById('editCPUMin').value === '2200'",
                      "Escape writing the fields")
        self.assertEqual(self.field_texts(), DEFAULT_TEXTS)
        time.sleep(0.2)
        self.assertEqual(len(self.dialog_opens()), 1)
        self.assertEqual(self.drawn(), drawn, "Escape redrew")
        self.assertEqual(self.active_id(), "editCPUMax", "Escape moved the focus")

        # Leaving a field runs the pass, changed or not: with every text good again, it
        # redraws.
        self.type_into("editHTTMax", "300")
        self.wait_for(f"+document.getElementById('chart').dataset.drawn === {drawn + 1}",
                      "the redraw of a good pass on leaving editCPUMax")
        self.settle()
        drawn = self.drawn()

        # A bad later field: every pass stops there, one dialog each, and Shift+Tab's
        # target keeps the focus.
        self.type_here("3OO", then=Keys.SHIFT + Keys.TAB)
        self.assert_one_error_dialog("Invalid HTT maximum", 1)
        self.close_dialog()
        self.assertEqual(self.active_id(), "editHTTMin")

        # An earlier field changed and Enter pressed: the pass stores it, stops at the bad
        # field again and redraws nothing; Enter leaves the focus in the field.
        self.driver.find_element("id", "editLDTGMin").click()  # leaves editHTTMin: a pass
        self.assert_one_error_dialog("Invalid HTT maximum", 2)
        self.close_dialog()
        self.assertEqual(self.active_id(), "editLDTGMin")
        self.type_here("+2.50", then=Keys.ENTER)
        self.assert_one_error_dialog("Invalid HTT maximum", 3)
        self.close_dialog()
        self.assertEqual(self.active_id(), "editLDTGMin")
        self.assertEqual(self.drawn(), drawn, "a failed pass redrew the chart")
        self.assertEqual(self.js("return location.href"), url_before)

        # Escape shows what the failed pass stored: the LDT graph minimum it read (as 2.5),
        # the HTT maximum it never reached.
        stored = {"ldt-graph-min": "2.5"}
        self.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.wait_for("document.getElementById('editHTTMax').value === '300'", "Escape")
        self.assertEqual(self.field_texts(), cli_field_texts(stored))
        self.assertEqual(self.field_texts()[9], "2.5")
        self.assertEqual(self.drawn(), drawn, "Escape redrew")

        # Now every field is good: Enter applies, rewrites the multiplier, redraws.
        self.type_into("editMaxMult", "10.3", then=Keys.ENTER)
        self.wait_for(f"+document.getElementById('chart').dataset.drawn > {drawn}", "a redraw")
        self.assertEqual(len(self.dialog_opens()), 4)
        self.assertEqual(self.js("return document.getElementById('editMaxMult').value"), "10.5")
        self.settle()
        self.assert_chart_matches_cli({**stored, "max-mult": "10.5"},
                                      "after the failed passes and a good one")

    def test_url_follows_settings_and_reload_gives_the_same_chart(self):
        from selenium.webdriver.common.keys import Keys
        self.open_page()
        drawn = self.drawn()
        self.type_into("editHTTMin", "1.5e2", then=Keys.ENTER)
        self.wait_for(f"+document.getElementById('chart').dataset.drawn > {drawn}", "a redraw")
        query = self.query()
        self.assertEqual(sorted(query), sorted(URL_KEYS), "the URL's keys")
        expected = dict(zip(FIELD_KEYS, DEFAULT_TEXTS), ratios="10100101", step="1",
                        **{"ldt-mults": "0011111", "htt-min": "1.5e2"})
        self.assertEqual(query, expected)

        # An option: the mask in the URL changes and the chart redraws at once.
        drawn = self.drawn()
        self.driver.find_element("css selector", "#moreOptions > summary").click()
        self.driver.find_element("id", "ratio1").click()
        self.driver.find_element("id", "ldtMult6").click()
        self.wait_for(f"+document.getElementById('chart').dataset.drawn >= {drawn + 2}",
                      "two redraws")
        self.wait_for("location.search.includes('ldt-mults=0011110')", "the URL's mask")
        query = self.query()
        self.assertEqual((query["ratios"], query["ldt-mults"]), ("11100101", "0011110"))
        settings = {"htt-min": "150", "ratios": "11100101", "ldt-mults": "0011110"}
        self.settle()
        before = self.assert_chart_matches_cli(settings, "after typing and two options")

        url = self.js("return location.href")
        print(f"  reloading {url}", flush=True)
        self.driver.get(url)
        self.wait_for("document.documentElement.dataset.ready === '1'", "the page ready")
        self.settle()
        self.assertEqual(self.dialog_opens(), [])
        self.assertEqual(self.field_texts()[10], "1.5e2")
        self.assertEqual(self.js("return [window.ratiowise.session.ratioBits(), "
                                 "window.ratiowise.session.ldtMultBits(), "
                                 "document.getElementById('ratio1').checked, "
                                 "document.getElementById('ldtMult6').checked]"),
                         ["11100101", "0011110", True, False])
        after = self.assert_chart_matches_cli(settings, "reloaded")
        self.assertEqual((after["width"], after["height"]), (before["width"], before["height"]))
        self.assertEqual(after["rgb"], before["rgb"])

    def test_only_the_served_page_keeps_an_offline_copy(self):
        # The served page links its manifest and registers its service worker once, after the
        # first chart is drawn; the page as one file, which cannot load either, does neither.
        self.open_page()
        served = ARGS.site is not None
        if served:
            self.wait_for("window.__workerRegistrations.length > 0", "a worker registered")
        registrations = self.js("return window.__workerRegistrations")
        self.assertEqual([(r["url"], r["ready"]) for r in registrations],
                         [("sw.js", "1")] if served else [])
        if served:
            self.assertGreaterEqual(int(registrations[0]["drawn"] or 0), 1, "charts drawn")
        self.assertEqual(self.js("return [...document.querySelectorAll('link[rel=manifest]')]"
                                 ".map(link => link.getAttribute('href'))"),
                         ["manifest.webmanifest"] if served else [])

    def test_bad_url_values_show_the_dialog(self):
        cases = [
            ({"htt-max": "350", "cpu-max": "abc", "mem-min": "x"}, "Invalid CPU maximum"),
            ({"ratios": "1010"}, "Invalid memory ratios"),
            ({"ldt-mults": "00111112"}, "Invalid LDT multipliers"),
        ]
        for query, message in cases:
            with self.subTest(message):
                self.open_page(query, expect_ready=False)
                self.assert_one_error_dialog(message, 0)
                self.close_dialog()
                bits = self.js("return [window.ratiowise.session.ratioBits(), "
                               "window.ratiowise.session.ldtMultBits()]")
                self.assertEqual(bits, ["10100101", "0011111"], "the masks")
                boxes = self.js("return [0,1,2,3,4,5,6,7].map(k => document.getElementById("
                                "'ratio' + k).checked ? '1' : '0').join('')")
                self.assertEqual(boxes, "10100101", "the ratio check boxes")

    def test_resize_redraws_at_the_new_size(self):
        self.open_page({"ratios": "11111111"})
        before = self.read_canvas()
        self.driver.set_window_size(900, 640)
        self.wait_for(f"document.getElementById('chart').width !== {before['width']} && "
                      f"document.getElementById('chart').height !== {before['height']}",
                      "the canvas resized")
        self.settle()
        after = self.assert_chart_matches_cli({"ratios": "11111111"}, "resized")
        self.assertGreater(int(after["drawn"]), int(before["drawn"]))
        print(f"  resized from {before['width']} x {before['height']} to "
              f"{after['width']} x {after['height']}", flush=True)

    def axis_ticks(self):
        """The axis' ticks: the tick's column (from its CSS left), its text and its text's box."""
        return self.js("""
            const scale = document.getElementById('chart').width /
                document.getElementById('chart').getBoundingClientRect().width;
            return [...document.querySelectorAll('#httAxis .tick')].map(t => {
                const r = t.getBoundingClientRect();
                return {column: parseFloat(t.style.left) * scale - 0.5, text: t.textContent,
                        left: r.left, right: r.right};
            });""")

    def test_axis_ticks_for_ordinary_and_extreme_ranges(self):
        from decimal import Decimal
        # The default range: every 20 MHz at this width, each on the column whose HTT is nearest.
        self.open_page()
        width = self.js("return document.getElementById('chart').width")
        ticks = self.axis_ticks()
        self.assertEqual([t["text"] for t in ticks], [str(v) for v in range(200, 301, 20)])
        htt = [float(row["HTT"]) for row in cli_table_rows({}, width)]
        for tick in ticks:
            c, v = round(tick["column"]), float(tick["text"])
            self.assertLessEqual(abs(htt[c] - v), min(abs(htt[x] - v) for x in (c - 1, c + 1)
                                                      if 0 <= x < width), tick)
        cases = [("-1e308", "1e308"), ("0", "1e308"), ("1e308", "-1e308"),
                 ("-1.7976931348623157e308", "1.7976931348623157e308"), ("0", "1e-300"),
                 ("1e-300", "1.000000000001e-300"), ("0", "5e-324"), ("1", "1.0000000000000002"),
                 ("1", "1.000000000000001"), ("1e300", "1.000000000000001e300"),
                 ("250", "250"), ("-3.5e-7", "-3.5e-7")]
        for low, high in cases:
            with self.subTest(low=low, high=high):
                self.open_page({"htt-min": low, "htt-max": high})
                width = self.js("return document.getElementById('chart').width")
                ticks = self.axis_ticks()
                texts = [t["text"] for t in ticks]
                a, b = float(low), float(high)
                self.assertGreaterEqual(len(ticks), 1 if a == b else 2, texts)
                self.assertEqual(len(set(texts)), len(texts), texts)
                columns = [t["column"] for t in ticks]
                for c in columns:
                    self.assertTrue(0 <= c < width and c == round(c), (c, texts))
                values = [Decimal(t) for t in texts]
                for v in values:  # each names a double of the range
                    self.assertTrue(min(a, b) <= float(v) <= max(a, b), (v, texts))
                if a != b:
                    self.assertEqual(values, sorted(values), texts)
                    # Left to right from HTT min to HTT max.
                    self.assertEqual(columns, sorted(columns, reverse=a > b), texts)
                    self.assertEqual(len(set(columns)), len(columns), columns)
                    # Round: multiples of one step, 1, 2 or 5 times a power of ten.
                    step = min(q - p for p, q in zip(values, values[1:]))
                    self.assertIn(step.normalize().as_tuple().digits, [(1,), (2,), (5,)],
                                  (step, texts))
                    for v in values:
                        self.assertEqual(v % step, 0, (v, step, texts))
                    # The texts do not run into one another.
                    boxes = sorted((t["left"], t["right"]) for t in ticks)
                    for (_, right), (left, _) in zip(boxes, boxes[1:]):
                        self.assertLess(right, left, texts)
                print(f"  HTT {low} to {high}: {' '.join(texts)}", flush=True)

    def test_download_csv_equals_cli_table(self):
        settings = {"htt-min": "175", "htt-max": "325.5", "ratios": "11111111",
                    "max-mult": "11"}
        self.open_page(settings)
        width = self.read_canvas()["width"]
        path = os.path.join(self.download_dir, "ratiowise-table.csv")
        if os.path.exists(path):
            os.remove(path)
        self.driver.find_element("id", "downloadCsv").click()
        deadline = time.monotonic() + 15
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(path), f"no download {path}: "
                        f"{os.listdir(self.download_dir)}")
        with open(path, encoding="utf-8", newline="") as f:
            downloaded = f.read()
        expected = cli_table(settings, width)
        self.assertEqual(downloaded, expected, "ratiowise-table.csv against ratiowise-cli table")
        print(f"  ratiowise-table.csv ({len(downloaded)} bytes, {width} rows) equals "
              f"ratiowise-cli table --width {width}", flush=True)


    def test_spots_equal_cli_and_follow_every_change(self):
        from selenium.webdriver.common.keys import Keys
        self.open_page(expect_ready=False)
        # The list comes with the chart.
        self.wait_for("document.documentElement.dataset.ready === '1'", "the page ready")
        ready = time.monotonic()
        self.wait_for("document.querySelectorAll('#spotsBody tr').length > 0",
                      "the first spots", timeout=2)
        print(f"  the first spots within {1000 * (time.monotonic() - ready):.0f} ms of the "
              "first chart", flush=True)
        self.settle()
        self.assert_spots_match_cli({}, None, "defaults")
        self.assertEqual(self.spots_status(), "")

        # A typed setting and an option redraw the chart, and the list follows both.
        drawn = self.drawn()
        self.type_into("editHTTMax", "320", then=Keys.ENTER)
        self.wait_for(f"+document.getElementById('chart').dataset.drawn > {drawn}", "a redraw")
        self.assert_spots_match_cli({"htt-max": "320"}, None, "after typing")
        self.driver.find_element("css selector", "#moreOptions > summary").click()
        self.driver.find_element("id", "ratio1").click()
        self.driver.find_element("id", "ldtMult2").click()
        settings = {"htt-max": "320", "ratios": "11100101", "ldt-mults": "0001111"}
        self.wait_for("location.search.includes('ldt-mults=0001111')", "the URL's mask")
        self.assert_spots_match_cli(settings, None, "after two options")

        # A new step: the list and the URL follow, the chart is not redrawn.
        drawn = self.drawn()
        self.type_into("editStep", "0.25", then=Keys.ENTER)
        self.wait_for("location.search.includes('step=0.25')", "the step in the URL")
        self.assertEqual(self.query()["step"], "0.25")
        self.assert_spots_match_cli(settings, "0.25", "on a step of 0.25")
        self.assertEqual(self.drawn(), drawn, "a new step redrew the chart")

    def test_spots_for_a_step_and_settings_from_the_url(self):
        cases = [
            ("step 0.1 from the URL", {}, "0.1"),
            ("no grid, every ratio and multiplier, a wide range",
             {"ratios": "11111111", "ldt-mults": "1111111", "htt-min": "100", "htt-max": "600",
              "max-mult": "25", "cpu-min": "1000", "mem-min": "100", "ldt-min": "200"}, "0"),
        ]
        for label, settings, step in cases:
            with self.subTest(label):
                self.open_page({**settings, "step": step})
                self.assertEqual(self.dialog_opens(), [])
                self.assertEqual(self.js("return document.getElementById('editStep').value"),
                                 step)
                self.assertEqual(self.query()["step"], step)
                self.assert_spots_match_cli(settings, step, label)
                self.assert_chart_matches_cli(settings, label)

    # A range a billion MHz wide on every side: over 100 spots (three pages), and a list that
    # takes the module seconds in the browser.
    WIDE = {"ratios": "11111111", "ldt-mults": "1111111", "max-mult": "25",
            "htt-min": "-1e9", "htt-max": "1e9", "cpu-min": "-1e12", "mem-min": "-1e12",
            "ldt-min": "-1e12", "cpu-max": "1e12", "mem-max": "1e12", "ldt-max": "1e12"}

    def test_a_long_list_turns_pages(self):
        from selenium.webdriver.common.keys import Keys
        self.open_page({**self.WIDE, "step": "0"})
        self.wait_for("document.getElementById('spots').dataset.listed === '1'",
                      "the long list", timeout=120)
        objects = self.assert_spots_match_cli(self.WIDE, "0", "a billion MHz either side")
        self.assertGreater(len(objects), 200, "a list of fewer than three pages")
        # End and Home reach the last and the first row from the keyboard, across the pages.
        # Two quick clicks on Previous turn two pages.
        self.driver.find_element("id", "spotsPrevious").click()
        self.driver.find_element("id", "spotsPrevious").click()
        self.wait_for("document.querySelector(\"#spotsBody tr[data-index='0']\")",
                      "the first page")
        self.driver.find_element("css selector", "#spotsBody tr[data-index='0']").click()
        self.driver.switch_to.active_element.send_keys(Keys.END)
        last = len(objects) - 1
        self.wait_for(f"document.activeElement.dataset.index === '{last}'", "the last row")
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.assert_cursor_on_spot(self.WIDE, objects[last], f"Enter on the last row, {last + 1}")
        self.driver.switch_to.active_element.send_keys(Keys.HOME)
        self.wait_for("document.activeElement.dataset.index === '0'", "the first row")

    def test_a_slow_list_leaves_the_page_free(self):
        from selenium.webdriver.common.keys import Keys
        self.open_page({**self.WIDE, "step": "0"})
        started = time.monotonic()
        self.wait_for("document.getElementById('spots').dataset.listed === '1' || "
                      "document.getElementById('spotsStatus').textContent === "
                      "'Listing the sweet spots\u2026'", "the list or its status", timeout=5)
        if self.js("return document.getElementById('spots').dataset.listed === '1'"):
            self.skipTest(f"the wide list took only {1000 * (time.monotonic() - started):.0f} ms")
        # While the list is made, the chart and the readout answer at once.
        width = self.read_canvas()["width"]
        column = self.move_pointer_to_column(width // 2)
        expected = {k: cli_table_rows(self.WIDE, width)[column][k] for k in LABELS}
        self.wait_until_labels(expected)
        self.assertEqual(self.labels(), expected, "the readout while the list is made")
        self.assertNotEqual(self.js("return document.getElementById('spots').dataset.listed"),
                            "1", "the list was done before the readout answered")
        self.wait_for("document.getElementById('spots').dataset.listed === '1'",
                      "the wide list", timeout=120)
        slow = time.monotonic() - started

        # An option starts another slow list; narrowing the range meanwhile ends its worker,
        # so the narrow list comes long before the slow one could have.
        self.driver.find_element("css selector", "#moreOptions > summary").click()
        self.driver.find_element("id", "ratio7").click()
        ticked = time.monotonic()
        self.assertEqual(self.js("return document.getElementById('spots')"
                                 ".getAttribute('aria-busy')"), "true")
        self.type_into("editHTTMin", "200", then=Keys.TAB)
        self.type_here("300", then=Keys.ENTER)
        self.wait_for_spots()
        narrowed = time.monotonic() - ticked
        print(f"  the wide list took {1000 * slow:.0f} ms; ticking an option and narrowing the "
              f"range gave the narrow list {1000 * narrowed:.0f} ms after the tick", flush=True)
        self.assertLess(narrowed, slow / 2, "the narrow list waited for the wide one")
        self.assert_spots_match_cli({**self.WIDE, "ratios": "11111110", "htt-min": "200",
                                     "htt-max": "300"}, "0", "narrowed while listing")

    def test_spots_after_a_failed_pass_use_what_it_stored(self):
        from selenium.webdriver.common.keys import Keys
        self.open_page()
        self.wait_for_spots()
        # A bad HTT maximum, then a pass that stores the CPU minimum and stops there again:
        # no new list.
        self.type_into("editHTTMax", "3OO")
        self.driver.find_element("id", "editCPUMin").click()
        self.assert_one_error_dialog("Invalid HTT maximum", 0)
        self.close_dialog()
        self.type_into("editCPUMin", "2300", then=Keys.ENTER)
        self.assert_one_error_dialog("Invalid HTT maximum", 1)
        self.close_dialog()
        self.assert_spots_match_cli({}, None, "after the failed pass")
        # A new step lists the spots for what the passes stored, as an option does. (Going
        # to the step field leaves a field: one more pass, and its dialog.)
        self.driver.find_element("id", "editStep").click()
        self.assert_one_error_dialog("Invalid HTT maximum", 2)
        self.close_dialog()
        self.assertEqual(self.active_id(), "editStep")
        self.type_here("0.5", then=Keys.ENTER)
        self.assert_spots_match_cli({"cpu-min": "2300"}, "0.5", "a new step after it")
        self.driver.find_element("css selector", "#moreOptions > summary").click()
        self.driver.find_element("id", "ratio1").click()
        self.assert_spots_match_cli({"cpu-min": "2300", "ratios": "11100101"}, "0.5",
                                    "an option after it")

    def test_click_and_enter_on_a_row_put_the_cursor_there(self):
        from selenium.webdriver.common.keys import Keys
        settings = {"ratios": "11111111", "htt-min": "180", "htt-max": "330"}
        self.open_page({**settings, "step": "0.5"})
        objects = self.assert_spots_match_cli(settings, "0.5", "these settings")
        self.assertGreaterEqual(len(objects), 3, "too few spots to choose among")
        self.assertFalse(self.cursor_state()["shown"], "a cursor line before any choice")
        self.assertEqual(self.labels(), SAMPLE_LABELS)
        # What assistive technology is told (Chromium's computed roles and names).
        table = self.driver.find_element("id", "spotsTable")
        row = self.driver.find_element("css selector", "#spotsBody tr[data-index='0']")
        step = self.driver.find_element("id", "editStep")
        self.assertEqual([table.aria_role, table.accessible_name, row.aria_role,
                          step.aria_role, step.accessible_name],
                         ["grid", "Sweet spots", "row", "textbox", "Step (MHz)"])

        # A click on the third row.
        self.driver.find_element("css selector", "#spotsBody tr[data-index='2']").click()
        self.assert_cursor_on_spot(settings, objects[2], "a click on row 3")
        self.assert_chart_matches_cli(settings, "the chart under the spot's cursor line")
        self.assertEqual([r["selected"] for r in self.spot_rows()[0]],
                         ["true" if k == 2 else "false" for k in range(len(objects))])
        self.assertEqual(self.js("return document.activeElement.dataset.index"), "2")

        # From the step field, Tab reaches the list's active row; Home, Down and Enter choose
        # the second row from the keyboard alone.
        self.driver.find_element("id", "editStep").click()
        self.driver.switch_to.active_element.send_keys(Keys.TAB)
        self.wait_for("document.activeElement.closest('#spotsBody')", "a row focused by Tab")
        active = self.driver.switch_to.active_element
        active.send_keys(Keys.HOME)
        active = self.driver.switch_to.active_element
        active.send_keys(Keys.ARROW_DOWN)
        self.wait_for("document.activeElement.dataset.index === '1'", "row 2 focused")
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.assert_cursor_on_spot(settings, objects[1], "Enter on row 2")
        self.assertEqual(self.js("return document.activeElement.getAttribute('aria-selected')"),
                         "true")

        # A resize keeps the cursor on the spot, at the spot's column of the new width.
        before = self.read_canvas()["width"]
        self.driver.set_window_size(1000, 900)
        self.wait_for(f"document.getElementById('chart').width !== {before}", "the resize")
        self.settle()
        self.assert_cursor_on_spot(settings, objects[1], "after a resize")

        # The mouse over the chart takes the readout back; the spot's line goes with it.
        width = self.read_canvas()["width"]
        self.move_pointer_to_column(width // 4)
        expected = {k: cli_table_rows(settings, width)[width // 4][k] for k in LABELS}
        self.wait_until_labels(expected)
        self.assertEqual(self.labels(), expected)
        self.assertFalse(self.cursor_state()["shown"], "the spot's line after a mouse move")

    def test_a_bad_step_shows_a_status_and_keeps_the_list(self):
        from selenium.webdriver.common.keys import Keys
        self.open_page({"step": "-1"})
        self.wait_for_spots()
        self.assertEqual(self.spots_status(), "Invalid step")
        self.assertEqual(self.js("return document.getElementById('editStep')"
                                 ".getAttribute('aria-invalid')"), "true")
        self.assertEqual(self.dialog_opens(), [], "a bad step opened the error dialog")
        self.assertEqual(self.query()["step"], "1", "the URL's step")
        self.assert_spots_match_cli({}, None, "a bad step from the URL keeps step 1")

        # Typed: a good step, then bad texts with Enter and with Tab; the list stays.
        self.type_into("editStep", "0.5", then=Keys.ENTER)
        self.wait_for("location.search.includes('step=0.5')", "the step in the URL")
        self.assertEqual(self.spots_status(), "")
        for text, key in [("abc", Keys.ENTER), ("1,5", Keys.TAB), ("", Keys.ENTER)]:
            with self.subTest(text):
                self.type_into("editStep", text, then=key)
                self.wait_for("document.getElementById('spotsStatus').textContent !== ''",
                              "the status")
                self.assertEqual(self.spots_status(), "Invalid step")
                self.assertEqual(self.query()["step"], "0.5")
                self.assert_spots_match_cli({}, "0.5", f"after the bad step {text!r}")
        self.assertEqual(self.dialog_opens(), [])

        # Escape writes the step in use back, and the status no longer names a bad one.
        self.type_into("editStep", "x")
        self.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.wait_for_spots()
        self.assertEqual(self.js("return document.getElementById('editStep').value"), "0.5")
        self.assertEqual(self.spots_status(), "")
        self.assertIsNone(self.js("return document.getElementById('editStep')"
                                  ".getAttribute('aria-invalid')"))

        # A grid too fine for the range: the list is empty and the status is the CLI's message.
        status, message = cli_failure("spots", "--count", "0", "--step", "0.0000001")
        self.assertEqual(status, 2)
        self.type_into("editStep", "0.0000001", then=Keys.ENTER)
        self.wait_for("location.search.includes('step=0.0000001')", "the step in the URL")
        self.wait_for_spots()
        self.assertIn(self.spots_status(), message)
        self.assertNotEqual(self.spots_status(), "")
        self.assertEqual(self.spot_rows()[0], [])
        print(f"  a grid too fine: \"{self.spots_status()}\" (ratiowise-cli: {message})",
              flush=True)


class AtDevicePixelRatio2(PageTest):
    device_scale_factor = 2
    window_size = (800, 600)

    def test_chart_in_device_pixels(self):
        settings = {"ldt-mults": "1111111", "htt-min": "190", "htt-max": "310"}
        self.open_page(settings)
        state = self.assert_chart_matches_cli(settings, "at DPR 2")
        self.assertEqual(state["dpr"], 2)
        width = state["width"]
        rows = cli_table_rows(settings, width)
        target = 2 * (width // 5)
        column = self.move_pointer_to_column(target)
        self.assertLessEqual(abs(column - target), 1)
        expected = {k: rows[column][k] for k in LABELS}
        self.wait_until_labels(expected)
        self.assertEqual(self.labels(), expected, f"readout at device column {column}")
        print(f"  mouse at device column {column} of {width}: {expected['lblHTT']}", flush=True)

    def test_a_spot_cursor_in_device_pixels(self):
        settings = {"ratios": "11111111", "htt-min": "240", "htt-max": "310"}
        self.open_page({**settings, "step": "0.1"})
        objects = self.assert_spots_match_cli(settings, "0.1", "at DPR 2")
        # The spot nearest the middle of the chart, away from the columns that clamp.
        k = min(range(len(objects)), key=lambda i: abs(objects[i]["HTT"] - 275))
        self.driver.find_element("css selector", f"#spotsBody tr[data-index='{k}']").click()
        self.assert_cursor_on_spot(settings, objects[k], f"a click on row {k + 1} at DPR 2")


def main():
    global ARGS, PAGE
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    page = parser.add_mutually_exclusive_group(required=True)
    page.add_argument("--site", help="the built site (build-web/site), served over HTTP")
    page.add_argument("--file", help="the page as one file (build-web/ratiowise.html), opened "
                      "through file://")
    parser.add_argument("--cli", required=True, help="the native ratiowise-cli")
    parser.add_argument("--chromium", help="the Chromium binary (default: found on PATH)")
    parser.add_argument("--chromedriver", help="chromedriver (default: found on PATH)")
    parser.add_argument("-v", "--verbose", action="store_true")
    parser.add_argument("-k", dest="patterns", action="append",
                        help="run only the tests whose names contain this")
    ARGS = parser.parse_args()

    if not ARGS.chromium:
        # Debian's /usr/bin/chromium is a shell script around this binary.
        ARGS.chromium = next((p for p in ["/usr/lib/chromium/chromium"] if os.access(p, os.X_OK)),
                             None) or shutil.which("chromium") or shutil.which("google-chrome")
    ARGS.chromedriver = ARGS.chromedriver or shutil.which("chromedriver")
    problems = []
    if not ARGS.chromium or not os.access(ARGS.chromium, os.X_OK):
        problems.append(f"no Chromium ({ARGS.chromium or 'not on PATH'}; apt-get install chromium)")
    if not ARGS.chromedriver or not os.access(ARGS.chromedriver, os.X_OK):
        problems.append("no chromedriver (apt-get install chromium-driver)")
    if not os.access(ARGS.cli, os.X_OK):
        problems.append(f"no native ratiowise-cli at {ARGS.cli} (build the dev preset, or set "
                        "RATIOWISE_NATIVE_CLI)")
    if ARGS.site:
        for name in ["index.html", "ratiowise.js", "ratiowise.wasm"]:
            if not os.path.isfile(os.path.join(ARGS.site, name)):
                problems.append(f"no {name} in {ARGS.site} (build the web preset)")
    elif not os.path.isfile(ARGS.file):
        problems.append(f"no {ARGS.file} (build the web preset)")
    try:
        import selenium  # noqa: F401
    except ImportError:
        problems.append(f"no Selenium for {sys.executable} (apt-get install python3-selenium)")
    if problems:
        for problem in problems:
            print(f"test_page.py: {problem}", file=sys.stderr)
        return 1

    if ARGS.file:
        # The file alone in an empty folder, so that nothing it might still refer to is there.
        folder = tempfile.mkdtemp(prefix="ratiowise-web-file-")
        try:
            copy = os.path.join(folder, os.path.basename(ARGS.file))
            shutil.copyfile(ARGS.file, copy)
            PAGE = pathlib.Path(copy).as_uri()
            print(f"page {os.path.abspath(ARGS.file)} alone at {PAGE} (no server); "
                  f"ratiowise-cli {ARGS.cli}; {ARGS.chromium}", flush=True)
            return run_tests()
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    server = subprocess.Popen([sys.executable, SERVE_WEB, "--dir", ARGS.site, "--port", "0"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        address = server.stdout.readline().strip()
        if not address.startswith("http://"):
            print("test_page.py: serve_web.py gave no address", file=sys.stderr)
            return 1
        PAGE = address + "index.html"
        print(f"site {os.path.abspath(ARGS.site)} at {address}; ratiowise-cli {ARGS.cli}; "
              f"{ARGS.chromium}", flush=True)
        return run_tests()
    finally:
        server.terminate()
        server.wait()


def run_cases(patterns, cases):
    """Runs the tests of the cases whose names hold one of the patterns (all without any):
    0 when at least one ran and all passed, else 1."""
    loader = unittest.TestLoader()
    if patterns:
        loader.testNamePatterns = [f"*{p}*" for p in patterns]
    suite = unittest.TestSuite([loader.loadTestsFromTestCase(case) for case in cases])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


def run_tests():
    return run_cases(ARGS.patterns, [AtDevicePixelRatio1, AtDevicePixelRatio2])


if __name__ == "__main__":
    sys.exit(main())
