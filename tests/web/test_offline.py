#!/usr/bin/env python3
"""The served page offline and installable, in headless Chromium.

    test_offline.py --site build-web/site --cli build/bin/ratiowise-cli [-v] [-k PATTERN]

Each browser test copies the built site into a temporary folder, serves the copy with
scripts/serve_web.py on a free port and starts a Chromium with a profile of its own (so no
service worker or cache of another run is there):

- a first visit: the page's service worker takes control after the first chart, its one cache
  holds every file of the site (the worker aside) and nothing else, and the app's manifest
  comes as application/manifest+json, parses with no error, leaves Chromium nothing to object
  to for installing it, and names icons that load at their stated sizes;
- the second visit offline, with the network cut twice over (DevTools' offline emulation, and
  the server stopped, so that no answer can come from it): a reload draws the same pixels as
  `ratiowise-cli chart` and as the online page, the sweet spots are listed (their worker and
  module come from the cache too), and the start page with settings in its query, as
  index.html?... and as ./?..., draws the chart of those settings;
- a new build of the site: its worker fills a cache of its own while the open page keeps the
  old files, and once the page is closed the new worker serves the new files and the old
  cache is gone.

A test of the build's stamping script beside them: the version follows every byte of the site.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import test_page  # noqa: E402 (the page's browser helpers and the native program's charts)

ROOT = os.path.join(HERE, "..", "..")
SERVE_WEB = os.path.join(ROOT, "scripts", "serve_web.py")
MAKE_SERVICE_WORKER = os.path.join(ROOT, "scripts", "make_service_worker.py")

ARGS = None

# Settings given in the start page's query while offline.
QUERY_SETTINGS = {"htt-min": "150", "htt-max": "420", "ratios": "11111111",
                  "cpu-max": "2600"}

# The state of the page's service worker and of its caches, as one object.
WORKER_STATE_JS = r"""
const done = arguments[arguments.length - 1];
(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const names = await caches.keys();
    const caches_ = {};
    for (const name of names) {
        const keys = await (await caches.open(name)).keys();
        caches_[name] = keys.map((request) => request.url);
    }
    const controller = navigator.serviceWorker.controller;
    return {
        controller: controller ? controller.scriptURL : null,
        scope: registration ? registration.scope : null,
        active: registration && registration.active ? registration.active.state : null,
        waiting: !!(registration && registration.waiting),
        caches: caches_,
    };
})().then(done, (error) => done({error: String(error)}));
"""


def site_files(site):
    """The site's files as paths relative to it, the service worker aside."""
    found = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if path != "sw.js":
                found.append(path)
    return sorted(found)


def stamped_site(worker_path):
    """The SITE object the build wrote into a stamped sw.js."""
    with open(worker_path, encoding="utf-8") as file:
        match = re.search(r"^const SITE = (\{.*?\n\});$", file.read(), re.S | re.M)
    if not match:
        raise AssertionError(f"{worker_path} holds no stamped SITE")
    return json.loads(match.group(1))


def stamp(site, worker_source, names):
    return subprocess.run([sys.executable, MAKE_SERVICE_WORKER, "--site", site, "--worker",
                           worker_source, *names], capture_output=True, text=True)


class OfflineTest(test_page.PageTest):
    """A fresh site copy, server and browser profile for every test."""

    @classmethod
    def setUpClass(cls):
        cls.download_dir = tempfile.mkdtemp(prefix="ratiowise-offline-downloads-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.download_dir, ignore_errors=True)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ratiowise-offline-")
        self.site = os.path.join(self.folder, "site")
        shutil.copytree(ARGS.site, self.site)
        self.server = subprocess.Popen(
            [sys.executable, SERVE_WEB, "--dir", self.site, "--port", "0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.server.stdout.readline().strip()
        self.assertTrue(self.address.startswith("http://"), "serve_web.py gave no address")
        test_page.PAGE = self.address + "index.html"
        self.driver = test_page.start_browser(1, self.download_dir)
        self.driver.set_script_timeout(30)
        self.driver.set_window_size(*self.window_size)

    def tearDown(self):
        try:
            super().tearDown()
        finally:
            self.driver.quit()
            self.stop_server()
            shutil.rmtree(self.folder, ignore_errors=True)

    def stop_server(self):
        if self.server.poll() is None:
            self.server.terminate()
            self.server.wait()

    def worker_state(self):
        state = self.driver.execute_async_script(WORKER_STATE_JS)
        self.assertNotIn("error", state, "reading the service worker's state")
        return state

    def wait_for_control(self):
        """Waits until the page's service worker is active and controls the page."""
        self.wait_for("navigator.serviceWorker && navigator.serviceWorker.controller",
                      "a service worker controlling the page", timeout=20)
        state = self.worker_state()
        self.assertEqual(state["controller"], self.address + "sw.js")
        self.assertEqual(state["scope"], self.address)
        return state

    def go_offline(self):
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        self.stop_server()
        # Proof that nothing answers: a file the cache does not hold cannot be fetched.
        outcome = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch('not-in-the-site.txt', {cache: 'no-store'}).then(
                (response) => done('answered ' + response.status), () => done('failed'));""")
        self.assertEqual(outcome, "failed", "a fetch while offline")

    def spots_count(self):
        self.wait_for("document.querySelectorAll('#spotsBody tr').length > 0",
                      "the sweet spots listed")
        return self.js("return document.querySelectorAll('#spotsBody tr').length")

    def test_second_visit_and_start_page_with_settings_offline(self):
        self.open_page()
        online = self.assert_chart_matches_cli({}, "online, first visit")
        online_spots = self.spots_count()
        state = self.wait_for_control()
        self.assertEqual(state["active"], "activated")

        # One cache, holding the site's files and nothing else.
        self.assertEqual(len(state["caches"]), 1, state["caches"])
        (name, urls), = state["caches"].items()
        self.assertTrue(name.startswith(f"ratiowise {self.address} "), name)
        self.assertEqual(name.split(" ")[-1], stamped_site(os.path.join(self.site,
                                                                        "sw.js"))["version"])
        self.assertEqual(sorted(u[len(self.address):] for u in urls), site_files(self.site))

        self.go_offline()
        self.driver.refresh()
        self.wait_for("document.documentElement.dataset.ready === '1'", "the page ready offline")
        self.settle()
        offline = self.assert_chart_matches_cli({}, "offline reload")
        self.assertEqual((offline["width"], offline["height"], offline["rgb"]),
                         (online["width"], online["height"], online["rgb"]),
                         "the offline chart against the online one")
        self.assertGreaterEqual(int(offline["drawn"]), 1)
        self.assertEqual(self.spots_count(), online_spots, "sweet spots listed offline")
        self.assertEqual(self.js("return document.getElementById('spotsStatus').textContent"),
                         "")

        query = "&".join(f"{k}={v}" for k, v in QUERY_SETTINGS.items())
        for url in [f"{self.address}index.html?{query}", f"{self.address}?{query}"]:
            self.driver.get(url)
            self.wait_for("document.documentElement.dataset.ready === '1'",
                          f"the page ready offline at {url}")
            self.settle()
            self.assert_chart_matches_cli(QUERY_SETTINGS, f"offline at {url}")
            self.assertEqual(self.js("return document.getElementById('editHTTMax').value"),
                             "420")
            self.assertTrue(self.js("return !!navigator.serviceWorker.controller"))

    def test_manifest_parses_and_its_icons_load(self):
        with urllib.request.urlopen(self.address + "manifest.webmanifest") as response:
            self.assertEqual(response.headers["Content-Type"], "application/manifest+json")
        self.open_page()
        manifest = self.driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(manifest["url"], self.address + "manifest.webmanifest")
        self.assertEqual(manifest["errors"], [])
        data = json.loads(manifest["data"])
        # The app's identity, which an installed copy keeps across versions.
        self.assertEqual(self.driver.execute_cdp_cmd("Page.getAppId", {})["appId"],
                         self.address + "index.html")
        for key, value in [("name", "Ratiowise"), ("short_name", "Ratiowise"),
                           ("start_url", "index.html"), ("scope", "./"),
                           ("display", "standalone")]:
            self.assertEqual(data[key], value, key)
        # The colours are the page's own background and theme colour.
        page_colours = self.js("""return {
            background: getComputedStyle(document.documentElement).backgroundColor,
            theme: document.querySelector('meta[name=theme-color]').content};""")
        self.assertEqual(page_colours["theme"], data["theme_color"])
        hex_colour = data["background_color"]
        rgb = tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
        self.assertEqual(page_colours["background"], "rgb(%d, %d, %d)" % rgb)

        purposes = set()
        sizes = set()
        for icon in data["icons"]:
            size = self.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                fetch(arguments[0]).then((r) => r.ok ? r.blob() : Promise.reject(r.status))
                    .then(createImageBitmap)
                    .then((b) => done(`${b.width}x${b.height}`), (e) => done('error ' + e));
                """, icon["src"])
            self.assertEqual(size, icon["sizes"], icon["src"])
            self.assertEqual(icon["type"], "image/png")
            purposes.add(icon["purpose"])
            sizes.add(icon["sizes"])
        self.assertTrue({"192x192", "512x512"} <= sizes, sizes)
        self.assertEqual(purposes, {"any", "maskable"})

        # What Chromium needs to offer to install the app: nothing missing once the worker runs.
        self.wait_for_control()
        errors = self.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        self.assertEqual(errors["installabilityErrors"], [])

    def test_a_new_build_takes_over_whole_after_the_old_page_closes(self):
        self.open_page()
        old = self.wait_for_control()
        (old_cache,) = old["caches"]

        # The next build: one file changed, the worker stamped again as the build does.
        names = list(stamped_site(os.path.join(self.site, "sw.js"))["files"])
        with open(os.path.join(self.site, "style.css"), "a", encoding="utf-8") as file:
            file.write("/* the next build */\n")
        result = stamp(self.site, os.path.join(ROOT, "web", "sw.js"), names)
        self.assertEqual(result.returncode, 0, result.stderr)

        # The open page finds the new worker, which waits with its own cache filled, and the
        # page goes on with the old files.
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            navigator.serviceWorker.getRegistration().then((r) => r.update()).then(
                () => done(), (e) => done(String(e)));""")
        deadline = time.monotonic() + 20
        while True:
            state = self.worker_state()
            if state["waiting"] and len(state["caches"]) == 2:
                break
            self.assertLess(time.monotonic(), deadline, f"no new worker waiting: {state}")
            time.sleep(0.05)
        old_css = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch('style.css').then((r) => r.text()).then(done, (e) => done(String(e)));""")
        self.assertFalse("the next build" in old_css, "the open page got the new style.css")

        # Once the page is closed (here: left), the next visit runs the new build only.
        deadline = time.monotonic() + 20
        while True:
            self.driver.get("about:blank")
            time.sleep(0.2)
            self.open_page()
            state = self.worker_state()
            if not state["waiting"] and len(state["caches"]) == 1:
                break
            self.assertLess(time.monotonic(), deadline, f"the new worker never took over: {state}")
        (new_cache,) = state["caches"]
        self.assertNotEqual(new_cache, old_cache)
        self.assertEqual(new_cache.split(" ")[-1],
                         stamped_site(os.path.join(self.site, "sw.js"))["version"])
        self.assertEqual(state["active"], "activated")
        self.assertIsNotNone(state["controller"])
        new_css = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch('style.css').then((r) => r.text()).then(done, (e) => done(String(e)));""")
        self.assertTrue("the next build" in new_css, "the next visit kept the old style.css")


class StampTest(unittest.TestCase):
    """The build's stamping of the worker: the version follows the bytes of every file."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ratiowise-stamp-")
        self.site = os.path.join(self.folder, "site")
        os.makedirs(os.path.join(self.site, "icons"))
        for name, text in [("index.html", "<!doctype html>"), ("app.js", "// app"),
                           ("icons/a.png", "png")]:
            with open(os.path.join(self.site, name), "w", encoding="utf-8") as file:
                file.write(text)
        self.names = ["index.html", "app.js", "icons/a.png"]
        self.worker = os.path.join(ROOT, "web", "sw.js")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def version(self):
        result = stamp(self.site, self.worker, self.names)
        self.assertEqual(result.returncode, 0, result.stderr)
        return stamped_site(os.path.join(self.site, "sw.js"))

    def test_the_version_follows_every_byte(self):
        first = self.version()
        self.assertEqual(sorted(first["files"]), sorted(self.names))
        self.assertRegex(first["version"], r"^[0-9a-f]{16}$")
        self.assertEqual(self.version(), first, "the same bytes give the same worker")
        seen = {first["version"]}
        for name in self.names:
            with open(os.path.join(self.site, name), "ab") as file:
                file.write(b" ")
            stamped = self.version()
            self.assertNotIn(stamped["version"], seen, f"{name} changed")
            self.assertNotEqual(stamped["files"][name], first["files"][name])
            seen.add(stamped["version"])

    def test_a_missing_file_or_an_unstampable_worker_stops_the_build(self):
        for names, worker, message in [
                (self.names + ["gone.js"], self.worker, "gone.js"),
                (self.names + ["../site/app.js"], self.worker, "../site/app.js"),
                (self.names + ["app.js"], self.worker, "twice"),
                (self.names, os.path.join(self.site, "app.js"), "expected one")]:
            result = stamp(self.site, worker, names)
            self.assertEqual(result.returncode, 1, names)
            self.assertIn(message, result.stderr)
            self.assertFalse(os.path.exists(os.path.join(self.site, "sw.js")))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the built site (build-web/site)")
    parser.add_argument("--cli", required=True, help="the native ratiowise-cli")
    parser.add_argument("--chromium", help="the Chromium binary (default: found on PATH)")
    parser.add_argument("--chromedriver", help="chromedriver (default: found on PATH)")
    parser.add_argument("-v", "--verbose", action="store_true")
    parser.add_argument("-k", dest="patterns", action="append",
                        help="run only the tests whose names contain this")
    ARGS = parser.parse_args()
    ARGS.file = None
    ARGS.chromium = ARGS.chromium or next(
        (p for p in ["/usr/lib/chromium/chromium"] if os.access(p, os.X_OK)), None) \
        or shutil.which("chromium") or shutil.which("google-chrome")
    ARGS.chromedriver = ARGS.chromedriver or shutil.which("chromedriver")
    test_page.ARGS = ARGS

    problems = []
    if not ARGS.chromium or not os.access(ARGS.chromium, os.X_OK):
        problems.append("no Chromium (apt-get install chromium)")
    if not ARGS.chromedriver or not os.access(ARGS.chromedriver, os.X_OK):
        problems.append("no chromedriver (apt-get install chromium-driver)")
    if not os.access(ARGS.cli, os.X_OK):
        problems.append(f"no native ratiowise-cli at {ARGS.cli}")
    for name in ["index.html", "sw.js", "manifest.webmanifest", "ratiowise.wasm"]:
        if not os.path.isfile(os.path.join(ARGS.site, name)):
            problems.append(f"no {name} in {ARGS.site} (build the web preset)")
    try:
        import selenium  # noqa: F401
    except ImportError:
        problems.append(f"no Selenium for {sys.executable} (apt-get install python3-selenium)")
    if problems:
        for problem in problems:
            print(f"test_offline.py: {problem}", file=sys.stderr)
        return 1

    return test_page.run_cases(ARGS.patterns, [StampTest, OfflineTest])


if __name__ == "__main__":
    sys.exit(main())
