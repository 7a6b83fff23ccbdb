// The site: a page that came with the site's web app manifest (make_site.py) registers the
// site's service worker, named by the manifest's link, which keeps the site for play with no
// network. It does so once the game's first frame is drawn, so that the start waits for
// nothing of it. A page opened from disk, or put on a host alone, has no such link and
// registers nothing.
// Uses: nothing of the other parts.
// Used by: frames.js, at the first frame.

var workerOffered = false;

function offerOffline() {
  if (workerOffered) return;
  workerOffered = true;
  var link = document.querySelector("link[rel=manifest][data-kolvane-worker]");
  if (!link || !navigator.serviceWorker) return;
  navigator.serviceWorker.register(link.dataset.kolvaneWorker).catch(function () {
    // Without its worker the game plays on; it only keeps nothing for a visit offline.
  });
}
