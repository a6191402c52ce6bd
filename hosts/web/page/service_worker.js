// Keeps the page's files from the first visit on, so that the page loads at once and plays with no
// network. The build names the files and the version (a hash of their bytes) below. Every file a page
// asks for comes from the cache of the version its document came from, so a page never mixes two
// versions; a new version, which the browser finds when it checks this script on a visit, is fetched
// whole past the HTTP cache and is in use from the next visit on.

const pageVersion = '@PAGE_VERSION@';
const pageFiles = '@PAGE_FILES@'.split(' ');
const cachePrefix = 'cavedart-';
const cacheName = cachePrefix + pageVersion;
// Which version each open page came from, kept where the next version's worker finds it too
const clientsCacheName = 'cavedart-clients';
const clientVersions = new Map();

function clientKey(clientId) {
  return `client/${encodeURIComponent(clientId)}`;
}

async function rememberClient(clientId, version) {
  clientVersions.set(clientId, version);
  const kept = await caches.open(clientsCacheName);
  await kept.put(clientKey(clientId), new Response(version));
}

async function versionOf(clientId) {
  if (clientVersions.has(clientId)) return clientVersions.get(clientId);
  const kept = await (await caches.open(clientsCacheName)).match(clientKey(clientId));
  return kept ? kept.text() : cacheName;
}

// The versions no open page uses, but this one, go, and so do the notes of pages closed since.
async function forgetOldVersions() {
  const kept = await caches.open(clientsCacheName);
  const inUse = new Set([cacheName]);
  for (const request of await kept.keys()) {
    const clientId = decodeURIComponent(new URL(request.url).pathname.split('/').pop());
    if ((await self.clients.get(clientId)) === undefined) {
      clientVersions.delete(clientId);
      await kept.delete(request);
    } else {
      inUse.add(await (await kept.match(request)).text());
    }
  }
  for (const name of await caches.keys()) {
    if (name.startsWith(cachePrefix) && name !== clientsCacheName && !inUse.has(name)) await caches.delete(name);
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(pageFiles.map((file) => new Request(file, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim().then(forgetOldVersions)));

// A file of the version `version`; the address's ?fps= and the like do not make another file, and the
// folder's address is the page.
async function keptFile(version, request) {
  const cache = await caches.open(version);
  const kept = await cache.match(request, { ignoreSearch: true });
  if (kept || request.mode !== 'navigate' || !new URL(request.url).pathname.endsWith('/')) return kept;
  return cache.match('index.html');
}

async function answer(event) {
  const request = event.request;
  const navigating = request.mode === 'navigate';
  const version = navigating ? cacheName : await versionOf(event.clientId);
  if (navigating && event.resultingClientId) {
    await rememberClient(event.resultingClientId, version);
    event.waitUntil(forgetOldVersions());
  }
  const kept = await keptFile(version, request);
  // What is not kept (the first visit, before the worker has all) comes from the network, checked
  return kept || fetch(request, { cache: 'no-cache' });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(answer(event));
});
