// The site's service worker (make_site.py fills in the build and the files): it keeps the
// site in the browser's cache, so that after one visit the game starts and plays with no
// network; the record stays in the page's IndexedDB, which this worker never touches.
//
// A new build replaces the cached copy at the next visit. The browser compares this script
// with the host's at every visit to the site; a new build's script differs (BUILD is a
// digest of the site's other files), so it is installed at once: it fetches every file of
// the site past the browser's HTTP cache into a cache named by its build, takes over from
// the older worker without waiting for the open pages to close, and deletes the older
// caches. The page itself is asked of the network first (past the HTTP cache, so that a
// host's caching headers cannot hold back a new build) and taken from the cache when the
// network fails or does not answer in time; so a visit online shows the host's build.
"use strict";

var BUILD = "@BUILD@";
var FILES = @FILES@;
var CACHE = "kolvane-" + BUILD;
// How long a page waits for the network before it starts from the cache.
var NETWORK_PATIENCE = 3000;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (file) { return new Request(file, { cache: "reload" }); }));
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf("kolvane-") === 0 && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The cached page for an address of the site: the file itself, else the game's page.
function cachedPage(request) {
  return caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (found) {
      return found || cache.match("index.html");
    });
  });
}

// The page from the network if it answers in time, else from the cache; the network's
// answer when there is no cached copy.
function networkFirst(request) {
  var network = fetch(request.url, { cache: "no-cache", credentials: "same-origin" });
  return new Promise(function (resolve, reject) {
    var settled = false;
    var fromCache = function () {
      if (settled) return;
      settled = true;
      cachedPage(request).then(function (cached) {
        if (cached) resolve(cached);
        else network.then(resolve, reject);
      }, function () {
        network.then(resolve, reject);
      });
    };
    var timer = setTimeout(fromCache, NETWORK_PATIENCE);
    network.then(function (response) {
      clearTimeout(timer);
      if (!settled) {
        settled = true;
        resolve(response);
      }
    }, function () {
      clearTimeout(timer);
      fromCache();
    });
  });
}

// Everything else of the site (the manifest, the icons) from the cache, where this build
// put it; what is not there from the network.
function cacheFirst(request) {
  return caches.open(CACHE).then(function (cache) {
    return cache.match(request, { ignoreSearch: true });
  }).then(function (cached) {
    return cached || fetch(request);
  });
}

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === "navigate" ? networkFirst(request) : cacheFirst(request));
});
