// The sweet spots, listed on a thread of their own. A list over a very wide HTT range can take
// the module seconds; here it never holds up the chart, the fields or the readout, and the page
// ends a list that a newer one makes pointless by ending this worker.
//
// The worker keeps its own module and Session: the page hands it the settings passes it ran
// (replayed in order, so that its settings are the page's to the bit), the enabled flags and
// the step; it keeps the list with its selection and answers with the texts the page shows.
// Every answer carries the generation of its list, and a request about an older list is
// dropped, so an index never lands on the wrong list.

import createRatiowise from './ratiowise.js';

let session = null;
let generation = 0;
const ready = createRatiowise().then((module) => {
    session = new module.Session();
}, (error) => {
    self.postMessage({ kind: 'failed' });
    throw error;
});

// The cursor on the selected spot: its HTT and the readout's texts there, or null.
function cursor(separator) {
    const texts = session.spotCursorReadout(separator);
    return texts.lblHTT === undefined ? null : { htt: session.spotCursorHTT(), texts };
}

function list(request) {
    generation = request.generation;
    session.setRatioBits(request.ratios);
    session.setLDTMultBits(request.ldtMults);
    request.passes.forEach((texts) => session.applySettings(texts));
    // The step in use, then the text in the field if it is another: a bad one keeps the step.
    let stepRead = true;
    request.steps.forEach((text) => { stepRead = session.readSpotStep(text); });
    session.updateSpots();
    const selected = session.selectedSpot();
    const first = selected >= 0 ? Math.floor(selected / request.pageSize) * request.pageSize : 0;
    return {
        kind: 'list', generation, stepText: request.steps[request.steps.length - 1], stepRead,
        count: session.spotCount(),
        status: session.spotsStatus(), selected, cursor: cursor(request.separator), first,
        rows: session.spotRows(first, request.pageSize, request.separator),
    };
}

function answer(request) {
    if (request.kind === 'list') {
        return list(request);
    }
    if (request.generation !== generation) {
        return null;
    }
    if (request.kind === 'rows') {
        return {
            kind: 'rows', generation, first: request.first,
            rows: session.spotRows(request.first, request.pageSize, request.separator),
        };
    }
    if (request.kind === 'select') {
        session.selectSpot(request.index);
        return {
            kind: 'select', generation, selected: session.selectedSpot(),
            cursor: cursor(request.separator),
        };
    }
    if (request.kind === 'hideCursor') {
        session.hideSpotCursor();
    }
    return null;
}

self.addEventListener('message', async (event) => {
    try {
        await ready;
    } catch {
        return;
    }
    const reply = answer(event.data);
    if (reply) {
        self.postMessage(reply);
    }
});
