// Ratiowise in the browser. The module computes everything (the settings pass, the texts
// Escape writes back, the chart's pixels, the readout, the table and the sweet spots); this
// script moves texts between the module and the page, copies pixels onto the canvas and keeps
// the URL in step.

const $ = (id) => document.getElementById(id);

// The user's decimal separator: the readout, the option captions and the table use it; the
// fields are always read and written with a point. Asked for when first needed, after the first
// chart: a browser's first number format loads its locale data, which takes about 20 ms.
let separatorFound = null;
function separator() {
    if (separatorFound === null) {
        try {
            const part = new Intl.NumberFormat().formatToParts(1.5).find((p) => p.type === 'decimal');
            separatorFound = part ? part.value : '.';
        } catch {
            separatorFound = '.';
        }
    }
    return separatorFound;
}

const maskKeys = { ratios: 'ratios', ldtMults: 'ldt-mults' };
const stepKey = 'step';

const canvas = $('chart');
const chartBox = $('chartBox');
const cursorLine = $('chartCursor');
const axis = $('httAxis');
const dialog = $('errorDialog');
const labels = ['lblHTT', 'lblMem', 'lblCPU', 'lblLDT'].map((id) => $(id));

// The single-file page (ratiowise.html) brings the module and the sweet spots' worker with it,
// as a file opened from disk may not import or fetch them.
const embedded = globalThis.ratiowiseEmbedded;

let module = null;
let session = null;
let context = null;
let fields = [];            // [{info, input}] in pass order
const fieldByInput = new Map();
let ratioBoxes = [];
let ldtMultBoxes = [];

let drawCount = 0;
let canvasScale = 1;        // the devicePixelRatio the canvas was sized for

// ---- Messages --------------------------------------------------------------------------

function showChartMessage(text) {
    const message = $('chartMessage');
    message.textContent = text;
    message.hidden = !text;
}

let statusTimer = 0;
function setStatus(text) {
    const status = $('status');
    status.textContent = text;
    clearTimeout(statusTimer);
    if (text) {
        statusTimer = setTimeout(() => { status.textContent = ''; }, 5000);
    }
}

// ---- The error box ---------------------------------------------------------------------
// One modal box at a time. While it is open no settings pass runs, so the blur that opening it
// causes cannot start a second one. Closing it gives the focus back to where it was going or
// was when the box opened.

let dialogOpen = false;
let returnFocus = null;
const pendingErrors = [];

function showError(message, focusAfter) {
    pendingErrors.push({ message, focusAfter });
    if (!dialogOpen) {
        openNextError();
    }
}

function openNextError() {
    const next = pendingErrors.shift();
    if (!next) {
        return;
    }
    dialogOpen = true;
    returnFocus = next.focusAfter;
    $('errorMessage').textContent = next.message;
    dialog.showModal();
    $('errorOk').focus();
}

function onErrorClosed() {
    if (pendingErrors.length > 0) {
        openNextError();
        return;
    }
    const target = returnFocus;
    returnFocus = null;
    // Still "open" while the focus goes back, so that leaving a field on the way runs no pass.
    if (target && target.isConnected) {
        target.focus({ preventScroll: true });
    }
    dialogOpen = false;
}

// ---- Offline copy ----------------------------------------------------------------------

// The served page keeps a copy of its files for offline use and for the installed app (sw.js).
// The worker is registered once the page is ready, its first chart drawn, and in a task of its
// own after that (so after the frame's paint): it never delays a first visit. The page as one
// file brings everything with it, and browsers allow no service worker on file:// nor on plain
// http to another machine.
function keepOfflineCopy() {
    if (embedded || !navigator.serviceWorker || !/^https?:$/.test(location.protocol)) {
        return;
    }
    const root = document.documentElement;
    const register = () => {
        navigator.serviceWorker.register('sw.js').catch((error) => {
            console.warn('Ratiowise: no offline copy:', error);
        });
    };
    const observer = new MutationObserver(() => {
        if (root.dataset.ready === '1') {
            observer.disconnect();
            setTimeout(register, 0);
        }
    });
    observer.observe(root, { attributes: true, attributeFilter: ['data-ready'] });
}

keepOfflineCopy();

// ---- Chart -----------------------------------------------------------------------------

// Puts the module's pixels onto a canvas context. The view lies in the module's memory and is
// valid until the next call into it, so it goes onto the canvas at once.
function blit(target, view, width, height) {
    if (view.length !== width * height * 4 || view.length === 0) {
        return false;
    }
    const pixels = new Uint8ClampedArray(view.buffer, view.byteOffset, view.length);
    target.putImageData(new ImageData(pixels, width, height), 0, 0);
    return true;
}

function redraw() {
    const width = canvas.width;
    const height = canvas.height;
    const drawn = blit(context, session.draw(width, height), width, height);
    showChartMessage(drawn || width === 0 || height === 0 ? '' : 'The chart area is too large to draw.');
    drawCount += 1;
    canvas.dataset.drawn = String(drawCount);
    renderAxis();
    updateSliderRange();
}

// Backing size from the chart box: the device-pixel box where the browser reports it, else
// the CSS box times devicePixelRatio. The CSS size is then backing / ratio, so one canvas pixel
// is one device pixel.
let boxSize = null;

function backingSize() {
    const scale = window.devicePixelRatio || 1;
    if (!boxSize) {
        // Before the first report, the device box is the CSS box with its edges rounded to
        // device pixels, as the browser snaps them.
        const rect = chartBox.getBoundingClientRect();
        const snapped = (start, end) => Math.round(end * scale) - Math.round(start * scale);
        boxSize = {
            cssWidth: rect.width, cssHeight: rect.height,
            deviceWidth: snapped(rect.left, rect.right), deviceHeight: snapped(rect.top, rect.bottom),
        };
    }
    // The device box differs from the scaled CSS box by the snapping of the edges only; where
    // it differs by more it was measured at another ratio (a zoom under way) and is not used.
    const pick = (device, css) =>
        (device > 0 && Math.abs(device - css * scale) <= 1 ? device : Math.round(css * scale));
    const width = pick(boxSize.deviceWidth, boxSize.cssWidth);
    const height = pick(boxSize.deviceHeight, boxSize.cssHeight);
    return { width: Math.max(0, width), height: Math.max(0, height), scale };
}

let frameRequested = false;
let forceResize = false;

function requestResize(force = false) {
    forceResize = forceResize || force;
    if (!frameRequested) {
        frameRequested = true;
        requestAnimationFrame(resizeFrame);
    }
}

// Gives the canvas the chart box's backing size; a size it has already is not set again, as
// setting it clears the canvas.
function fitCanvas() {
    const { width, height, scale } = backingSize();
    if (width !== canvas.width) canvas.width = width;
    if (height !== canvas.height) canvas.height = height;
    canvasScale = scale;
    canvas.style.width = `${width / scale}px`;
    canvas.style.height = `${height / scale}px`;
    canvasRect = null;
}

function resizeFrame() {
    frameRequested = false;
    const { width, height, scale } = backingSize();
    const changed = width !== canvas.width || height !== canvas.height || scale !== canvasScale;
    if (!changed && !forceResize) {
        return;
    }
    forceResize = false;
    fitCanvas();
    redraw();
    if (spotCursor) {
        showSpotCursor();
    } else if (cursorColumn !== null) {
        showColumn(Math.min(cursorColumn, Math.max(0, width - 1)), false);
    }
}

function watchSize() {
    const observer = new ResizeObserver((entries) => {
        const entry = entries[entries.length - 1];
        const content = entry.contentBoxSize && entry.contentBoxSize[0];
        const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
        boxSize = {
            cssWidth: content ? content.inlineSize : entry.contentRect.width,
            cssHeight: content ? content.blockSize : entry.contentRect.height,
            deviceWidth: device ? device.inlineSize : 0,
            deviceHeight: device ? device.blockSize : 0,
        };
        canvasRect = null;
        requestResize();
    });
    try {
        observer.observe(chartBox, { box: 'device-pixel-content-box' });
    } catch {
        observer.observe(chartBox);
    }

    // A change of devicePixelRatio (zoom, a move to another screen) where the device-pixel box
    // is not reported.
    const watchRatio = () => {
        const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
        query.addEventListener('change', () => {
            watchRatio();
            requestResize(true);
        }, { once: true });
    };
    watchRatio();
    window.addEventListener('resize', () => {
        if ((window.devicePixelRatio || 1) !== canvasScale) {
            requestResize(true);
        }
    });
}

// ---- HTT axis --------------------------------------------------------------------------
// Round ticks about every 90 CSS pixels, for any finite range the fields take: from one wider
// than the largest double (-1e308 to 1e308) down to a few neighbouring doubles or a single
// value, in either direction. A tick's value is held as a whole number of steps (a BigInt)
// and the step as a digit times a power of ten, so that nothing overflows, underflows or runs
// out of integer precision on the way; the text is that decimal, and the tick stands at the
// column of the double nearest it.

let axisKey = '';

// The round step at or above raw × scale (raw positive and finite; scale 2 passes a step
// beyond the largest double as its half): digit × 10^exponent, with digit 1, 2 or 5. `value`
// is the step as a double, as the choice of the texts' form reads it.
function roundStep(raw, scale) {
    let exponent = Math.floor(Math.log10(raw) + Math.log10(scale));
    // raw × scale / 10^exponent; below 1e-300 the power is split, as alone it could underflow.
    const power = 10 ** exponent;
    const mantissa = (exponent < -300 ? raw * 1e300 / 10 ** (exponent + 300) : raw / power) * scale;
    const digit = mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 5 ? 5 : 10;
    const value = digit * power;
    return digit === 10 ? { digit: 1, exponent: exponent + 1, value } : { digit, exponent, value };
}

// The trailing zeros of a tick's digits: the more, the rounder the tick (0 is the roundest).
function trailingZeros(digits) {
    if (digits === 0n) return Infinity;
    let zeros = 0;
    for (; digits % 10n === 0n; digits /= 10n) zeros++;
    return zeros;
}

// The ticks of an axis from HTT a at column 0 to b at the last column of a chart `width`
// device pixels wide, with about `count` steps across it: [{column, text}], in increasing HTT.
function axisTicks(a, b, width, count) {
    const low = Math.min(a, b);
    const high = Math.max(a, b);
    if (width < 2 || !Number.isFinite(low) || !Number.isFinite(high)) {
        return [];
    }
    if (low === high) {
        // Every column stands for this one value: one tick, where the chart places it.
        const column = session.columnOfHTT(low, width);
        const large = Math.abs(low) >= 1e9 || (low !== 0 && Math.abs(low) < 1e-4);
        const format = new Intl.NumberFormat(undefined, large
            ? { notation: 'scientific', maximumSignificantDigits: 21 }
            : { maximumFractionDigits: 20, useGrouping: false });
        return [{ column, text: low === 0 ? '0' : format.format(String(low)) }];
    }
    const span = high - low; // never 0 for two different doubles; beyond the largest, Infinity
    if (!Number.isFinite(span)) {
        return ticksWithStep(low, high, width, roundStep((high / 2 - low / 2) / count, 2));
    }
    const fine = Math.max(span / count, Number.MIN_VALUE);
    // The spacing of the doubles near the ends, about: a step finer than that puts ticks on
    // one double. In a range only a few doubles wide it is the step, unless it leaves fewer
    // than two ticks.
    const doubles = Math.max(Math.abs(low), Math.abs(high)) * 2 ** -52;
    if (fine >= doubles) {
        return ticksWithStep(low, high, width, roundStep(fine, 1));
    }
    const coarse = ticksWithStep(low, high, width, roundStep(doubles, 1));
    return coarse.length >= 2 ? coarse : ticksWithStep(low, high, width, roundStep(fine, 1));
}

// The multiples of `step` ({digit, exponent, value} from roundStep) from HTT low to high.
function ticksWithStep(low, high, width, step) {
    const digit = BigInt(step.digit);
    // Tick k: the double nearest k × step, which never decreases with k.
    const tickHTT = (k) => Number(`${k * digit}e${step.exponent}`);
    // x / step, near enough for a start.
    const steps = (x) => (step.exponent < -300
        ? x * 1e300 / 10 ** (step.exponent + 300) : x / 10 ** step.exponent) / step.digit;
    const start = Math.ceil(steps(low));
    const end = Math.floor(steps(high));
    if (!Number.isFinite(start) || !Number.isFinite(end)) {
        return []; // never for a step from axisTicks: the ends lie under 2^62 steps from 0
    }
    let first = BigInt(start);
    while (tickHTT(first - 1n) >= low) first--;
    while (tickHTT(first) < low) first++;
    let last = BigInt(end);
    while (tickHTT(last + 1n) <= high) last++;
    while (tickHTT(last) > high) last--;

    const largest = Math.max(Math.abs(low), Math.abs(high));
    const digits = Math.max(0, -Math.floor(Math.log10(step.value) + 1e-9));
    const format = new Intl.NumberFormat(undefined, largest >= 1e9 || step.value < 1e-4
        // Exponent form, with every digit of the tick's decimal.
        ? { notation: 'scientific', maximumSignificantDigits: 21 }
        : { minimumFractionDigits: digits, maximumFractionDigits: digits, useGrouping: false });
    // A step finer than the doubles there gives neighbouring ticks on one double or one
    // column: the roundest of them stays.
    const ticks = [];
    for (let k = first; k <= last; k++) {
        const htt = tickHTT(k) + 0; // no "-0"
        const column = session.columnOfHTT(htt, width);
        if (!(column >= 0 && column < width)) {
            continue;
        }
        const tick = { htt, column, multiple: k * digit };
        const previous = ticks[ticks.length - 1];
        if (previous && (previous.htt === htt || previous.column === column)) {
            if (trailingZeros(tick.multiple) > trailingZeros(previous.multiple)) {
                ticks[ticks.length - 1] = tick;
            }
            continue;
        }
        ticks.push(tick);
    }
    return ticks.map(({ column, multiple }) => ({
        column,
        // The decimal itself, so that no digit is lost to the double.
        text: multiple === 0n ? '0' : format.format(`${multiple}e${step.exponent}`),
    }));
}

// A tick's text sits centred under it, or from its tick inwards within 20 CSS pixels of an end.
function tickAlignment(left, cssWidth) {
    return left < 20 ? 'start' : left > cssWidth - 20 ? 'end' : 'centre';
}

// The width of a tick's text in CSS pixels.
let measureContext = null;
function tickTextWidth(text) {
    if (!measureContext) {
        const style = getComputedStyle(axis);
        measureContext = document.createElement('canvas').getContext('2d');
        measureContext.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    }
    return measureContext.measureText(text).width;
}

// The widest text of these ticks if any two of them would touch; else 0.
function tickCollision(ticks, cssWidth) {
    const extents = ticks.map(({ left, text }) => {
        const width = tickTextWidth(text);
        const alignment = tickAlignment(left, cssWidth);
        const start = alignment === 'start' ? left : alignment === 'end' ? left - width : left - width / 2;
        return { start, end: start + width, width };
    }).sort((p, q) => p.start - q.start);
    const touch = extents.some((extent, i) => i > 0 && extent.start < extents[i - 1].end + 6);
    return touch ? Math.max(...extents.map((extent) => extent.width)) : 0;
}

function renderAxis() {
    const width = canvas.width;
    const cssWidth = width / canvasScale;
    const placed = (count) => axisTicks(session.httMin(), session.httMax(), width, count).map(
        ({ column, text }) => ({ left: (column + 0.5) / canvasScale, text }));
    // Fewer ticks where their texts are too long for one every 90 pixels (the long decimals of
    // a range a few doubles wide); a tick's text reaches at most 1.5 widths towards the next.
    let count = Math.max(1, Math.floor(cssWidth / 90));
    let ticks = placed(count);
    let widest;
    while ((widest = tickCollision(ticks, cssWidth)) > 0) {
        if (count === 1) {
            ticks = ticks.slice(0, 1);
            break;
        }
        count = Math.max(1, Math.min(count - 1, Math.floor(cssWidth / (1.5 * widest + 6))));
        ticks = placed(count);
    }
    const key = `${cssWidth}|` + ticks.map((t) => `${t.left}:${t.text}`).join(',');
    if (key === axisKey) {
        return;
    }
    axisKey = key;
    const title = axis.querySelector('.axis-title');
    axis.replaceChildren(title, ...ticks.map((tick) => {
        const element = document.createElement('span');
        element.className = 'tick';
        const alignment = tickAlignment(tick.left, cssWidth);
        if (alignment !== 'centre') element.classList.add(`tick-${alignment}`);
        element.style.left = `${tick.left}px`;
        element.textContent = tick.text;
        return element;
    }));
}

// ---- Readout ---------------------------------------------------------------------------
// The pointer's column: floor((clientX - left) * canvas.width / CSS width), clamped. The
// canvas's box is read at most once per frame, before anything in the frame writes.

let canvasRect = null;
let cursorColumn = null;
let spotCursor = null;      // {htt, texts} while the cursor marks the selected sweet spot
let liveTimer = 0;

function columnAt(clientX) {
    if (!canvasRect) {
        canvasRect = canvas.getBoundingClientRect();
        requestAnimationFrame(() => { canvasRect = null; });
    }
    const width = canvas.width;
    if (width < 1 || canvasRect.width <= 0) {
        return 0;
    }
    const x = Math.floor((clientX - canvasRect.left) * width / canvasRect.width);
    return Math.min(width - 1, Math.max(0, x));
}

// Puts the cursor on column x with these readout texts; returns them joined for a listener.
function placeCursor(x, texts) {
    cursorColumn = x;
    labels.forEach((label) => {
        const text = texts[label.id];
        if (text !== undefined && label.textContent !== text) {
            label.textContent = text;
        }
    });
    const summary = labels.map((label) => label.textContent).join(', ');
    canvas.setAttribute('aria-valuenow', String(x));
    canvas.setAttribute('aria-valuetext', summary);
    if (!cursorLine.hidden) {
        cursorLine.style.transform = `translateX(${x / canvasScale}px)`;
        cursorLine.style.width = `${1 / canvasScale}px`;
    }
    return summary;
}

// The cursor on column x, with the readout for that column: the pointer, the chart's keys.
function showColumn(x, announce) {
    if (spotCursor) {
        // The readout is taken back from the selected spot, which stays selected; its line
        // stays only for the chart's keys.
        leaveSpotCursor();
        askSpots({ kind: 'hideCursor', generation: spotsListed });
    }
    const summary = placeCursor(x, session.readout(x, canvas.width, separator()));
    if (announce) {
        // A screen reader hears where the pointer came to rest, not every step on the way.
        clearTimeout(liveTimer);
        liveTimer = setTimeout(() => { $('readoutLive').textContent = summary; }, 800);
    }
}

function updateSliderRange() {
    canvas.setAttribute('aria-valuemax', String(Math.max(0, canvas.width - 1)));
    if (cursorColumn === null) {
        canvas.setAttribute('aria-valuetext', 'No column read yet');
    }
}

function onPointer(event) {
    showColumn(columnAt(event.clientX), true);
}

function onChartKey(event) {
    const width = canvas.width;
    if (width < 1) {
        return;
    }
    const x = cursorColumn ?? Math.floor((width - 1) / 2);
    const page = Math.max(1, Math.round(width / 10));
    const moves = {
        ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1,
        PageDown: -page, PageUp: page,
    };
    let next;
    if (event.key in moves) {
        next = x + moves[event.key] * (event.shiftKey && Math.abs(moves[event.key]) === 1 ? 10 : 1);
    } else if (event.key === 'Home') {
        next = 0;
    } else if (event.key === 'End') {
        next = width - 1;
    } else {
        return;
    }
    event.preventDefault();
    showColumn(Math.min(width - 1, Math.max(0, next)), false);
}

function onChartFocus() {
    cursorLine.hidden = false;
    const width = canvas.width;
    showColumn(Math.min(width - 1, Math.max(0, cursorColumn ?? Math.floor((width - 1) / 2))), false);
}

// ---- Settings --------------------------------------------------------------------------

function markInvalid(index) {
    fields.forEach((field, i) => {
        if (i === index) field.input.setAttribute('aria-invalid', 'true');
        else field.input.removeAttribute('aria-invalid');
    });
}

// The settings pass over the twelve texts. On success the maximum multiplier's field shows the
// multiplier in use, the chart is drawn again and the URL follows; on failure the first bad
// field's message shows and nothing is drawn. `focusAfter` is where the focus belongs once the
// error box is closed.
function settingsPass(focusAfter) {
    if (dialogOpen) {
        return;
    }
    const texts = fields.map((field) => field.input.value);
    const result = session.applySettings(texts);
    notePass(texts, result.ok);
    if (!result.ok) {
        markInvalid(result.failedField);
        showError(result.message, focusAfter);
        return;
    }
    markInvalid(-1);
    $('editMaxMult').value = result.maxMultText;
    redraw();
    listSpots();
    updateUrl();
}

function writeEscapeTexts() {
    const texts = session.escapeTexts();
    fields.forEach((field, i) => { field.input.value = texts[i]; });
    markInvalid(-1);
}

function onFieldKey(event) {
    if (!fieldByInput.has(event.target) || event.isComposing) {
        return;
    }
    if (event.key === 'Enter') {
        // No keypress follows, so the error box's button, focused meanwhile, is not pressed.
        event.preventDefault();
        settingsPass(event.target);
    } else if (event.key === 'Escape') {
        event.preventDefault();
        writeEscapeTexts();
    }
}

// Leaving a field for any other control of the page runs the pass, changed or not. A field
// that loses the focus because the page itself does (another window or tab) keeps it and runs
// nothing; it is left when the focus goes anywhere else in the page.
function onFieldLeft(event) {
    if (!fieldByInput.has(event.target) || dialogOpen) {
        return;
    }
    if (event.relatedTarget === null && document.activeElement === event.target) {
        return;
    }
    settingsPass(event.relatedTarget);
}

// The fields in pass order with the first pass's texts: all the first chart needs of them.
function setUpFields(params) {
    fields = module.Session.fields().map((info) => {
        const input = $(info.id);
        if (!input) {
            throw new Error(`The page has no field ${info.id}`);
        }
        const text = params.has(info.option) ? params.get(info.option) : info.initialText;
        if (input.value !== text) {
            input.value = text;
        }
        const field = { info, input };
        fieldByInput.set(input, field);
        return field;
    });
}

// The rest of the fields, after the first chart: their captions and events.
function finishFields() {
    fields.forEach(({ info, input }) => {
        const label = document.querySelector(`label[for="${info.id}"]`);
        // Written only where they differ, so that the layout done for the first chart stands.
        if (label && label.textContent !== info.caption) {
            label.textContent = info.caption;
        }
        input.dataset.option = info.option;
    });
    const section = document.querySelector('.settings');
    section.addEventListener('keydown', onFieldKey);
    section.addEventListener('focusout', onFieldLeft);
}

// ---- More options ----------------------------------------------------------------------

function buildBoxes(container, prefix, captions, bits, onChange) {
    const boxes = captions.map((caption, k) => {
        const label = document.createElement('label');
        const box = document.createElement('input');
        box.type = 'checkbox';
        box.id = `${prefix}${k}`;
        box.checked = bits[k] === '1';
        label.append(box, caption);
        container.append(label);
        return box;
    });
    container.addEventListener('change', onChange);
    return boxes;
}

const bitsOf = (boxes) => boxes.map((box) => (box.checked ? '1' : '0')).join('');

function syncBoxes() {
    const ratios = session.ratioBits();
    const ldtMults = session.ldtMultBits();
    ratioBoxes.forEach((box, k) => { box.checked = ratios[k] === '1'; });
    ldtMultBoxes.forEach((box, k) => { box.checked = ldtMults[k] === '1'; });
}

function onOptionChanged() {
    session.setRatioBits(bitsOf(ratioBoxes));
    session.setLDTMultBits(bitsOf(ldtMultBoxes));
    redraw();
    listSpots();
    updateUrl();
}

function setUpOptions() {
    ratioBoxes = buildBoxes($('ratioOptions'), 'ratio', module.Session.ratioCaptions(),
        session.ratioBits(), onOptionChanged);
    ldtMultBoxes = buildBoxes($('ldtMultOptions'), 'ldtMult',
        module.Session.ldtMultCaptions(separator()), session.ldtMultBits(), onOptionChanged);
}

// ---- Sweet spots -----------------------------------------------------------------------
// The list is the windows' own (form::SpotList), kept with its selection by a module of its
// own in spots-worker.js, so that a list that takes long never holds up the page: the page
// asks, shows one page of 100 rows at a time as the answers come, and computes nothing. A new
// list while one is still being made ends that worker and starts another. The rows are a grid
// with one row in the tab order (the active one); the arrow keys, Home, End, PageUp and
// PageDown move through the whole list, and Enter, Space or a click select a spot: the chart's
// cursor line goes to the column nearest its HTT and the readout shows that HTT, until the
// mouse or the chart's keys take the readout back.

const spotsPageSize = 100;
const spotsSection = $('spots');
const spotsTable = $('spotsTable');
const spotsBody = $('spotsBody');
const stepInput = $('editStep');
let spotsWorker = null;
let spotsAsked = 0;         // the generation of the newest list asked for
let spotsListed = 0;        // the generation of the list shown
let passes = [];            // the settings passes since the last that stored every field
let appliedStepText = '1';  // the last step text read, as typed
let stepTextGiven = '1';    // the last text given to the step reader, read or not
let spotsTotal = 0;
let spotsFirst = 0;         // the index of the first row on the page
let activeSpot = 0;         // the row in the tab order
let focusWanted = false;    // focus the active row when its page comes
let selectedSpot = -1;
let busyTimer = 0;

function startSpotsWorker() {
    spotsWorker = embedded
        ? embedded.startSpotsWorker()
        : new Worker(new URL('./spots-worker.js', import.meta.url), { type: 'module' });
    spotsWorker.addEventListener('message', onSpotsAnswer);
    spotsWorker.addEventListener('error', spotsFailed);
}

// The status line, whole in its tool tip where the line is too narrow for it.
function showSpotsStatus(text) {
    const status = $('spotsStatus');
    if (status.textContent !== text) {
        status.textContent = text;
        status.title = text;
    }
}

function spotsFailed() {
    clearTimeout(busyTimer);
    if (spotsWorker) spotsWorker.terminate();
    spotsWorker = null;
    showSpotsStatus('The sweet spots could not be listed in this browser.');
    spotsSection.removeAttribute('aria-busy');
}

function askSpots(request) {
    if (!spotsWorker) {
        return;
    }
    spotsWorker.postMessage({ ...request, pageSize: spotsPageSize, separator: separator() });
}

// A pass that stored every field starts the history afresh; one that stopped at a bad field
// stored the fields before it, and is kept after the others (once, when the texts are those
// of the pass before: leaving field after field runs one pass each).
function notePass(texts, ok) {
    const last = passes[passes.length - 1];
    if (ok) {
        passes = [texts];
    } else if (!last || last.some((text, i) => text !== texts[i])) {
        passes = [...passes, texts];
    }
}

// Asks for the list of the settings, flags and step as they are now.
function listSpots() {
    if (!spotsWorker) {
        return;
    }
    if (spotsListed < spotsAsked) {
        spotsWorker.terminate();
        startSpotsWorker();
    }
    spotsAsked += 1;
    spotsSection.dataset.asked = String(spotsAsked);
    spotsSection.setAttribute('aria-busy', 'true');
    clearTimeout(busyTimer);
    // A list that takes a moment says so; a quick one shows no flicker.
    busyTimer = setTimeout(() => showSpotsStatus('Listing the sweet spots\u2026'), 300);
    const steps = stepTextGiven === appliedStepText ? [appliedStepText] : [appliedStepText, stepTextGiven];
    askSpots({
        kind: 'list', generation: spotsAsked, passes, steps,
        ratios: session.ratioBits(), ldtMults: session.ldtMultBits(),
    });
}

function onSpotsAnswer(event) {
    const answer = event.data;
    if (answer.kind === 'failed') {
        spotsFailed();
        return;
    }
    if (answer.kind === 'list') {
        if (answer.generation !== spotsAsked) {
            return;
        }
        showList(answer);
    } else if (answer.generation !== spotsListed) {
        return;
    } else if (answer.kind === 'rows') {
        showRows(answer.first, answer.rows);
    } else if (answer.kind === 'select') {
        selectedSpot = answer.selected;
        markSelected();
        if (answer.cursor) {
            spotCursor = answer.cursor;
            showSpotCursor();
        }
    }
}

function showList(answer) {
    clearTimeout(busyTimer);
    spotsListed = answer.generation;
    spotsSection.dataset.listed = String(spotsListed);
    spotsSection.removeAttribute('aria-busy');
    spotsTotal = answer.count;
    selectedSpot = answer.selected;
    activeSpot = Math.max(0, selectedSpot);
    showSpotsStatus(answer.status);
    if (answer.stepRead) {
        stepInput.removeAttribute('aria-invalid');
        if (appliedStepText !== answer.stepText) {
            appliedStepText = answer.stepText;
            updateUrl();
        }
    } else {
        stepInput.setAttribute('aria-invalid', 'true');
    }
    focusWanted = spotsBody.contains(document.activeElement);
    showRows(answer.first, answer.rows);
    // The cursor stays on the selected spot, at the same HTT in the new list, or leaves it.
    if (spotCursor) {
        if (answer.cursor) {
            spotCursor = answer.cursor;
            showSpotCursor();
        } else {
            leaveSpotCursor();
        }
    }
}

function showRows(first, rows) {
    spotsFirst = first;
    spotsBody.replaceChildren(...rows.map((row, k) => {
        const index = first + k;
        const tr = document.createElement('tr');
        tr.dataset.index = String(index);
        tr.setAttribute('aria-rowindex', String(index + 2));
        tr.setAttribute('aria-selected', String(index === selectedSpot));
        tr.tabIndex = index === activeSpot ? 0 : -1;
        const rank = document.createElement('th');
        rank.scope = 'row';
        rank.textContent = row.rank;
        const cells = [row.htt, row.cpu, row.mem, row.ldt].map((text) => {
            const td = document.createElement('td');
            td.textContent = text;
            return td;
        });
        tr.append(rank, ...cells);
        return tr;
    }));
    spotsTable.setAttribute('aria-rowcount', String(spotsTotal + 1));
    const pager = $('spotsPager');
    pager.hidden = spotsTotal <= spotsPageSize;
    if (!pager.hidden && rows.length > 0) {
        $('spotsRange').textContent =
            `${rows[0].rank}\u2013${rows[rows.length - 1].rank} of ${spotsTotal}`;
        $('spotsPrevious').disabled = first === 0;
        $('spotsNext').disabled = first + spotsPageSize >= spotsTotal;
    }
    const active = spotRow(activeSpot);
    if (focusWanted && active) {
        active.focus();
    }
    focusWanted = false;
}

function spotRow(index) {
    return spotsBody.querySelector(`tr[data-index="${index}"]`);
}

function markSelected() {
    spotsBody.querySelectorAll('tr[data-index]').forEach((tr) => {
        tr.setAttribute('aria-selected', String(Number(tr.dataset.index) === selectedSpot));
    });
}

// Makes row `index` the active one and focuses it, asking for its page first where needed.
function focusSpotRow(index) {
    if (spotsTotal === 0) {
        return;
    }
    const target = Math.min(spotsTotal - 1, Math.max(0, index));
    const previous = spotRow(activeSpot);
    if (previous) previous.tabIndex = -1;
    activeSpot = target;
    const row = spotRow(target);
    if (row) {
        row.tabIndex = 0;
        row.focus();
        return;
    }
    focusWanted = true;
    spotsFirst = Math.floor(target / spotsPageSize) * spotsPageSize;
    askSpots({ kind: 'rows', generation: spotsListed, first: spotsFirst });
}

// The cursor on the selected spot: the readout's texts for its HTT, and the cursor line at the
// chart column nearest that HTT (none where it has no column).
function showSpotCursor() {
    const column = session.columnOfSpotHTT(spotCursor.htt, canvas.width);
    cursorLine.classList.add('on-spot');
    cursorLine.hidden = column < 0;
    placeCursor(column < 0 ? Math.max(0, cursorColumn ?? 0) : column, spotCursor.texts);
}

function leaveSpotCursor() {
    spotCursor = null;
    cursorLine.classList.remove('on-spot');
    cursorLine.hidden = document.activeElement !== canvas;
}

function selectSpot(index) {
    askSpots({ kind: 'select', generation: spotsListed, index });
}

function onSpotsClick(event) {
    const row = event.target.closest('tr[data-index]');
    if (!row) {
        return;
    }
    const index = Number(row.dataset.index);
    focusSpotRow(index);
    selectSpot(index);
}

function onSpotsKey(event) {
    const row = event.target.closest('tr[data-index]');
    if (!row || event.altKey || event.ctrlKey || event.metaKey) {
        return;
    }
    const index = Number(row.dataset.index);
    const moves = {
        ArrowDown: index + 1, ArrowUp: index - 1, Home: 0, End: spotsTotal - 1,
        PageDown: index + spotsPageSize, PageUp: index - spotsPageSize,
    };
    if (event.key in moves) {
        event.preventDefault();
        focusSpotRow(moves[event.key]);
    } else if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        selectSpot(index);
    }
}

function turnSpotsPage(direction) {
    const first = spotsFirst + direction * spotsPageSize;
    if (first < 0 || first >= spotsTotal) {
        return;
    }
    // The page counts as turned at once, so that quick clicks turn as many pages.
    spotsFirst = first;
    activeSpot = first;
    askSpots({ kind: 'rows', generation: spotsListed, first });
}

// Reads the step field. A text that is not a step keeps the list on the last step read and
// shows the status; the URL follows a step read.
function applyStep() {
    stepTextGiven = stepInput.value;
    listSpots();
}

function onStepKey(event) {
    if (event.isComposing) {
        return;
    }
    if (event.key === 'Enter') {
        event.preventDefault();
        applyStep();
    } else if (event.key === 'Escape') {
        // The step in use back, read again so that the status no longer names a bad one.
        event.preventDefault();
        stepInput.value = appliedStepText;
        applyStep();
    }
}

function setUpSpots(params) {
    const texts = module.Session.spotsTexts();
    $('spotsTitle').textContent = texts.title;
    document.querySelector('label[for="editStep"]').textContent = texts.stepCaption;
    spotsTable.querySelectorAll('thead th').forEach((th, k) => {
        if (texts.headers[k] !== undefined) th.textContent = texts.headers[k];
    });
    appliedStepText = texts.stepText;
    stepTextGiven = params.has(stepKey) ? params.get(stepKey) : appliedStepText;
    stepInput.value = stepTextGiven;
    cursorLine.style.setProperty('--spot-cursor', module.Session.spotCursorColour());
    spotsBody.addEventListener('click', onSpotsClick);
    spotsBody.addEventListener('keydown', onSpotsKey);
    stepInput.addEventListener('keydown', onStepKey);
    // Leaving the field after a change reads it, unless Enter has read that text already.
    stepInput.addEventListener('change', () => {
        if (stepInput.value !== stepTextGiven) applyStep();
    });
    $('spotsPrevious').addEventListener('click', () => turnSpotsPage(-1));
    $('spotsNext').addEventListener('click', () => turnSpotsPage(1));
    try {
        startSpotsWorker();
    } catch {
        spotsFailed();
    }
}

// ---- URL -------------------------------------------------------------------------------

function updateUrl() {
    const params = new URLSearchParams();
    fields.forEach((field) => params.set(field.info.option, field.input.value));
    params.set(maskKeys.ratios, session.ratioBits());
    params.set(maskKeys.ldtMults, session.ldtMultBits());
    params.set(stepKey, appliedStepText);
    const url = `${location.pathname}?${params}${location.hash}`;
    if (url !== `${location.pathname}${location.search}${location.hash}`) {
        try {
            history.replaceState(history.state, '', url);
        } catch {
            // Some browsers limit how often the URL may change; the next change catches up.
        }
    }
}

// ---- Copy and downloads ----------------------------------------------------------------

function copyWithSelection(text) {
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.className = 'visually-hidden';
    const previous = document.activeElement;
    document.body.append(area);
    area.select();
    let copied = false;
    try {
        copied = document.execCommand('copy');
    } catch {
        copied = false;
    }
    area.remove();
    if (previous && previous.isConnected) {
        previous.focus({ preventScroll: true });
    }
    return copied;
}

async function copyLink() {
    const url = location.href;
    let copied = false;
    if (navigator.clipboard && window.isSecureContext) {
        try {
            await navigator.clipboard.writeText(url);
            copied = true;
        } catch {
            copied = false;
        }
    }
    if (!copied) {
        copied = copyWithSelection(url);
    }
    setStatus(copied ? 'Link copied' : 'Could not copy the link; copy it from the address bar');
}

function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 30000);
}

function downloadPng() {
    canvas.toBlob((blob) => {
        if (blob) download(blob, 'ratiowise-chart.png');
        else setStatus('Could not make the picture');
    }, 'image/png');
}

function downloadCsv() {
    const csv = session.tableCsv(canvas.width, separator());
    download(new Blob([csv], { type: 'text/csv;charset=utf-8' }), 'ratiowise-table.csv');
}

// ---- Measurement (for the benchmark script) --------------------------------------------

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// What one redraw of a width x height chart costs (drawing, the pixels onto a canvas), and the
// floor under it: only filling an ImageData of that size, a word a pixel, and putting it onto
// the canvas. The two alternate, and each ends by reading a pixel back, so that the canvas has
// taken the pixels before the clock stops.
function measure(width, height, runs = 5) {
    const target = document.createElement('canvas');
    target.width = width;
    target.height = height;
    const targetContext = target.getContext('2d', { alpha: false, willReadFrequently: false });
    const count = Math.max(1, Math.floor(runs));
    const image = new ImageData(width, height);
    const words = new Uint32Array(image.data.buffer);
    const redrawTimes = [];
    const floorTimes = [];
    for (let i = 0; i < count; i++) {
        let start = performance.now();
        if (!blit(targetContext, session.draw(width, height), width, height)) {
            throw new RangeError(`Cannot draw a chart of ${width} x ${height} pixels`);
        }
        targetContext.getImageData(0, 0, 1, 1);
        redrawTimes.push(performance.now() - start);

        start = performance.now();
        words.fill(i & 1 ? 0xffc0c0c0 : 0xffffffff);
        targetContext.putImageData(image, 0, 0);
        targetContext.getImageData(0, 0, 1, 1);
        floorTimes.push(performance.now() - start);
    }
    return { redrawMs: median(redrawTimes), floorMs: median(floorTimes) };
}

// ---- Start -----------------------------------------------------------------------------
// The first chart comes first: the WebAssembly is compiled while the module's JavaScript loads
// (the served page fetches it once, its preload), the module is instantiated from it, the first
// settings pass runs and the chart is drawn at once into the canvas, which the page's last
// script gave its final size before the first paint. Everything else (the option boxes, the
// sweet spots and their worker, the URL, the events, the size watch) follows after that
// frame, so that none of it delays the chart and the worker's own module never competes
// with the page's.

// The compiled WebAssembly module: the single file's is compiled from the bytes it carries.
function compileWasm() {
    if (embedded) {
        return embedded.compiledWasm;
    }
    // The page's head started streaming compilation. A server that gives the .wasm another
    // type refuses it; the bytes still compile.
    const url = new URL('ratiowise.wasm', import.meta.url);
    const fromBytes = () => fetch(url, { credentials: 'same-origin' })
        .then((response) => response.arrayBuffer())
        .then((bytes) => WebAssembly.compile(bytes));
    if (globalThis.ratiowiseCompiledWasm) {
        return globalThis.ratiowiseCompiledWasm.catch(fromBytes);
    }
    return WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' })).catch(fromBytes)
        : fromBytes();
}

async function loadModule() {
    const compiled = compileWasm();
    const createRatiowise = embedded
        ? embedded.createRatiowise
        : (await import('./ratiowise.js')).default;
    return new Promise((resolve, reject) => {
        createRatiowise({
            instantiateWasm(imports, receive) {
                compiled.then((wasm) => WebAssembly.instantiate(wasm, imports)
                    .then((instance) => receive(instance, wasm)))
                    .catch(reject);
                return {};
            },
        }).then(resolve, reject);
    });
}

async function start() {
    try {
        module = await loadModule();
    } catch (error) {
        showChartMessage('The chart could not be loaded: this browser needs WebAssembly and JavaScript modules.');
        console.error(error);
        return;
    }
    session = new module.Session();
    context = canvas.getContext('2d', { alpha: false });

    const params = new URLSearchParams(location.search);
    setUpFields(params);

    // The URL's masks first, then the first settings pass over the URL's texts. Bad input shows
    // as if typed; a bad mask keeps the default one.
    const errors = [];
    if (params.has(maskKeys.ratios) && !session.setRatioBits(params.get(maskKeys.ratios))) {
        errors.push('Invalid memory ratios');
    }
    if (params.has(maskKeys.ldtMults) && !session.setLDTMultBits(params.get(maskKeys.ldtMults))) {
        errors.push('Invalid LDT multipliers');
    }
    const firstTexts = fields.map((field) => field.input.value);
    const first = session.applySettings(firstTexts);
    notePass(firstTexts, first.ok);
    if (first.ok) {
        $('editMaxMult').value = first.maxMultText;
    } else {
        markInvalid(first.failedField);
        errors.push(first.message);
    }

    fitCanvas();
    redraw();
    // A timeout set in an animation frame runs after that frame's paint; a hidden page has no
    // frames, and goes on at once.
    const finish = () => finishStart(params, first.ok, errors);
    if (document.hidden) {
        setTimeout(finish, 0);
    } else {
        requestAnimationFrame(() => setTimeout(finish, 0));
    }
}

function finishStart(params, firstOk, errors) {
    finishFields();
    setUpOptions();
    // The list for the settings the chart is drawn with, on the URL's step.
    setUpSpots(params);
    listSpots();
    if (firstOk) {
        updateUrl();
    }

    dialog.addEventListener('close', onErrorClosed);
    $('errorOk').addEventListener('click', () => dialog.close());

    canvas.addEventListener('pointermove', onPointer);
    canvas.addEventListener('pointerdown', onPointer);
    // The chart takes no focus from a click: a field being edited stays focused, as the
    // settings pass runs only when the focus goes to another control.
    canvas.addEventListener('mousedown', (event) => event.preventDefault());
    canvas.addEventListener('keydown', onChartKey);
    canvas.addEventListener('focus', onChartFocus);
    canvas.addEventListener('blur', () => { cursorLine.hidden = !spotCursor; });
    window.addEventListener('scroll', () => { canvasRect = null; }, { passive: true, capture: true });

    $('copyLink').addEventListener('click', copyLink);
    $('downloadPng').addEventListener('click', downloadPng);
    $('downloadCsv').addEventListener('click', downloadCsv);

    window.ratiowise = {
        session,
        module,
        redraw,
        measure,
        syncBoxes,
    };

    watchSize();
    errors.forEach((message) => showError(message, null));
    document.documentElement.dataset.ready = '1';
}

start();
