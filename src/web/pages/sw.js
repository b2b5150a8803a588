// The service worker of the shop-floor pages: it keeps the pages, their style, scripts and icons, so
// that a tablet opens the page without a network (the records typed meanwhile wait in the page's
// outbox, outbox.js). The network first, always: a page or script is taken from what was kept only
// when the server cannot be reached, so a new version of the program is seen at once. The API's
// answers are never kept: they are one person's data and must be fresh.
'use strict';
const SHELL = 'orbis-shell-1';
const FILES = ['/login', '/static/style.css', '/static/common.js', '/static/login.js', '/static/shift.js', '/static/outbox.js',
  '/static/search.js', '/static/badge.js',
  '/static/month.js', '/static/icon.svg', '/static/app-192.png', '/static/app-512.png', '/manifest.webmanifest'];
// the pages of a logged-in person are kept as they are opened; the last of them also stands for "/",
// the app's start, which the server otherwise sends on to the person's own page
const OWN_PAGES = ['/shift', '/month'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(SHELL).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== SHELL).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin || url.pathname.startsWith('/api/') || url.pathname === '/sw.js') return;
  event.respondWith(networkElseKept(event.request, url.pathname));
});

async function networkElseKept(request, path) {
  const cache = await caches.open(SHELL);
  try {
    const response = await fetch(request);
    // a page, not the way to the login (a redirect) nor a refusal
    if (response.ok && response.type === 'basic' && !response.redirected) {
      await cache.put(path, response.clone());
      if (request.mode === 'navigate' && OWN_PAGES.includes(path)) await cache.put('/', response.clone());
    }
    return response;
  } catch (offline) {
    const kept = (await cache.match(path)) || (request.mode === 'navigate' ? await cache.match('/login') : undefined);
    if (kept) return kept;
    throw offline;
  }
}
