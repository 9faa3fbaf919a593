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

A visit's time is performance.now() when the canvas #chart gets data-drawn="1" (seen by a
MutationObserver, so at the end of the task that drew), in milliseconds since the navigation
started. The visits alternate among:
- page:       the served page (DIR/index.html over HTTP);
- file:       the single file (HTML) through file://;
- floor:      the page's own document with none of its scripts, served beside DIR's
              ratiowise.wasm: its HTML and style sheet (laid out and painted as the page's
              are), the module fetched and compiled (streaming), and one ImageData of the
              chart box's size onto #chart, marked as the page marks its first chart. The
              least the page itself could do before its first chart;
- file floor: the same floor as one file from disk: the style sheet inline, the module in
              base64 decoded and compiled from its bytes, as the single file must;
- bare floor: bench/web/floor.html: the module fetched and compiled and one ImageData of the
              chart's size onto a canvas, with no document to lay out: the least any page
              could do.
It prints the median of each and the ratios page / floor and file / floor (against the served
floor: a first visit over the network cannot go below it), file / file floor, and both forms
against the bare floor. Each visit also records the canvas's sizes and draws from the
document's start, so that a resize after the first chart or a second draw shows, and a few
milestones on the way (when the document was received and parsed, the last file before the
chart received, the WebAssembly compiled and instantiated, the first paint). Figures only:
nothing passes or fails on a time.

--trace DIR also records one performance trace of each form (after the timed visits, so that
tracing never slows them) into DIR and prints where the time went on each main thread, by kind
(parse, style, layout, paint, script, WebAssembly compile) and, from the sampled profile, the
JavaScript functions that took longest; tracing and sampling make every figure slower.
"""

import argparse
import base64
import json
import os
import re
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


# The floor's scripts: the module fetched and compiled (or, in one file, decoded from base64 and
# compiled, as the single file must), then one ImageData of the chart box's size onto #chart,
# marked as the page marks its first chart.
FLOOR_COMPILE_SERVED = "const floorWasm = WebAssembly.compileStreaming(fetch('ratiowise.wasm'));"
FLOOR_COMPILE_EMBEDDED = """const floorWasm = (() => {
    const text = atob('@WASM@');
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return WebAssembly.compile(bytes);
})();"""
FLOOR_DRAW = """floorWasm.then(() => {
    const canvas = document.getElementById('chart');
    const box = document.getElementById('chartBox').getBoundingClientRect();
    const scale = window.devicePixelRatio || 1;
    const width = Math.round(box.right * scale) - Math.round(box.left * scale);
    const height = Math.round(box.bottom * scale) - Math.round(box.top * scale);
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = `${width / scale}px`;
    canvas.style.height = `${height / scale}px`;
    const image = new ImageData(width, height);
    new Uint32Array(image.data.buffer).fill(0xffffffff);
    canvas.getContext('2d', { alpha: false }).putImageData(image, 0, 0);
    canvas.dataset.drawn = '1';
});"""


def cut(text, old, new, what):
    if old not in text:
        sys.exit(f"first_chart.py: index.html has no {what} ({old.strip()!r}); update the floor")
    return text.replace(old, new)


def page_floor(site, path, embedded):
    """The floor with the page's own document: index.html and its style sheet (inline in one
    file), none of its scripts, and the floor's script instead."""
    page = open(os.path.join(site, "index.html"), encoding="utf-8").read()
    page, scripts = re.subn(r"<script\b[^>]*>.*?</script>\n?", "", page, flags=re.S)
    if not scripts:
        sys.exit("first_chart.py: index.html has no scripts to replace")
    page = re.sub(r'<link rel="(modulepreload|expect)"[^>]*>\n', "", page)
    compile_js = FLOOR_COMPILE_SERVED
    if embedded:
        css = open(os.path.join(site, "style.css"), encoding="utf-8").read()
        page = cut(page, '<link rel="stylesheet" href="style.css">\n',
                   f"<style>\n{css}</style>\n", "style sheet link")
        page = re.sub(r'<link rel="preload"[^>]*>\n', "", page)
        wasm = open(os.path.join(site, "ratiowise.wasm"), "rb").read()
        compile_js = FLOOR_COMPILE_EMBEDDED.replace("@WASM@", base64.b64encode(wasm).decode())
    page = cut(page, '<meta charset="utf-8">\n',
               f'<meta charset="utf-8">\n<script>\n{compile_js}\n</script>\n', "charset")
    page = cut(page, "</body>", f"<script>\n{FLOOR_DRAW}\n</script>\n</body>", "body end")
    with open(path, "w", encoding="utf-8") as out:
        out.write(page)


# The renderer's main-thread events by what they are; an event of no kind here counts as its
# nearest enclosing event's kind.
KINDS = {
    "ParseHTML": "parse HTML",
    "UpdateLayoutTree": "style", "Layout": "layout",
    "PrePaint": "paint", "Paint": "paint", "Layerize": "paint", "Commit": "paint",
    "WebFrameWidgetImpl::UpdateLifecycle": "paint",
    "EvaluateScript": "script", "v8.evaluateModule": "script", "FunctionCall": "script",
    "v8.callFunction": "script", "RunMicrotasks": "script", "TimerFire": "script",
    "FireAnimationFrame": "script", "v8.compile": "script", "v8.compileModule": "script",
    "HandlePostMessage": "script",
    "v8.wasm.compileConsume": "WebAssembly compile", "wasm.SyncCompile": "WebAssembly compile",
}


def main_thread_spans(path):
    """The trace's events, and the page's main-thread spans from its navigation start in
    time order with that start, or None for a trace with no navigation."""
    with open(path, encoding="utf-8") as file:
        trace = json.load(file)
    events = trace["traceEvents"] if isinstance(trace, dict) else trace
    starts = [e for e in events if e["name"] == "navigationStart"
              and e.get("args", {}).get("data", {}).get("documentLoaderURL")]
    if not starts:
        return None
    start = starts[-1]
    pid, tid, t0 = start["pid"], start["tid"], start["ts"]
    spans = sorted((e for e in events if e.get("ph") == "X" and e["pid"] == pid
                    and e["tid"] == tid and e["ts"] >= t0 and "dur" in e),
                   key=lambda e: (e["ts"], -e["dur"]))
    return spans, t0, events, pid, tid


def where_the_time_went(path, until_ms):
    """Where the main thread's time went from navigation start to the first chart, by kind,
    and the JavaScript functions that took longest (sampled; the profiler slows them)."""
    found = main_thread_spans(path)
    if found is None:
        return ["(no navigation in the trace)"]
    spans, t0, events, pid, tid = found
    end = t0 + until_ms * 1000
    totals = {}
    stack = []  # (event end, kind)
    for e in spans:
        if e["ts"] >= end:
            break
        while stack and e["ts"] >= stack[-1][0]:
            stack.pop()
        kind = KINDS.get(e["name"]) or (stack[-1][1] if stack else "other")
        # Exclusive time: this event's span less its children's, clipped to the window.
        own = min(e["ts"] + e["dur"], end) - e["ts"]
        if stack:
            parent_kind = stack[-1][1]
            totals[parent_kind] = totals.get(parent_kind, 0) - own
        totals[kind] = totals.get(kind, 0) + own
        stack.append((e["ts"] + e["dur"], kind))
    busy = sum(totals.values())
    lines = ["main thread to the first chart: " + ", ".join(
        f"{kind} {ms / 1000:.1f}" for kind, ms in sorted(totals.items(), key=lambda x: -x[1])
        if ms >= 50) + f"; idle {max(0, until_ms - busy / 1000):.1f} ms"]

    # The sampled profile of the main thread: the functions with the most time in them.
    nodes, samples, clock = {}, [], None
    profile_id = next((e.get("id") for e in events if e["name"] == "Profile"
                       and e["pid"] == pid and e["tid"] == tid), None)
    for e in events:
        if e["name"] == "Profile" and e.get("id") == profile_id:
            clock = e["args"]["data"]["startTime"]
        if e["name"] != "ProfileChunk" or e.get("id") != profile_id or clock is None:
            continue
        data = e["args"]["data"]
        for node in data.get("cpuProfile", {}).get("nodes", []):
            nodes[node["id"]] = node
        for sample, delta in zip(data.get("cpuProfile", {}).get("samples", []),
                                 data.get("timeDeltas", [])):
            clock += delta
            samples.append((clock, sample))
    inclusive = {}
    for (at, sample), (after, _) in zip(samples, samples[1:]):
        if not t0 <= at < end:
            continue
        seen, node = set(), nodes.get(sample)
        while node:
            frame = node["callFrame"]
            name = frame.get("functionName") or ""
            script = frame.get("url", "").rsplit("/", 1)[-1]
            if name and script and name not in seen:
                seen.add(name)
                key = f"{name} ({script})"
                inclusive[key] = inclusive.get(key, 0) + (after - at)
            node = nodes.get(node.get("parent"))
    top = sorted(inclusive.items(), key=lambda x: -x[1])[:12]
    if top:
        lines.append("JavaScript (sampled, inclusive): " + ", ".join(
            f"{name} {us / 1000:.1f}" for name, us in top) + " ms")
    return lines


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
        page_floor(args.site, os.path.join(served, "floor-page.html"), embedded=False)
        file_floor = os.path.join(alone, "floor-page.html")
        page_floor(args.site, file_floor, embedded=True)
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
            ("floor", f"{address}floor-page.html"),
            ("file floor", f"file://{file_floor}"),
            ("bare floor", f"{address}floor.html?width={width}&height={height}"),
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
        print(f"page / bare floor          {median['page'] / median['bare floor']:6.2f}")
        print(f"file / bare floor          {median['file'] / median['bare floor']:6.2f}")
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
                answer = visit(browser, url, trace_path=path)
                print(f"trace of {name:<13}     {path} (first chart at {answer['at']:.0f} ms)")
                for line in where_the_time_went(path, answer["at"]):
                    print(f"  {line}")
    finally:
        if browser:
            browser.close()
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
