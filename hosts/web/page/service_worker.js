'use strict';
// Keeps the page's files from the first visit on, so that the page loads and plays with no network.
// Each file comes from the network while there is one, and the copy kept is brought up to date with it,
// so that the program and its wasm never come from two versions; with no network the kept copy answers.

const cacheName = 'cavedart';
const pageFiles = ['index.html', 'page.js', 'controls.js', 'flights.js', 'cavedart.js', 'cavedart.wasm', 'font.psf',
                   'manifest.webmanifest', 'icon-32.png', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(pageFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request)
    .then((response) => {
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(cacheName).then((cache) => cache.put(request, copy)));
      }
      return response;
    })
    // The address's ?fps= and the like do not make another file, and the folder's address is the page
    .catch(() => caches.match(request, { ignoreSearch: true })
      .then((kept) => kept || (request.mode === 'navigate' ? caches.match('index.html') : undefined))
      .then((kept) => kept || Response.error())));
});
