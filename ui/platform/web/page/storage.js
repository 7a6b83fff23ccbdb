// The registry's text in the page's local storage: loaded with a bound and handed to the
// C++ half as UTF-8, and replaced whole, what could not be read kept aside first. Storage
// that the browser refuses reads as unreadable and takes no write. The store's locks are
// navigator.locks, shared by the page's tabs; a change that another tab makes to the text
// is a message to the C++ half.
// Uses: post and MESSAGE (messages.js).

var STORED = { Missing: 0, Read: 1, Unreadable: 2, TooLarge: 3 };
var loadedText = null;

// The page's storage, or null where the browser refuses it (reaching it may throw).
function storage() {
  try {
    var local = window.localStorage;
    return local || null;
  } catch (error) {
    return null;
  }
}

// Whether a string is well-formed UTF-16, with no unpaired surrogate, which text cannot carry.
function wellFormed(text) {
  return !/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(text);
}

function storageLoad(key, limit, lengthPointer) {
  loadedText = null;
  var local = storage();
  if (!local) return STORED.Unreadable;
  var value;
  try {
    value = local.getItem(key);
  } catch (error) {
    return STORED.Unreadable;
  }
  if (value === null) return STORED.Missing;
  if (typeof value !== "string" || !wellFormed(value)) return STORED.Unreadable;
  // UTF-8 never takes fewer bytes than UTF-16 takes units: a long value is too large at once.
  if (value.length > limit) return STORED.TooLarge;
  var bytes = new TextEncoder().encode(value);
  if (bytes.length > limit) return STORED.TooLarge;
  loadedText = bytes;
  HEAP32[lengthPointer >> 2] = bytes.length;
  return STORED.Read;
}

function storageTake(buffer, length) {
  if (loadedText) HEAPU8.set(loadedText.subarray(0, length), buffer);
  loadedText = null;
}

function storageUsable() {
  var local = storage();
  if (!local) return false;
  try {
    local.getItem("kolvane/registry.ini");
    return true;
  } catch (error) {
    return false;
  }
}

function asideKey(local, key) {
  var now = new Date();
  var two = function (value) { return String(value).padStart(2, "0"); };
  var name = key + ".unreadable-" + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + "-" +
             two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds());
  var candidate = name;
  for (var number = 2; local.getItem(candidate) !== null; ++number) candidate = name + "-" + number;
  return candidate;
}

function storageReplace(key, text, length, keepOldAside) {
  var local = storage();
  if (!local) return false;
  var value;
  try {
    value = new TextDecoder("utf-8", { fatal: true }).decode(HEAPU8.subarray(text, text + length));
  } catch (error) {
    return false;
  }
  var aside = null;
  try {
    if (keepOldAside) {
      var old = local.getItem(key);
      if (old !== null) {
        aside = asideKey(local, key);
        local.setItem(aside, old);
      }
    }
    local.setItem(key, value);
    return true;
  } catch (error) {
    // Full, or refused: the old value is still there, so its copy is not needed.
    try {
      if (aside !== null && local.getItem(key) !== value) local.removeItem(aside);
    } catch (ignored) {
      // Nothing more can be done; the old value itself was not touched.
    }
    return false;
  }
}

// Another tab (or window) of the page changed the registry's text, or cleared the storage.
function onStorageChanged(event) {
  if (event.key === null || event.key === "kolvane/registry.ini") post({ kind: MESSAGE.StorageChanged });
}

var LOCK = { Taken: 0, TimedOut: 1, Failed: 2 };
var heldLocks = new Map(); // name → the function that lets go of it

// Takes the lock name for the C++ half, which sleeps meanwhile; wakeUp gets a LOCK value. The
// lock is held until storageUnlock. A wait of no time takes the lock only if it is free; a
// longer one gives up when its time is up. Without navigator.locks (a page served without
// TLS, or an old browser), tabs cannot keep each other out: the lock is this tab's alone.
function storageLock(name, milliseconds, wakeUp) {
  var locks = navigator.locks;
  if (!locks) {
    heldLocks.set(name, function () {});
    wakeUp(LOCK.Taken);
    return;
  }
  var controller = milliseconds > 0 ? new AbortController() : null;
  var timer = controller ? setTimeout(function () { controller.abort(); }, milliseconds) : null;
  var options = controller ? { signal: controller.signal } : { ifAvailable: true };
  locks.request("kolvane/" + name, options, function (lock) {
    clearTimeout(timer);
    if (!lock) {
      wakeUp(LOCK.TimedOut);
      return null;
    }
    return new Promise(function (release) {
      heldLocks.set(name, release);
      wakeUp(LOCK.Taken);
    });
  }).catch(function (error) {
    clearTimeout(timer);
    wakeUp(error && error.name === "AbortError" ? LOCK.TimedOut : LOCK.Failed);
  });
}

function storageUnlock(name) {
  var release = heldLocks.get(name);
  heldLocks.delete(name);
  if (release) release();
}
