// Ratiowise's offline copy: a service worker that keeps the served page's files in one cache and
// answers from it, so that a second visit and the installed app work with the network off.
//
// The build (scripts/make_service_worker.py) writes the site's files into SITE below, each with
// the SHA-256 of its bytes, and a version made from all of them. The cache is named after that
// version: a new build is a new worker with a cache of its own, filled whole before it takes
// over, so a page is never served one build's files mixed with another's. A worker that finds
// SITE empty was not stamped and refuses to install.

'use strict';

const SITE = { version: '', files: {} };

// The page that every navigation to the site's folder gets, whatever its query (the settings).
const START = 'index.html';

// Caches of this site (this scope) start with the prefix; other sites on the same origin keep
// theirs.
const CACHE_PREFIX = `ratiowise ${self.registration.scope} `;
const CACHE = CACHE_PREFIX + SITE.version;
const SCOPE_PATH = new URL(self.registration.scope).pathname;

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const names = Object.keys(SITE.files);
        if (!SITE.version || !names.includes(START)) {
            throw new Error('sw.js lists no site files: it was not stamped by the build');
        }
        // Each file straight from the server (no HTTP cache) and checked against its hash, so the
        // cache holds this build's bytes or the install fails and the old copy stays in use.
        const cache = await caches.open(CACHE);
        await cache.addAll(names.map(
            (name) => new Request(name, { cache: 'reload', integrity: SITE.files[name] })));
    })());
});

// A new version takes over once no page runs the old one (every tab of it closed); then the old
// caches go, and the pages open without a worker (the first visit) are taken under this one.
self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith(CACHE_PREFIX) && name !== CACHE) {
                await caches.delete(name);
            }
        }
        await self.clients.claim();
    })());
});

// The site's file for a request, or null for anything else (which goes to the network as if
// there were no worker).
function siteFile(request) {
    if (request.method !== 'GET') {
        return null;
    }
    const url = new URL(request.url);
    if (url.origin !== self.location.origin || !url.pathname.startsWith(SCOPE_PATH)) {
        return null;
    }
    const name = url.pathname.slice(SCOPE_PATH.length);
    if (request.mode === 'navigate' && (name === '' || name === START)) {
        return START;
    }
    return url.search === '' && Object.hasOwn(SITE.files, name) ? name : null;
}

// Cache first; the network only for a file the cache lost (a browser may evict a cache).
self.addEventListener('fetch', (event) => {
    const name = siteFile(event.request);
    if (name === null) {
        return;
    }
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        return (await cache.match(name)) || fetch(event.request);
    })());
});
