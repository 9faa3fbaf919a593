#!/usr/bin/env python3
"""Writes the served page's service worker with the site's files and their version.

    make_service_worker.py --site build-web/site --worker web/sw.js NAME...

NAME... are the site's files (paths relative to --site, such as index.html or
icons/ratiowise-192.png) that the worker keeps for offline use. The worker (--worker, with the
line `const SITE = { version: '', files: {} };`) is written to --site/sw.js with that line
holding each file's SHA-256 (as a subresource integrity value, which the worker checks when it
fetches the file) and the version: the first 16 hex digits of a SHA-256 over the worker's own
text and every name with its hash. Any changed byte of the site gives another version, and so
another cache. A listed file that is missing, or a worker without that line, stops the build.
"""

import argparse
import base64
import hashlib
import json
import os
import sys

PLACEHOLDER = "const SITE = { version: '', files: {} };"


class Failure(Exception):
    pass


def integrity(path):
    with open(path, "rb") as file:
        return "sha256-" + base64.b64encode(hashlib.sha256(file.read()).digest()).decode("ascii")


def make(site, worker, names):
    with open(worker, encoding="utf-8") as file:
        source = file.read()
    if source.count(PLACEHOLDER) != 1:
        raise Failure(f"{worker}: expected one {PLACEHOLDER!r}")
    if len(set(names)) != len(names):
        raise Failure("a file is listed twice")
    files = {}
    for name in names:
        path = os.path.join(site, name)
        if (name == "sw.js" or os.path.isabs(name) or ".." in name.split("/")
                or not os.path.isfile(path)):
            raise Failure(f"{name}: no such file of the site in {site}")
        files[name] = integrity(path)
    digest = hashlib.sha256(source.encode("utf-8"))
    for name in sorted(files):
        digest.update(f"{name} {files[name]}\n".encode("utf-8"))
    site_line = "const SITE = " + json.dumps(
        {"version": digest.hexdigest()[:16], "files": files}, indent=4) + ";"
    stamped = source.replace(PLACEHOLDER, site_line)
    out = os.path.join(site, "sw.js")
    temporary = out + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="\n") as file:
        file.write(stamped)
    os.replace(temporary, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the built site, where sw.js is written")
    parser.add_argument("--worker", required=True, help="the worker's source (web/sw.js)")
    parser.add_argument("names", nargs="+", help="the site's files to keep offline")
    args = parser.parse_args()
    try:
        make(args.site, args.worker, args.names)
    except (Failure, OSError) as error:
        print(f"make_service_worker.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
