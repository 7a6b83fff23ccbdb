// The page's start, the first script of the page: it chooses the page's language, has the
// browser open the record's database and read the record, puts the page's font in place and
// hands the program's WebAssembly to the browser to be inflated and compiled, all while the
// page is still being parsed, so that each is ready, or nearly, when the program (page.js)
// wants it.
// The font and the WebAssembly are the texts of the elements #kolvane-font and
// #kolvane-program, in base64 (make_shell.py, make_page.py); the WebAssembly is deflated
// (raw DEFLATE). The browser decodes the base64 (Uint8Array.fromBase64, or atob where that
// is missing), inflates the WebAssembly (DecompressionStream) and compiles it as it comes
// (WebAssembly.compileStreaming), which leaves the page's thread free.
// The catalogs are the JSON of #kolvane-catalogs (make_shell.py): each language's
// translations, by their original texts; the page's script (page.js) has them read, once the
// page has come that far, when the page speaks another language than the original.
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

  // The language a list of preferences gives, the first first: the first whose catalog the
  // page has, or "" for the original texts, by the rules of the other programs (the C++ half's
  // language.cpp): a preference's language with its region (en_GB), then its language alone
  // (en); Chinese in traditional characters (Hant, or Taiwan, Hong Kong or Macao) tries zh_TW
  // after its own region; Simplified Chinese, the original's language, ends the search.
  function chooseLanguage(preferences, has) {
    for (var index = 0; index < preferences.length; ++index) {
      var parts = String(preferences[index]).split(/[.@]/)[0].split(/[-_]/);
      if (!/^[A-Za-z]{1,8}$/.test(parts[0])) continue;
      var language = parts[0].toLowerCase(), script = "", region = "";
      for (var part = 1; part < parts.length; ++part) {
        var piece = parts[part];
        if (/^[A-Za-z]{4}$/.test(piece) && !script && !region) {
          script = piece.charAt(0).toUpperCase() + piece.slice(1).toLowerCase();
        } else if ((/^[A-Za-z]{2}$/.test(piece) || /^[0-9]{3}$/.test(piece)) && !region) {
          region = piece.toUpperCase();
        }
      }
      if (language === "c" || language === "posix") return "";
      var candidates = [];
      if (language === "zh") {
        if (!(script === "Hant" || (!script && /^(TW|HK|MO)$/.test(region)))) return "";
        // Traditional characters in a region of simplified ones take Taiwan's.
        if (region && region !== "CN" && region !== "SG") candidates.push("zh_" + region);
        candidates.push("zh_TW");
      } else {
        if (region) candidates.push(language + "_" + region);
        candidates.push(language);
      }
      for (var candidate = 0; candidate < candidates.length; ++candidate) {
        if (has(candidates[candidate])) return candidates[candidate];
      }
    }
    return "";
  }

  // The player's languages: the address's choice (?lang=en) first, then the browser's.
  function preferences() {
    var list = [];
    try {
      var asked = new URLSearchParams(location.search).get("lang");
      if (asked) list.push(asked);
    } catch (unreadable) {
      // An address without a readable query asks for nothing.
    }
    return list.concat(navigator.languages && navigator.languages.length ? navigator.languages
                       : [navigator.language || ""]);
  }

  // The catalogs' languages; the catalogs themselves (#kolvane-catalogs, at the end of the
  // page) are read only when the page speaks one of them, once the page has come that far.
  var languages = (document.documentElement.dataset.kolvaneLanguages || "").split(" ").filter(Boolean);
  var catalogs = null;
  var boot = { language: "", catalog: {}, chooseLanguage: chooseLanguage, useLanguage: useLanguage };
  boot.translate = function (original) {
    return Object.prototype.hasOwnProperty.call(boot.catalog, original) ? boot.catalog[original] : original;
  };

  // The page speaks language ("" for the original) from now on: its catalog and the font of
  // the characters that its texts add to the original's, once the page has them, and the
  // document's language.
  function useLanguage(language) {
    var tag = language ? language.replace("_", "-") : "zh-CN";
    boot.language = language;
    // The page says the original's already; a change restyles the document.
    if (document.documentElement.lang !== tag) document.documentElement.lang = tag;
    boot.loadCatalog();
  }

  boot.loadCatalog = function () {
    var catalog = {};
    var element = document.getElementById("kolvane-catalogs");
    if (boot.language && element) {
      try {
        catalogs = catalogs || JSON.parse(element.textContent);
        catalogs.languages[boot.language].forEach(function (translation, index) {
          if (translation !== null) catalog[catalogs.texts[index]] = translation;
        });
      } catch (unreadable) {
        // Without its catalog the page speaks the original.
      }
      var font = document.getElementById("kolvane-font-" + boot.language);
      if (font) {
        try {
          var range = font.dataset.unicodeRange;
          document.fonts.add(new FontFace("KolvaneText", take(font.id).buffer, { unicodeRange: range }));
        } catch (unreadable) {
          // Those characters show in the fallback font.
        }
      }
    }
    boot.catalog = catalog;
  };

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

  // The language, once the program is on its way: nothing of it holds up the compile.
  useLanguage(chooseLanguage(preferences(), function (name) { return languages.indexOf(name) >= 0; }));

  boot.program = program;
  boot.registry = registry;
  boot.openRegistry = openRegistry;
  return boot;
})();
