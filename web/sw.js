// The page's service worker: the site's files kept in the browser's cache as
// they are fetched, so that a later visit starts without the network. Each
// file is fetched from the network first (an updated site shows at once) and
// taken from the cache when the network does not answer.
"use strict";

const CACHE = "tessary-site";
const FILES = ["./", "index.html", "page.js", "tessary.js", "tessary.wasm", "manifest.webmanifest"];

self.addEventListener("install", event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", event => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", event => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).then(answer => {
    if (answer.ok) {
      const copy = answer.clone();
      caches.open(CACHE).then(cache => cache.put(request, copy));
    }
    return answer;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then(kept => kept || Response.error())));
});
