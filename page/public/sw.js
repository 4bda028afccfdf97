// Offline cache for the installed web app. The page never registers it; it only matters when the
// document is served from a web server and a browser installs it from the manifest.
const CACHE_NAME = 'qingribu-v1';
const CORE = [
  './',
  './index.html',
  './assets/index-DTTNLItR.js',
  './assets/index-RNG5HH_t.css',
  './manifest.json',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.addAll(CORE)));
  self.skipWaiting();
});

// Drop caches of older versions so a new release is not shadowed by stale files.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== CACHE_NAME).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// Network first, so updates arrive when online; the cached copy answers when offline.
self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          caches.open(CACHE_NAME).then((cache) => cache.put(request, copy));
        }
        return response;
      })
      .catch(() =>
        caches
          .match(request)
          .then((hit) => hit || (request.mode === 'navigate' ? caches.match('./index.html') : undefined))
          .then((hit) => hit || Response.error()),
      ),
  );
});
