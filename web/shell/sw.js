// Offline play: the build is cached whole under its build id. A new build
// (a new id) caches itself on install, takes over at once and drops the old
// cache; the page then runs the new build from the next load on.
'use strict';
const BUILD = 'urno-@BUILD_ID@';
const FILES = ['./', 'index.html', 'texts.js', 'tabs.js', 'shape.js', 'webviews.js', 'scores.js', 'synth-worker.js',
  'urno-synth.js', 'urno-synth.wasm', 'urno.js', 'urno.wasm', 'urno.data', 'manifest.webmanifest',
  'DotGothic16-Regular.ttf', 'DotGothic16-LICENSE.txt', 'icons/urno-180.png', 'icons/urno-192.png',
  'icons/urno-512.png'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(BUILD).then((c) => c.addAll(FILES.map((f) => new Request(f, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('urno-') && k !== BUILD).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The build's own files from the cache; everything else (ads, pages,
// servers) from the network as it is.
self.addEventListener('fetch', (e) => {
  const url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== location.origin) return;
  e.respondWith(caches.open(BUILD).then((c) => c.match(e.request, {ignoreSearch: true}).then((hit) => hit ||
    fetch(e.request).then((r) => {
      if (r.ok && url.pathname.startsWith(new URL('app_p/', self.registration.scope).pathname)) c.put(e.request, r.clone());
      return r;
    }))));
});
