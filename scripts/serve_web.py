#!/usr/bin/env python3
"""Serves the web page's site directory over HTTP on the local machine.

    scripts/serve_web.py --dir build-web/site [--port 0] [--bind 127.0.0.1]

The first line on standard output is the address, such as http://127.0.0.1:41234/, printed
once the socket listens (port 0 picks a free port), so a script can start this in the
background and read where to go. Requests are logged on standard error. The module needs
its types right: .js as text/javascript (an ES module is refused otherwise) and .wasm as
application/wasm (for streaming compilation), and the app's manifest as
application/manifest+json. Nothing is kept in the HTTP cache, so a rebuilt site is
seen at the next reload, except by a tab of the page's service worker, which keeps its build
until all its tabs are closed (docs/WEB.md, "Offline and installed").
"""

import argparse
import functools
import http.server
import os
import signal
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".wasm": "application/wasm",
        ".css": "text/css",
        ".html": "text/html",
        ".svg": "image/svg+xml",
        ".json": "application/json",
        ".webmanifest": "application/manifest+json",
        ".png": "image/png",
        ".csv": "text/csv",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        sys.stderr.write("%s %s\n" % (self.address_string(), format % args))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="the directory to serve")
    parser.add_argument("--port", type=int, default=8000, help="the port; 0 picks a free one")
    parser.add_argument("--bind", default="127.0.0.1", help="the address to listen on")
    args = parser.parse_args()

    if not os.path.isdir(args.dir):
        sys.exit(f"serve_web.py: {args.dir} is no directory (build the site first)")
    handler = functools.partial(Handler, directory=os.path.abspath(args.dir))
    server_class = http.server.ThreadingHTTPServer
    if ":" in args.bind:
        server_class = type("Server6", (server_class,), {"address_family": socket.AF_INET6})
    server = server_class((args.bind, args.port), handler)
    host, port = server.server_address[:2]
    shown = f"[{host}]" if ":" in host else host
    print(f"http://{shown}:{port}/", flush=True)
    # SIGTERM ends the server as quietly as Ctrl+C does.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
