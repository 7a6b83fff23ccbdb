// The page's start, the first script of the page: it has the browser open the page's local
// storage, puts the page's font in place and hands the program's WebAssembly to the browser
// to be inflated and compiled, all while the page is still being parsed, so that each is
// ready, or nearly, when the program (page.js) wants it.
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

  // Reached here, the storage is opened by the browser while the page goes on, and the
  // record's load (storage.js) finds its text at hand; its first read before that would
  // wait for the browser. Where the browser refuses storage, the game keeps no record.
  try {
    void window.localStorage;
  } catch (refused) {
    // Nothing to open.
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

  return { program: program };
})();
