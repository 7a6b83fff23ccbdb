// The page's start, the first script of the page: it hands the program's WebAssembly to the
// browser at once, to be decoded and compiled on the browser's own threads while
// the page is still being parsed, and asks for the page's font and local storage at the
// same time, so that all are ready, or nearly, when the program (page.js) wants them.
// The WebAssembly is the text of the element #kolvane-program, in base64 (make_page.py);
// the browser decodes it (Uint8Array.fromBase64, or where that is missing a data: address)
// and compiles it (WebAssembly.compile, which leaves the page's thread free).
var KolvaneBoot = (function () {
  "use strict";

  var data = document.getElementById("kolvane-program");
  var packed = data.textContent;
  // The text is needed no more once the browser has it.
  data.remove();
  var program = Uint8Array.fromBase64
    ? WebAssembly.compile(Uint8Array.fromBase64(packed))
    : fetch("data:application/wasm;base64," + packed).then(function (response) {
      return WebAssembly.compileStreaming(response);
    });
  // Settled at once, so that a failure is the program's to report when it asks for it.
  program.catch(function () {});

  // The browser reads the page's local storage when it is first reached, and the page waits
  // for it; reached here, it is read while the page is still being parsed, so that the
  // record's load finds it ready. Where the browser refuses storage, the game keeps no record
  // (storage.js).
  try {
    void window.localStorage.length;
  } catch (refused) {
    // Nothing to read ahead.
  }

  // Asked for with one of its Chinese characters, escaped: the page is ASCII.
  var font = document.fonts && document.fonts.load
    ? document.fonts.load('14px "KolvaneText"', "\u5206").catch(function () {})
    : Promise.resolve();

  return { program: program, font: font };
})();
