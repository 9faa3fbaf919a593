#!/usr/bin/env bash
# The web page's figures in headless Chromium:
#   scripts/bench_web.sh [--site DIR] [--file HTML] [--runs N] [--visits N] [--cpus LIST]
#                        [--trace DIR]
# builds the site and the single file (the web preset, build-web/ or RATIOWISE_WEB_BUILD_DIR;
# --site DIR and --file HTML take built ones instead; the file defaults to ratiowise.html beside
# the site's folder), serves the site with scripts/serve_web.py and prints:
#   - at 1920 x 1080 device pixels, window.ratiowise.measure(1920, 1080, N): the medians of a
#     redraw (draw + copy into an ImageData + putImageData) and of the floor (filling an
#     ImageData + putImageData), and their ratio (the target is at most 3);
#   - the bytes of every .js and .wasm the page loaded (as served, and the body's size);
#   - the time from the start of navigation to document.documentElement.dataset.ready;
#   - bench/web/first_chart.py: in one Chromium at 1280 x 800, first visits (a context of
#     their own, HTTP cache off, no service worker) alternating among the served page, the
#     single file from file://, the floor page (bench/web/floor.html: fetch and compile
#     ratiowise.wasm, one ImageData onto a canvas of the chart's size) and the floor as one
#     file: the median of --visits (11) each from navigation start to the first chart drawn
#     (#chart's data-drawn turning 1), and the ratios page / floor and file / floor (the
#     target is at most 1.3), with the milestones on the way. --cpus pins that Chromium with
#     taskset; --trace DIR also records one performance trace of each and says where the
#     main thread's time went.
# Figures only: nothing here passes or fails on a time.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
SITE=
FILE=
RUNS=15
FIRST_CHART=()
while [ $# -gt 0 ]; do
    case "$1" in
        --site) SITE=$2; shift 2 ;;
        --file) FILE=$2; shift 2 ;;
        --runs) RUNS=$2; shift 2 ;;
        --visits|--cpus|--trace) FIRST_CHART+=("$1" "$2"); shift 2 ;;
        *) echo "usage: $0 [--site DIR] [--file HTML] [--runs N] [--visits N] [--cpus LIST]" \
                "[--trace DIR]" >&2; exit 2 ;;
    esac
done

if [ -z "$SITE" ]; then
    BUILD=${RATIOWISE_WEB_BUILD_DIR:-$ROOT/build-web}
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    cmake --preset web -B "$BUILD" >/dev/null
    cmake --build "$BUILD" --target ratiowise_site ratiowise_onefile -j2 >/dev/null
    SITE=$BUILD/site
fi
FILE=${FILE:-$(dirname "$SITE")/ratiowise.html}

# Debian's Python, where python3-selenium is installed.
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3

"$PYTHON" - "$ROOT/scripts/serve_web.py" "$SITE" "$RUNS" <<'EOF'
import os
import shutil
import subprocess
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

serve_web, site, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
chromium = "/usr/lib/chromium/chromium"
if not os.access(chromium, os.X_OK):
    chromium = shutil.which("chromium") or shutil.which("google-chrome")
server = subprocess.Popen([sys.executable, serve_web, "--dir", site, "--port", "0"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
driver = None
try:
    url = server.stdout.readline().strip()
    opts = webdriver.ChromeOptions()
    opts.binary_location = chromium
    for arg in ["--headless=new", "--no-sandbox", "--disable-gpu", "--lang=en-US",
                "--force-device-scale-factor=1", "--window-size=1920,1080"]:
        opts.add_argument(arg)
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=opts)
    driver.set_script_timeout(600)
    # The moment the page marks itself ready, in ms since the start of navigation.
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
        new MutationObserver((records, observer) => {
            if (document.documentElement.dataset.ready === '1') {
                window.__readyAt = performance.now();
                observer.disconnect();
            }
        }).observe(document, {subtree: true, attributes: true,
                              attributeFilter: ['data-ready']});"""})
    driver.get(url + "index.html")
    for _ in range(600):
        ready = driver.execute_script("return window.__readyAt")
        if ready is not None:
            break
        driver.execute_script("return new Promise(r => setTimeout(r, 50))")
    else:
        sys.exit("bench_web.sh: the page never became ready")

    result = driver.execute_script(
        f"return window.ratiowise.measure(1920, 1080, {runs})")
    redraw, floor = result["redrawMs"], result["floorMs"]
    print(f"site                       {os.path.abspath(site)}")
    print(f"Chromium                   {driver.capabilities.get('browserVersion')}")
    print(f"redraw 1920x1080 (median of {runs})  {redraw:8.2f} ms")
    print(f"floor  1920x1080 (median of {runs})  {floor:8.2f} ms")
    ratio = redraw / floor if floor > 0 else float("inf")
    print(f"redraw / floor             {ratio:8.2f} (target: at most 3)")
    resources = driver.execute_script("""
        return performance.getEntriesByType('resource')
            .filter(e => /\\.(js|wasm)(\\?|$)/.test(e.name))
            .map(e => ({name: e.name, transfer: e.transferSize, body: e.encodedBodySize,
                        decoded: e.decodedBodySize}));""")
    for r in resources:
        name = r["name"].split("/")[-1]
        print(f"loaded {name:<20}{r['decoded']:10d} bytes ({r['transfer']} transferred)")
    print(f"navigation start -> ready  {ready:8.1f} ms")
finally:
    if driver is not None:
        driver.quit()
    server.terminate()
    server.wait()
EOF

echo
"$PYTHON" "$ROOT/bench/web/first_chart.py" --site "$SITE" --file "$FILE" "${FIRST_CHART[@]}"
