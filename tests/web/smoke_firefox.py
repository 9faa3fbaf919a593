#!/usr/bin/env python3
"""The page as one file, opened from disk in headless Firefox, against the native ratiowise-cli.

    smoke_firefox.py --file build-web/ratiowise.html --cli build/bin/ratiowise-cli [--firefox PATH]

A smoke test, beside test_page.py's whole suite in Chromium: Debian's firefox-esr opens the file
alone in an empty folder through file://, with no server, and for the defaults and for settings
from the URL the canvas's pixels must equal `ratiowise-cli chart` at the canvas's size and the
sweet spots' list (made in the worker) must list the spots `ratiowise-cli spots --count 0`
gives. Firefox is driven through its Marionette protocol directly (Debian has no geckodriver):
a length-prefixed JSON exchange on a local port. A missing Firefox or CLI is a failure.
"""

import argparse
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import pathlib

import test_page


class Marionette:
    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=60)
        self.buffer = b""
        self.next_id = 0
        self.read()  # the greeting

    def read(self):
        while b":" not in self.buffer:
            self.buffer += self.receive()
        length, _, rest = self.buffer.partition(b":")
        length = int(length)
        while len(rest) < length:
            rest += self.receive()
        self.buffer = rest[length:]
        return json.loads(rest[:length])

    def receive(self):
        data = self.socket.recv(1 << 20)
        if not data:
            raise ConnectionError("Firefox closed the Marionette connection")
        return data

    def command(self, name, params=None):
        self.next_id += 1
        body = json.dumps([0, self.next_id, name, params or {}]).encode()
        self.socket.sendall(str(len(body)).encode() + b":" + body)
        while True:
            kind, message_id, error, result = self.read()
            if kind == 1 and message_id == self.next_id:
                if error:
                    raise RuntimeError(f"{name}: {error}")
                return result

    def js(self, script):
        return self.command("WebDriver:ExecuteScript", {"script": script, "args": []})["value"]


def start_firefox(firefox, profile):
    with open(os.path.join(profile, "user.js"), "w") as prefs:
        for name, value in [("marionette.port", 0), ("intl.accept_languages", "en-US"),
                            ("browser.shell.checkDefaultBrowser", False),
                            ("datareporting.policy.dataSubmissionEnabled", False),
                            ("toolkit.telemetry.reportingpolicy.firstRun", False)]:
            prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
    process = subprocess.Popen([firefox, "--headless", "--marionette", "--no-remote",
                                "--profile", profile, "--window-size=1200,900", "about:blank"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env={**os.environ, "MOZ_HEADLESS": "1", "LANG": "en_US.UTF-8"})
    port_file = os.path.join(profile, "MarionetteActivePort")
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if os.path.exists(port_file):
            text = open(port_file).read().strip()
            if text:
                return process, int(text)
        if process.poll() is not None:
            raise RuntimeError(f"Firefox ended with status {process.returncode}")
        time.sleep(0.1)
    process.kill()
    raise RuntimeError("Firefox opened no Marionette port within 60 s")


def wait_for(driver, condition, what, timeout=20):
    deadline = time.monotonic() + timeout
    while not driver.js(f"return !!({condition})"):
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.05)


def check(driver, page, settings):
    url = page + ("?" + urllib.parse.urlencode(settings) if settings else "")
    driver.command("WebDriver:Navigate", {"url": url})
    wait_for(driver, "document.documentElement.dataset.ready === '1'", "the page ready")
    objects, texts = test_page.cli_spots(settings)
    wait_for(driver, f"document.querySelectorAll('#spotsBody tr').length === {len(objects)}",
             f"{len(objects)} sweet spots")
    canvas = driver.js(test_page.READ_CANVAS_JS)
    width, height = canvas["width"], canvas["height"]
    if width < 100 or height < 100 or canvas["nonOpaque"]:
        raise AssertionError(f"canvas {width} x {height}, {canvas['nonOpaque']} pixels not opaque")
    pixels = base64.b64decode(canvas["rgb"])
    expected = test_page.cli_chart(settings, width, height)
    if pixels != expected:
        raise AssertionError(f"{settings}: " +
                             test_page.describe_difference(pixels, expected, width))
    rows = driver.js("return [...document.querySelectorAll('#spotsBody tr')]"
                     ".map((row) => [...row.cells].map((cell) => cell.textContent))")
    cli_rows = [[str(spot["Rank"]), text["HTT to set"], text["CPU (readout)"],
                 text["Mem (readout)"], text["LDT (readout)"]]
                for spot, text in zip(objects, texts)]
    if rows != cli_rows:
        raise AssertionError(f"{settings}: spots {rows} vs ratiowise-cli {cli_rows}")
    print(f"  {settings or 'defaults'}: canvas {width} x {height} equals ratiowise-cli chart; "
          f"{len(rows)} spots as ratiowise-cli spots", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--file", required=True, help="the page as one file (ratiowise.html)")
    parser.add_argument("--cli", required=True, help="the native ratiowise-cli")
    parser.add_argument("--firefox", help="Firefox (default: firefox-esr or firefox on PATH)")
    args = parser.parse_args()
    firefox = args.firefox or shutil.which("firefox-esr") or shutil.which("firefox")
    problems = []
    if not firefox:
        problems.append("no Firefox (apt-get install firefox-esr)")
    if not os.access(args.cli, os.X_OK):
        problems.append(f"no native ratiowise-cli at {args.cli}")
    if not os.path.isfile(args.file):
        problems.append(f"no {args.file} (build the web preset)")
    if problems:
        for problem in problems:
            print(f"smoke_firefox.py: {problem}", file=sys.stderr)
        return 1
    test_page.ARGS = args

    folder = tempfile.mkdtemp(prefix="ratiowise-firefox-")
    process = None
    try:
        copy = os.path.join(folder, "page", os.path.basename(args.file))
        os.makedirs(os.path.dirname(copy))
        shutil.copyfile(args.file, copy)
        page = pathlib.Path(copy).as_uri()
        profile = os.path.join(folder, "profile")
        os.makedirs(profile)
        process, port = start_firefox(firefox, profile)
        driver = Marionette(port)
        driver.command("WebDriver:NewSession", {"capabilities": {}})
        print(f"page {os.path.abspath(args.file)} alone at {page} in {firefox}", flush=True)
        for settings in [{}, {"ratios": "11111111", "htt-min": "180", "htt-max": "3.2e2"}]:
            check(driver, page, settings)
        try:
            driver.command("Marionette:Quit")
        except (ConnectionError, OSError):
            pass
        return 0
    except (AssertionError, RuntimeError, ConnectionError, OSError) as error:
        print(f"smoke_firefox.py: {error}", file=sys.stderr)
        return 1
    finally:
        if process:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
