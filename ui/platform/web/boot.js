// The page's start, the first script of the page: it has the browser open the record's
// database and read the record, puts the page's font in place and hands the program's
// WebAssembly to the browser to be inflated and compiled, all while the page is still being
// parsed, so that each is ready, or nearly, when the program (page.js) wants it.
// The font and the WebAssembly are the texts of the elements #kolvane-font and
// #kolvane-program, in base64 (make_shell.py, make_page.py); the WebAssembly is deflated
// (raw DEFLATE). The browser decodes the base64 (Uint8Array.fromBase64, or atob where that
// is missing), inflates the WebAssembly (DecompressionStream) and compiles it as it comes
// (WebAssembly.compileStreaming), which leaves the page's thread free.
var KolvaneBoot = (function () {
  "use strict";

  // The bytes that an element holds in base64; the text is needed no more once read.
  function take(id) {
    var element = document.getElementById(id);
    var text = element.textContent;
    element.remove();
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var index = 0; index < binary.length; ++index) bytes[index] = binary.charCodeAt(index);
    return bytes;
  }

  // The record's database (IndexedDB "kolvane", its object store "registry"; storage.js
  // keeps the rest of it): opened, made the first time, or nothing where the browser
  // refuses it, and then the game keeps no record.
  function openRegistry() {
    return new Promise(function (settle) {
      var request;
      try {
        request = indexedDB.open("kolvane", 1);
      } catch (refused) {
        settle(null);
        return;
      }
      request.onupgradeneeded = function () {
        request.result.createObjectStore("registry");
      };
      request.onsuccess = function () {
        settle(request.result);
      };
      request.onerror = function () {
        settle(null);
      };
    });
  }

  // Opened and read here, the record is at hand when the program first reads it, while the
  // game window is made; that read would otherwise wait for the browser.
  var registry = openRegistry().then(function (database) {
    if (!database) return null;
    return new Promise(function (settle) {
      try {
        var read = database.transaction("registry").objectStore("registry").get("registry.ini");
        read.onsuccess = function () {
          settle({ database: database, read: true, value: read.result });
        };
        read.onerror = function () {
          settle({ database: database, read: false });
        };
      } catch (failed) {
        settle({ database: database, read: false });
      }
    });
  });

  // Where the database holds no record, an earlier build's may lie in local storage
  // (storage.js takes it over): reached here, it is opened meanwhile, and read at once.
  try {
    void window.localStorage;
  } catch (refused) {
    // No earlier record to take over.
  }

  // Made from its bytes, the font is ready at once: the first frame shows its texts in it.
  // A font the browser cannot read leaves the page's fallback.
  try {
    document.fonts.add(new FontFace("KolvaneText", take("kolvane-font").buffer));
  } catch (unreadable) {
    // The texts show in the fallback font.
  }

  // A stream of the bytes in memory hands them on without waiting for a task, so that the
  // module is compiled before the rest of the page has been parsed. A browser that cannot
  // inflate them fails to start the program, which the page then says.
  var program;
  try {
    var inflated = new Response(take("kolvane-program")).body.pipeThrough(new DecompressionStream("deflate-raw"));
    program = WebAssembly.compileStreaming(new Response(inflated, { headers: { "Content-Type": "application/wasm" } }));
  } catch (unsupported) {
    program = Promise.reject(unsupported);
  }
  // Settled at once, so that a failure is the program's to report when it asks for it.
  program.catch(function () {});

  return { program: program, registry: registry, openRegistry: openRegistry };
})();
