// The site: a page that came with the site's web app manifest (make_site.py) registers the
// site's service worker, named by the manifest's link, which keeps the site for play with no
// network, and links the manifest of its own language, so that the game installs under its
// name in that language. It does so once the game's first frame is drawn, so that the start
// waits for nothing of it. A page opened from disk, or put on a host alone, has no such link
// and registers nothing.
// Uses: KolvaneBoot.language (boot.js).
// Used by: frames.js, at the first frame.

var workerOffered = false;

function offerOffline() {
  if (workerOffered) return;
  workerOffered = true;
  var link = document.querySelector("link[rel=manifest][data-kolvane-worker]");
  if (!link) return;
  // manifest.webmanifest is the original's; manifest.en.webmanifest, manifest.zh-TW.webmanifest...
  if (KolvaneBoot.language) {
    link.href = link.getAttribute("href").replace(/\.webmanifest$/, "." + KolvaneBoot.language.replace("_", "-") + ".webmanifest");
  }
  if (!navigator.serviceWorker) return;
  navigator.serviceWorker.register(link.dataset.kolvaneWorker).catch(function () {
    // Without its worker the game plays on; it only keeps nothing for a visit offline.
  });
}
