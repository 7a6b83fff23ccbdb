// The page's start, the first script of the page: it hands the program's WebAssembly to the
// browser at once, to be decoded, inflated and compiled on the browser's own threads while
// the page is still being parsed, and asks for the page's font at the same time, so that
// both are ready, or nearly, when the program's script (page.js) wants them.
// The WebAssembly is the text of the element #kolvane-program: gzip-compressed and in
// base64 (make_page.py). A data: address decodes it, DecompressionStream inflates it, and
// compileStreaming compiles it as it arrives.
var KolvaneBoot = (function () {
  "use strict";

  var data = document.getElementById("kolvane-program");
  var packed = data.textContent;
  // The text is needed no more once the browser has it.
  data.remove();
  var program = fetch("data:application/octet-stream;base64," + packed).then(function (response) {
    var bytes = response.body.pipeThrough(new DecompressionStream("gzip"));
    return WebAssembly.compileStreaming(new Response(bytes, { headers: { "Content-Type": "application/wasm" } }));
  });
  // Settled at once, so that a failure is the program's to report when it asks for it.
  program.catch(function () {});

  // Asked for with one of its Chinese characters, escaped: the page is ASCII.
  var font = document.fonts && document.fonts.load
    ? document.fonts.load('14px "KolvaneText"', "\u5206").catch(function () {})
    : Promise.resolve();

  return { program: program, font: font };
})();
