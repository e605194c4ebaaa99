// Offline play: the build is cached whole under its build id. A new build
// (a new id) caches itself on install, takes over at once and drops the old
// cache; the page then runs the new build from the next load on. The page
// registers this worker once it has fetched the build itself, so the install
// revalidates what is in the HTTP cache (a 304 for each file the page just
// had) rather than downloading the build a second time; a new build's
// changed files do come in whole.
'use strict';
importScripts('urno-wasm-pick.js');
const BUILD = 'urno-@BUILD_ID@';
const FILES = ['./', 'index.html', 'progress.js', 'urno-wasm-pick.js', 'texts.js', 'tabs.js', 'shape.js',
  'webviews.js', 'audio.js', 'notices.js', 'reader.js', 'audio-worklet.js', 'scores.js', 'synth-worker.js', 'urno-synth.js', 'urno-synth.wasm',
  'urno.js', urnoWasmFile(), 'urno.data', 'manifest.webmanifest', 'DotGothic16-urno.woff2', 'DotGothic16-LICENSE.txt',
  'icons/urno-180.png', 'icons/urno-192.png', 'icons/urno-512.png', 'icons/urno-maskable-512.png'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(BUILD).then((c) => c.addAll(FILES.map((f) => new Request(f, {cache: 'no-cache'}))))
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

// A notice touched: back to the game's page (web/shell/notices.js shows them).
self.addEventListener('notificationclick', (e) => {
  e.notification.close();
  e.waitUntil(self.clients.matchAll({type: 'window'}).then((cs) =>
    cs.length ? cs[0].focus() : self.clients.openWindow(self.registration.scope)));
});
