// The page's service worker (tools/web_precache.py writes it into the build as
// service-worker.js, with the build's files in PRECACHE): it keeps one build's files in the
// browser's cache, so that after one visit the game starts with no network. A new build's worker
// fetches the files that changed while the old one goes on serving, then waits: the page offers
// the player a reload (index.html), and only the player's tap lets it take over. The save is not
// the worker's: it lives in IndexedDB, which the worker never touches.
"use strict";

// Every file of the page with its revision, the first 16 hex digits of its SHA-256.
const PRECACHE = @PRECACHE@;
const CACHE = "factory-precache";

const scope = new URL(self.registration.scope);
// A file is kept under its address with its revision, so two builds' copies sit side by side
// until the new build takes over, and a file that did not change is not fetched again.
const keyOf = (entry) => new URL(entry.url + "?revision=" + entry.revision, scope).href;
const keyByPath = new Map(PRECACHE.map((entry) => [new URL(entry.url, scope).pathname, keyOf(entry)]));
const pagePath = new URL("index.html", scope).pathname;

async function revisionOf(body) {
  const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", body));
  return Array.from(hash.slice(0, 8), (b) => b.toString(16).padStart(2, "0")).join("");
}

// One file of the build, checked against its revision: the copy the page has just loaded is
// taken from the HTTP cache when it is the right one, else the server's. A server that has moved
// on to a later build fails the install, and the browser tries again on a later visit.
async function keep(cache, entry) {
  const key = keyOf(entry);
  if (await cache.match(key)) return;
  const address = new URL(entry.url, scope);
  for (const mode of ["default", "reload"]) {
    const response = await fetch(address, { cache: mode });
    if (!response.ok) throw new Error(entry.url + ": HTTP " + response.status);
    const body = await response.arrayBuffer();
    if ((await revisionOf(body)) !== entry.revision) continue;
    const type = response.headers.get("Content-Type");
    await cache.put(key, new Response(body, { status: 200, headers: type ? { "Content-Type": type } : {} }));
    return;
  }
  throw new Error(entry.url + " on the server is not this build's");
}

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(PRECACHE.map((entry) => keep(cache, entry)))));
});

// This build's files are all in: the earlier builds' go.
self.addEventListener("activate", (event) => {
  const kept = new Set(keyByPath.values());
  event.waitUntil(caches.open(CACHE).then(async (cache) => {
    for (const request of await cache.keys()) if (!kept.has(request.url)) await cache.delete(request);
  }));
});

// The page's word that the player tapped the reload line.
self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  // The page under any query string (its options) is the one page, and so is the folder's address.
  const path = request.mode === "navigate" && url.pathname === scope.pathname ? pagePath : url.pathname;
  const key = keyByPath.get(path);
  if (!key) return;  // anything else (a remote config) goes to the network as if there were no worker
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key)).then((kept) => kept || fetch(request)));
});
