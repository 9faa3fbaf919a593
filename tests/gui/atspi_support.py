"""What the tests that read the real program through the desktop's accessibility bus share:
failing with a message, and waiting for the program's objects to appear or change."""

import sys
import time


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def wait_for(what, probe, timeout=15.0):
    """Calls probe until it returns something true, for at most `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            found = probe()
        except Exception:  # the object may vanish or not answer yet while the app starts
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(0.1)
