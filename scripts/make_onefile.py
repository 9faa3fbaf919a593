#!/usr/bin/env python3
"""Makes the web page as one file that opens from disk (file://) with no server.

    make_onefile.py --web web --module build-web/bin/ratiowise.js --out build-web/ratiowise.html

Browsers refuse ES module imports, module workers and fetch on file://, so the file carries:

- the page (web/index.html) with its style sheet inlined;
- the module's JavaScript (ratiowise.js) as a string, made into its factory with `new
  Function`, and the WebAssembly module in base64, compiled from its bytes as soon as the
  file is read (the page instantiates that) and handed to the factory as `wasmBinary`, so that
  nothing is fetched; the served page's own head script that compiles ratiowise.wasm goes;
- the sweet spots' worker (web/spots-worker.js) after the module's JavaScript, started from a
  Blob URL as a classic worker; the page posts it the WebAssembly bytes first;
- the page's script (web/app.js) as an inline module, which finds all this in
  `globalThis.ratiowiseEmbedded`.

The served site's manifest link goes: on file:// neither it nor the service worker can load.

The served site and this file run the same app.js, spots-worker.js and module. Any change in
the sources that this script's substitutions no longer match stops the build with a message,
rather than giving a file that half works.
"""

import argparse
import base64
import json
import os
import sys

# Run before app.js: the module's factory, the WebAssembly bytes and the worker, without a fetch.
EMBEDDED_JS = r"""
globalThis.ratiowiseEmbedded = (() => {
    'use strict';
    const moduleSource = @MODULE@;
    const workerSource = @WORKER@;
    const wasmBase64 = '@WASM@';
    const text = atob(wasmBase64);
    const wasm = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
        wasm[i] = text.charCodeAt(i);
    }
    // Compiled from here on, while the rest of the page is read and laid out; the page
    // instantiates it through the factory's instantiateWasm.
    const compiledWasm = WebAssembly.compile(wasm);
    compiledWasm.catch(() => {});  // the page reports a failure when it waits for it
    // The factory is made once, on the first call: a page that never needs it compiles nothing.
    let factory = null;
    let workerUrl = null;
    return {
        compiledWasm,
        // With the bytes given, the module fetches nothing; locateFile keeps it from resolving
        // the .wasm's name against the script's URL, which an inline script does not have.
        createRatiowise(options) {
            factory = factory || new Function(moduleSource + '\nreturn createRatiowise;')();
            return factory({ wasmBinary: wasm, locateFile: (path) => path, ...options });
        },
        startSpotsWorker() {
            if (!workerUrl) {
                const prelude = `'use strict';
const ratiowiseFactory = (() => { ${moduleSource}
return createRatiowise; })();
const ratiowiseWasm = new Promise((resolve) => {
    self.addEventListener('message', function first(event) {
        if (event.data && event.data.kind === 'wasm') {
            event.stopImmediatePropagation();
            self.removeEventListener('message', first);
            resolve(event.data.wasm);
        }
    });
});
const createRatiowise = () => ratiowiseWasm.then(
    (wasm) => ratiowiseFactory({ wasmBinary: wasm, locateFile: (path) => path }));
`;
                workerUrl = URL.createObjectURL(
                    new Blob([prelude, workerSource], { type: 'text/javascript' }));
            }
            const worker = new Worker(workerUrl);
            worker.postMessage({ kind: 'wasm', wasm });
            return worker;
        },
    };
})();
"""


class Mismatch(Exception):
    pass


def replace_once(text, old, new, where):
    count = text.count(old)
    if count != 1:
        raise Mismatch(f"{where}: expected one {old!r}, found {count}")
    return text.replace(old, new)


def script_literal(source):
    """A JavaScript string literal of `source` that the HTML parser cannot end or misread."""
    return json.dumps(source).replace("<", "\\u003c").replace("\u2028", "\\u2028").replace(
        "\u2029", "\\u2029")


def check_inline(source, where):
    lowered = source.lower()
    for bad in ["</script", "<!--", "<script"]:
        if bad in lowered:
            raise Mismatch(f"{where} holds {bad!r}, which would end or confuse an inline script")
    return source


def make(web, module_js, out):
    read = lambda path: open(path, encoding="utf-8").read()
    page = read(os.path.join(web, "index.html"))
    css = read(os.path.join(web, "style.css"))
    app = read(os.path.join(web, "app.js"))
    worker = read(os.path.join(web, "spots-worker.js"))
    module = read(module_js)
    wasm = open(os.path.join(os.path.dirname(module_js), "ratiowise.wasm"), "rb").read()

    # The module as a classic script: its export goes, and with it every use of its own URL.
    module = replace_once(module, "export default createRatiowise;", "", "ratiowise.js")
    if "import.meta.url" not in module:
        raise Mismatch("ratiowise.js: no import.meta.url to replace")
    module = module.replace("import.meta.url", "undefined")
    if "import.meta" in module or "export " in module:
        raise Mismatch("ratiowise.js: still a module after removing its export")
    worker = replace_once(worker, "import createRatiowise from './ratiowise.js';\n", "",
                          "spots-worker.js")

    if "</style" in css.lower():
        raise Mismatch("style.css holds '</style'")
    embedded = (EMBEDDED_JS.replace("@MODULE@", script_literal(module))
                .replace("@WORKER@", script_literal(worker))
                .replace("@WASM@", base64.b64encode(wasm).decode("ascii")))
    page = replace_once(page, '<link rel="stylesheet" href="style.css">\n',
                        f"<style>\n{css}</style>\n", "index.html")
    # The app's manifest and its service worker are the served site's: on file:// neither loads
    # (app.js registers no worker when the module is embedded).
    page = replace_once(page, '<link rel="manifest" href="manifest.webmanifest">\n', "",
                        "index.html")
    # The served page's streaming compilation; the embedded module compiles from its bytes.
    start = page.find("<script>\n// The WebAssembly compiles while")
    end = page.find("</script>\n", start) + len("</script>\n")
    if start < 0 or "ratiowiseCompiledWasm" not in page[start:end]:
        raise Mismatch("index.html: no script that compiles ratiowise.wasm")
    page = page[:start] + page[end:]
    page = replace_once(page, '<link rel="modulepreload" href="ratiowise.js">\n', "",
                        "index.html")
    page = replace_once(page, '<script type="module" src="app.js"></script>\n',
                        f"<script>{check_inline(embedded, 'the embedded module')}</script>\n"
                        f"<script type=\"module\">\n{check_inline(app, 'app.js')}</script>\n",
                        "index.html")

    temporary = out + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="\n") as file:
        file.write(page)
    os.replace(temporary, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--web", required=True, help="the page's sources (web/)")
    parser.add_argument("--module", required=True,
                        help="the linked ratiowise.js, with ratiowise.wasm beside it")
    parser.add_argument("--out", required=True, help="the file to write (ratiowise.html)")
    args = parser.parse_args()
    try:
        make(args.web, args.module, args.out)
    except (Mismatch, OSError) as error:
        print(f"make_onefile.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
