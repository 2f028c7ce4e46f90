// Keeps the page, the wasm and the data for play without a network: answers from the cache at
// once and refreshes the cache in the background, so a new build is there on the next visit.
const CACHE = 'pumpworks-v1';
const FILES = ['./', 'index.html', 'page.js', 'page.css', 'audio-worklet.js', 'game.js', 'game.wasm', 'game.data',
               'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys().then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== location.origin) return;
  e.respondWith(caches.open(CACHE).then((cache) => cache.match(e.request, { ignoreSearch: true }).then((hit) => {
    const fresh = fetch(e.request).then((response) => {
      if (response.ok) cache.put(e.request, response.clone());
      return response;
    });
    if (hit) {
      e.waitUntil(fresh.catch(() => {}));
      return hit;
    }
    return fresh;
  })));
});
