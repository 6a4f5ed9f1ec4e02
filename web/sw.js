// The page's service worker: keeps the site's files for this browser's build
// on the first visit, so that the game starts again without the network.
// Each build of the site names its own cache (make_site.py writes the
// version and the lists), which replaces the one before.
"use strict";
const VERSION = "@VERSION@";
const SHARED = @SHARED@;
const BUILDS = @BUILDS@;
const build = new URL(self.location.href).searchParams.get("build");
const CACHE = "veskgame-" + VERSION + "-" + build;
const FILES = SHARED.concat(BUILDS[build] || []);

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith("veskgame-") && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache; anything else (a replay's script) from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const file = url.pathname.slice(scope.pathname.length) || "index.html";
  if (!FILES.includes(file)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(file)).then((kept) => kept || fetch(request)));
});
