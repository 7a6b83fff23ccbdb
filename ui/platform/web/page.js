// The page's half of the web backend (see page.h for the C++ half's view of it), put
// together at build time: each "// @part" line below is replaced by that file of page/,
// indented, so that the parts share one closure as one script. The parts, by concern:
//   messages.js  the queue of messages that the page's events append and the C++ loops take
//   windows.js   the windows, dialogs and message boxes, as HTML
//   input.js     the mouse, the keys, timers, the hot key and the C++ half's tasks
//   layout.js    where the windows show, at what scale, and the parts of the game window
//                arranged for a narrow screen
//   frames.js    the frames on the canvas as the layout says, and text in the page's font
//   storage.js   the registry's text in IndexedDB, the store's locks, the other tabs' changes
//   site.js      the service worker of the installable site, where the page is the site's
//   end.js       the end of the game, which takes everything away
// Each part opens with what it uses of the others.
var KolvanePage = (function () {
  "use strict";

  // @part messages.js
  // @part frames.js
  // @part windows.js
  // @part input.js
  // @part layout.js
  // @part storage.js
  // @part site.js
  // @part end.js

  // The page's own texts in its language (boot.js chose it), at once, with its catalog and
  // font, which come after the body: the notice that the program could not start may show
  // before the program does.
  (function translatePage() {
    if (!KolvaneBoot.language) return;
    KolvaneBoot.loadCatalog();
    document.title = KolvaneBoot.translate(document.title);
    var shown = document.querySelectorAll("[data-kolvane-text]");
    for (var index = 0; index < shown.length; ++index) shown[index].textContent = KolvaneBoot.translate(shown[index].textContent);
    var texts = document.getElementById("kolvane-texts").dataset;
    texts.close = KolvaneBoot.translate(texts.close);
  })();

  // The page's language and its catalog for the C++ half, as UTF-16 units: the language,
  // then each original text and its translation, each ended by a zero unit. Answers the
  // number of units; written into buffer only when they fit its capacity.
  var catalogUnits = null;
  function pageCatalog(buffer, capacity) {
    if (catalogUnits === null || catalogUnits.language !== KolvaneBoot.language) {
      var parts = [KolvaneBoot.language];
      Object.keys(KolvaneBoot.catalog).forEach(function (original) {
        parts.push(original, KolvaneBoot.catalog[original]);
      });
      catalogUnits = { language: KolvaneBoot.language, text: parts.join("\0") + "\0" };
    }
    var units = catalogUnits.text;
    if (buffer && capacity >= units.length) {
      for (var index = 0; index < units.length; ++index) HEAPU16[(buffer >> 1) + index] = units.charCodeAt(index);
    }
    return units.length;
  }

  // The keys and the window's size count from the program's start. The ratio of device
  // pixels to CSS pixels changes with the zoom and the screen, without a resize.
  function start() {
    measureRoom();
    listen(window, "keydown", onKeyDown, true);
    listen(window, "resize", function () {
      measureRoom();
      arrange();
    });
    watchRatio();
    watchStorage();
  }

  function watchRatio() {
    var query = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
    listen(query, "change", function () {
      measureRoom();
      arrange();
      watchRatio();
    }, { once: true });
  }

  // What library_page.js hands the C++ half's calls on to.
  return {
    start: start, sleep: sleep, take: take, messageText: messageText, stringAt: stringAt,
    createWindow: createWindow, addControl: addControl, showWindow: showWindow, destroyWindow: destroyWindow,
    setEnabled: setEnabled, setClientSize: setClientSize, activate: activate, setFocus: setFocus,
    setEditText: setEditText, setCursor: setCursor, setIcon: setIcon,
    wantsTextRuns: wantsTextRuns, showFrame: showFrame, showTextRun: showTextRun, arrangePart: arrangePart,
    postTask: postTask, startTimer: startTimer, stopTimer: stopTimer, watchHotKey: watchHotKey, unwatchHotKey: unwatchHotKey,
    openBox: openBox, addBoxButton: addBoxButton, showBox: showBox, closeBox: closeBox,
    measureText: measureText, textPixels: textPixels, pageEnded: pageEnded,
    storageLoad: storageLoad, storageTake: storageTake, storageUsable: storageUsable, storageReplace: storageReplace,
    storageLock: storageLock, storageUnlock: storageUnlock, pageCatalog: pageCatalog,
  };
})();

// The program's WebAssembly was handed to the browser by the page's boot script (boot.js),
// which compiles it while the page is parsed; here it only becomes an instance, made as soon
// as the compile is done (WebAssembly.instantiate would wait for a task of its own).
Module["instantiateWasm"] = function (imports, receiveInstance) {
  KolvaneBoot.program.then(function (module) {
    return new WebAssembly.Instance(module, imports);
  }).then(receiveInstance, function (reason) {
    abort("the program could not start: " + reason);
  });
  return {};
};

// The page's font is ready before the program starts: the boot script made it from its bytes.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  KolvanePage.start();
});
Module["onAbort"] = function () {
  var notice = document.getElementById("kolvane-failed");
  if (notice) notice.hidden = false;
};
