#!/usr/bin/env python3
"""The time from navigation start to the first chart, in first visits of headless Chromium.

    first_chart.py --site DIR --file HTML [--visits 11] [--cpus LIST] [--trace DIR]

One headless Chromium at 1280 x 800 CSS pixels, device scale 1, driven through the DevTools
protocol over a pipe (--remote-debugging-pipe: no WebDriver, no WebSocket). Each visit is a
first visit: a browser context of its own (its own storage and renderer processes, so no
service worker, no compiled code and no in-memory script or WebAssembly cache survives from
an earlier visit), the HTTP cache off (Network.setCacheDisabled, which also means no compiled
code cache) and service workers bypassed (Network.setBypassServiceWorker). The context is
thrown away after the visit.

A visit's time is performance.now() when the canvas #chart gets data-drawn="1", which is
milliseconds since the navigation started. The visits alternate among:
- page:       the served page (DIR/index.html over HTTP);
- file:       the single file (HTML) through file://;
- floor:      bench/web/floor.html served beside DIR's ratiowise.wasm: fetch and compile the
              module, one ImageData of the chart's size onto a canvas;
- file floor: the same floor as one file from disk, the module in base64 decoded and
              compiled from its bytes, as the single file must.
It prints the median of each and the ratios page / floor and file / floor (the served floor,
the one a first visit over the network cannot go below), and file / file floor beside it.
Each visit also records the canvas's sizes and draws from the document's start, so that a
resize after the first chart or a second draw shows. Figures only: nothing passes or fails on
a time.

--trace DIR also records one performance trace of each form (after the timed visits, so that
tracing never slows them) into DIR and prints where the time went on the page's main thread.
"""

import argparse
import base64
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SERVE_WEB = os.path.join(ROOT, "scripts", "serve_web.py")
FLOOR = os.path.join(HERE, "floor.html")
WIDTH, HEIGHT = 1280, 800

# Installed before any script of a visited page: the time #chart first gets data-drawn="1",
# and every change of its backing size and of data-drawn from the start, with the time.
RECORD_JS = r"""
(() => {
    const log = window.__chartLog = [];
    const watch = (canvas) => {
        let size = `${canvas.width}x${canvas.height}`, drawn;
        log.push({t: performance.now(), what: 'size', value: size});
        new MutationObserver(() => {
            const t = performance.now();
            const now = `${canvas.width}x${canvas.height}`;
            if (now !== size) { size = now; log.push({t, what: 'size', value: now}); }
            const value = canvas.dataset.drawn;
            if (value !== undefined && value !== drawn) {
                drawn = value;
                if (value === '1' && window.__firstChartAt === undefined) {
                    window.__firstChartAt = t;
                }
                log.push({t, what: 'drawn', value});
            }
        }).observe(canvas, {attributes: true, attributeFilter: ['width', 'height', 'data-drawn']});
    };
    // Milestones on the way: when the WebAssembly was compiled and instantiated, and the
    // first paint.
    const marks = window.__marks = {};
    const mark = (name) => { if (!(name in marks)) marks[name] = performance.now(); };
    for (const [name, what] of [['compileStreaming', 'compiled'], ['compile', 'compiled'],
                                ['instantiate', 'instantiated']]) {
        const original = WebAssembly[name];
        WebAssembly[name] = function (...args) {
            const result = original.apply(this, args);
            result.then(() => mark(what), () => {});
            return result;
        };
    }
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
            if (entry.name === 'first-paint') marks['first paint'] = entry.startTime;
        }
    }).observe({type: 'paint', buffered: true});
    const found = () => document.getElementById('chart');
    if (found()) { watch(found()); return; }
    new MutationObserver((records, observer) => {
        const canvas = found();
        if (canvas) { observer.disconnect(); watch(canvas); }
    }).observe(document, {childList: true, subtree: true});
})();
"""


class Chromium:
    """A headless Chromium spoken to through the DevTools protocol on fds 3 and 4."""

    def __init__(self, binary, cpus):
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def child_fds():
            # Out of the way first, so that one dup2 cannot overwrite the other's source.
            high_r, high_w = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        self._profile = tempfile.mkdtemp(prefix="ratiowise-bench-profile-")
        command = [binary, "--headless=new", "--remote-debugging-pipe", "--no-sandbox",
                   "--disable-gpu", "--lang=en-US", "--no-first-run",
                   "--disable-extensions", "--disable-background-networking",
                   "--disable-component-update", "--disable-default-apps", "--mute-audio",
                   f"--window-size={WIDTH},{HEIGHT}", "--force-device-scale-factor=1",
                   f"--user-data-dir={self._profile}", "about:blank"]
        if cpus:
            command = ["taskset", "-c", cpus] + command
        self._process = subprocess.Popen(command, preexec_fn=child_fds,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL, close_fds=False)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._lock = threading.Condition()
        self._replies = {}
        self._events = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                with self._lock:
                    self._replies[None] = {"error": {"message": "Chromium closed the pipe"}}
                    self._lock.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                with self._lock:
                    if "id" in message:
                        self._replies[message["id"]] = message
                    else:
                        self._events.append(message)
                    self._lock.notify_all()

    def send(self, method, params=None, session=None, timeout=60):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                if None in self._replies:
                    raise RuntimeError(self._replies[None]["error"]["message"])
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no answer to {method} in {timeout} s")
                self._lock.wait(left)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def wait_event(self, method, session=None, timeout=60):
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for k, event in enumerate(self._events):
                    if event["method"] == method and (session is None
                                                      or event.get("sessionId") == session):
                        del self._events[k]
                        return event.get("params", {})
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"no {method} in {timeout} s")
                self._lock.wait(left)

    def drop_events(self, session):
        with self._lock:
            self._events = [e for e in self._events if e.get("sessionId") != session]

    def version(self):
        return self.send("Browser.getVersion").get("product", "?")

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except (RuntimeError, TimeoutError, OSError):
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        os.close(self._to_browser)
        shutil.rmtree(self._profile, ignore_errors=True)


def fit_viewport(browser, target, session):
    """Makes the window's viewport 1280 x 800 CSS pixels (the window's frame is around it)."""
    inner = browser.send("Runtime.evaluate", {"expression": "[innerWidth, innerHeight]",
                                              "returnByValue": True}, session)["result"]["value"]
    if inner == [WIDTH, HEIGHT]:
        return
    window = browser.send("Browser.getWindowForTarget", {"targetId": target})
    bounds = window["bounds"]
    browser.send("Browser.setWindowBounds", {"windowId": window["windowId"], "bounds": {
        "width": bounds["width"] + WIDTH - inner[0],
        "height": bounds["height"] + HEIGHT - inner[1]}})


def visit(browser, url, trace_path=None, timeout=30):
    """One first visit of `url` in a context of its own: the time to data-drawn="1" in ms
    since navigation start, the canvas log and the page's size."""
    context = browser.send("Target.createBrowserContext", {"disposeOnDetach": True})
    context_id = context["browserContextId"]
    session = None
    try:
        target = browser.send("Target.createTarget", {
            "url": "about:blank", "browserContextId": context_id,
            "width": WIDTH, "height": HEIGHT})["targetId"]
        session = browser.send("Target.attachToTarget",
                               {"targetId": target, "flatten": True})["sessionId"]
        fit_viewport(browser, target, session)
        for method, params in [
                ("Network.enable", {}),
                ("Network.setCacheDisabled", {"cacheDisabled": True}),
                ("Network.setBypassServiceWorker", {"bypass": True}),
                ("Page.enable", {}),
                ("Page.addScriptToEvaluateOnNewDocument", {"source": RECORD_JS})]:
            browser.send(method, params, session)
        if trace_path:
            browser.send("Tracing.start", {
                "transferMode": "ReturnAsStream",
                "traceConfig": {"includedCategories": [
                    "devtools.timeline", "disabled-by-default-devtools.timeline",
                    "disabled-by-default-devtools.timeline.frame", "blink", "loading",
                    "v8", "v8.execute", "disabled-by-default-v8.compile", "v8.wasm",
                    "disabled-by-default-v8.wasm.detailed", "blink.user_timing",
                    "toplevel", "disabled-by-default-v8.cpu_profiler"]}},
                session)
        browser.drop_events(session)
        browser.send("Page.navigate", {"url": url}, session)
        result = browser.send("Runtime.evaluate", {
            "expression": """const milestones = () => {
                const n = performance.getEntriesByType('navigation')[0];
                const last = Math.max(0, ...performance.getEntriesByType('resource')
                    .filter((e) => e.startTime < window.__firstChartAt).map((e) => e.responseEnd));
                return {'document received': n.responseEnd, 'document parsed': n.domInteractive,
                        ...(last ? {'last file received': last} : {})};
            };
            new Promise((resolve) => {
                const check = () => window.__firstChartAt !== undefined
                    ? setTimeout(() => resolve(JSON.stringify({
                          at: window.__firstChartAt, log: window.__chartLog,
                          marks: {...window.__marks, ...milestones()},
                          inner: [innerWidth, innerHeight], dpr: devicePixelRatio})), 400)
                    : setTimeout(check, 10);
                check();
            })""", "awaitPromise": True, "returnByValue": True, "timeout": timeout * 1000},
            session, timeout=timeout + 5)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{url}: {result['exceptionDetails']}")
        answer = json.loads(result["result"]["value"])
        if trace_path:
            browser.send("Tracing.end", {}, session)
            stream = browser.wait_event("Tracing.tracingComplete", session)["stream"]
            with open(trace_path, "w", encoding="utf-8") as out:
                while True:
                    chunk = browser.send("IO.read", {"handle": stream, "size": 1 << 20}, session)
                    data = chunk.get("data", "")
                    out.write(base64.b64decode(data).decode() if chunk.get("base64Encoded")
                              else data)
                    if chunk.get("eof"):
                        break
            browser.send("IO.close", {"handle": stream}, session)
        return answer
    finally:
        if session:
            browser.drop_events(session)
        browser.send("Target.disposeBrowserContext", {"browserContextId": context_id})


def single_file_floor(site, folder):
    """The floor as one file: the module in base64 in the page, decoded and compiled."""
    wasm = open(os.path.join(site, "ratiowise.wasm"), "rb").read()
    floor = open(FLOOR, encoding="utf-8").read()
    start, end = floor.index("/*@COMPILE@*/"), floor.index("/*@END@*/") + len("/*@END@*/")
    compile_js = ("const text = atob('" + base64.b64encode(wasm).decode("ascii") + "');\n"
                  "    const bytes = new Uint8Array(text.length);\n"
                  "    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);\n"
                  "    await WebAssembly.compile(bytes);")
    path = os.path.join(folder, "floor-file.html")
    with open(path, "w", encoding="utf-8") as out:
        out.write(floor[:start] + compile_js + floor[end:])
    return path


def describe(log):
    """The canvas's sizes and draws as one line: '300x150 @3.1, 1004x524 @80.2, drawn 1 @80.5'."""
    return ", ".join(f"{'drawn ' if e['what'] == 'drawn' else ''}{e['value']} @{e['t']:.1f}"
                     for e in log)


def check_settled(name, answer):
    """Whether the canvas changed size or was drawn again after the first chart."""
    first = answer["at"]
    later = [e for e in answer["log"] if e["t"] > first or (
        e["what"] == "drawn" and e["value"] != "1")]
    return "" if not later else f"  ({name}: after the first chart: {describe(later)})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the built site (build-web/site)")
    parser.add_argument("--file", required=True, help="the single file (build-web/ratiowise.html)")
    parser.add_argument("--visits", type=int, default=11, help="visits of each form (11)")
    parser.add_argument("--cpus", help="pin Chromium to these CPUs (taskset -c LIST)")
    parser.add_argument("--trace", help="also write one trace of each form into this folder")
    parser.add_argument("--chromium", help="the Chromium binary")
    args = parser.parse_args()
    chromium = args.chromium or next(
        (p for p in ["/usr/lib/chromium/chromium"] if os.access(p, os.X_OK)), None) or \
        shutil.which("chromium")
    if not chromium:
        sys.exit("first_chart.py: no Chromium (apt-get install chromium)")

    folder = tempfile.mkdtemp(prefix="ratiowise-bench-web-")
    server = browser = None
    try:
        # The site and the floor beside it in one served folder; the single file alone.
        served = os.path.join(folder, "site")
        shutil.copytree(args.site, served)
        shutil.copyfile(FLOOR, os.path.join(served, "floor.html"))
        alone = os.path.join(folder, "alone")
        os.mkdir(alone)
        onefile = os.path.join(alone, "ratiowise.html")
        shutil.copyfile(args.file, onefile)
        file_floor = single_file_floor(args.site, alone)
        server = subprocess.Popen([sys.executable, SERVE_WEB, "--dir", served, "--port", "0"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = server.stdout.readline().strip()
        if not address.startswith("http://"):
            sys.exit("first_chart.py: serve_web.py gave no address")
        browser = Chromium(chromium, args.cpus)

        # A visit of the page first, untimed, for the chart's size the floors draw.
        probe = visit(browser, address + "index.html")
        sizes = [e["value"] for e in probe["log"] if e["what"] == "size"]
        width, height = (int(v) for v in sizes[-1].split("x"))
        forms = [
            ("page", address + "index.html"),
            ("file", "file://" + onefile),
            ("floor", f"{address}floor.html?width={width}&height={height}"),
            ("file floor", f"file://{file_floor}?width={width}&height={height}"),
        ]
        times = {name: [] for name, _ in forms}
        milestones = {name: {} for name in times}
        notes = []
        for _ in range(args.visits):
            for name, url in forms:
                answer = visit(browser, url)
                times[name].append(answer["at"])
                for milestone, at in answer["marks"].items():
                    milestones[name].setdefault(milestone, []).append(at)
                note = check_settled(name, answer)
                if note and note not in notes:
                    notes.append(note)
        median = {name: statistics.median(values) for name, values in times.items()}

        print(f"Chromium                   {browser.version()}, headless, "
              f"{probe['inner'][0]} x {probe['inner'][1]} CSS px at device scale {probe['dpr']}"
              + (f", on CPUs {args.cpus}" if args.cpus else ""))
        print(f"first visits               {args.visits} of each form, alternating; own "
              f"context, HTTP cache off, service workers bypassed")
        print(f"chart size                 {width} x {height} device pixels")
        for name, _ in forms:
            values = " ".join(f"{v:.0f}" for v in sorted(times[name]))
            print(f"first chart, {name:<13} {median[name]:6.1f} ms median  ({values})")
        print(f"page / floor               {median['page'] / median['floor']:6.2f} "
              f"(target: at most 1.3)")
        print(f"file / floor               {median['file'] / median['floor']:6.2f} "
              f"(target: at most 1.3)")
        print(f"file / file floor          {median['file'] / median['file floor']:6.2f}")
        print("on the way (medians, ms since navigation start):")
        for name, _ in forms:
            steps = sorted(((statistics.median(v), k) for k, v in milestones[name].items()
                            if len(v) * 2 > args.visits))
            print(f"  {name:<13} " + ", ".join(f"{k} {t:.0f}" for t, k in steps)
                  + f", first chart {median[name]:.0f}")
        print("canvas of a page visit     " + describe(probe["log"]))
        for note in notes:
            print(note)

        if args.trace:
            os.makedirs(args.trace, exist_ok=True)
            for name, url in forms:
                path = os.path.join(args.trace, name.replace(" ", "-") + ".json")
                visit(browser, url, trace_path=path)
                print(f"trace of {name:<13}     {path}")
    finally:
        if browser:
            browser.close()
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
