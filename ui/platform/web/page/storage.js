// The registry's text in the page's IndexedDB: the database "kolvane" (opened by boot.js),
// its object store "registry", the text under the key "registry.ini". Loaded with a bound
// and handed to the C++ half as UTF-8, and replaced whole in one read-write transaction,
// what could not be read kept aside first; the C++ half sleeps (Asyncify) until the browser
// answers. A browser without the database (or that refuses it) reads as unreadable and
// takes no write. The store's locks are navigator.locks, shared by the page's tabs; a tab
// that stores the text tells the others on a BroadcastChannel, and the change is a message
// to their C++ halves.
//
// Why IndexedDB: its transactions are ordered across the tabs of an origin. A transaction
// that one tab starts after another tab's write has completed sees that write, so a game
// that takes the lock after another game let go of it reads what that game stored. Local
// storage promises no such thing: a value set in one tab reaches the others some time later,
// lock or no lock.
//
// What the C++ half reads is one text at a time: a read answers the text read last (at
// first, the one boot.js read while the page was parsed) until something may have changed
// it, as far as the C++ half can know: it asked for the lock, it replaced the text, or it
// took the message that another tab stored one. So the several reads of one step (the
// record's values, then the text that a write changes) see one text, the one the step
// compared its record with.
//
// A copy of each text stored goes to local storage, under the key where earlier builds kept
// the text (kolvane/registry.ini). Until the database has answered boot.js's read, the game
// window, made at once, reads that copy; the database's text follows a few milliseconds
// later, and where it differs, the C++ half hears of it as of another tab's change. The copy
// serves nothing else: a record step, which asks for the lock first, reads the database.
//
// A replace is conditional: it stores its text only while what is stored is still the text
// that the C++ half read last. So a game that writes without the lock, where the browser has
// none, never writes over a record that it has not read and compared with its own; the
// replace then stores nothing, and the next read asks the database afresh.
//
// Earlier builds kept the text in local storage under kolvane/registry.ini. While the
// database has no text, that one is read in its place, and copied into the database (which
// a copy made meanwhile, or a new text, keeps out); it is replaced only by the copy of a
// text that this build stores.
// Uses: post and MESSAGE, listen (messages.js).

var STORED = { Missing: 0, Read: 1, Unreadable: 2, TooLarge: 3 };
var REGISTRY_STORE = "registry";
var RECORD_KEY = "registry.ini";
var COPY_KEY = "kolvane/registry.ini"; // in local storage: earlier builds' text, or the copy of ours
var loadedText = null;

var database = null;
var databaseState = "opening"; // "opening", "open", "closed" (lost: opened again when needed), "none"
var opening = null;
var current = null; // { value, copy } that reads answer until something may have changed it
var startCurrent = true; // whether the text boot.js read may still serve, once it is there
var lastRead = null; // { value } that the C++ half read last: a replace writes only over it
var earlierCopied = false;
var channel = null;

// Calls use with the open database, or with null where the browser gives none.
function withDatabase(use) {
  if (databaseState === "open") {
    use(database);
    return;
  }
  if (databaseState === "none") {
    use(null);
    return;
  }
  if (!opening) {
    opening = databaseState === "opening" ? KolvaneBoot.registry.then(settleStart)
      : KolvaneBoot.openRegistry().then(function (opened) { settleDatabase(opened); });
  }
  opening.then(function () { withDatabase(use); });
}

// The database opened, or none: never opened, the browser gives none; lost and not opened
// again, none from now on.
function settleDatabase(opened) {
  opening = null;
  if (!opened) {
    databaseState = "none";
    return;
  }
  database = opened;
  databaseState = "open";
  // A newer build that needs the database changed, or the browser letting go of it.
  database.onversionchange = function () {
    database.close();
    loseDatabase();
  };
  database.onclose = loseDatabase;
}

// The database's answer to boot.js's read: the text that reads answer from now on, unless
// something has changed it meanwhile. Where the game window read the copy in local storage
// and the database holds another text, the C++ half hears of it.
function settleStart(booted) {
  settleDatabase(booted ? booted.database : null);
  var read = booted && booted.read ? { value: standIn(RECORD_KEY, booted.value) } : null;
  if (current && current.copy) {
    var same = read && fingerprint(read.value) === fingerprint(current.value);
    current = same ? read : null;
    if (!same && databaseState === "open") post({ kind: MESSAGE.StorageChanged, taken: forgetCurrent });
  } else if (!current && read && startCurrent) {
    current = read;
  }
}

function loseDatabase() {
  database = null;
  databaseState = "closed";
  forgetCurrent();
}

// The next read asks the database.
function forgetCurrent() {
  current = null;
  startCurrent = false;
}

// The text in local storage (an earlier build's, or the copy of ours), or undefined.
function earlierText() {
  try {
    var value = window.localStorage.getItem(COPY_KEY);
    return value === null ? undefined : value;
  } catch (refused) {
    return undefined;
  }
}

// The copy of a text stored, where local storage takes it.
function keepCopy(value) {
  try {
    window.localStorage.setItem(COPY_KEY, value);
  } catch (refused) {
    // Full or refused: the game window reads the database's text at its next start.
  }
}

// Copies the earlier builds' text into the database, once, unless it holds a text by then.
function copyEarlierText(value) {
  if (earlierCopied) return;
  earlierCopied = true;
  withDatabase(function (opened) {
    if (!opened) return;
    // Full or refused, the text stays where it is, and is read from there.
    try {
      var transaction = opened.transaction(REGISTRY_STORE, "readwrite");
      var store = transaction.objectStore(REGISTRY_STORE);
      var read = store.get(RECORD_KEY);
      read.onsuccess = function () {
        if (read.result !== undefined) return;
        try {
          store.put(value, RECORD_KEY);
        } catch (full) {
          transaction.abort();
        }
      };
    } catch (failed) {
      // Not copied.
    }
  });
}

// The stored value, or for a missing record the earlier builds' text, which is then copied.
function standIn(key, value) {
  if (value !== undefined || key !== RECORD_KEY) return value;
  var earlier = earlierText();
  if (earlier !== undefined) copyEarlierText(earlier);
  return earlier;
}

// What is stored under key, as { value }, to done (the text read last, while it serves, or
// until the database has answered at the start, the copy in local storage); null when the
// database cannot be read.
function readStored(key, done) {
  if (key === RECORD_KEY && current) {
    done(current);
    return;
  }
  if (key === RECORD_KEY && databaseState === "opening" && startCurrent) {
    current = { value: earlierText(), copy: true };
    done(current);
    return;
  }
  withDatabase(function (opened) {
    if (key === RECORD_KEY && current) {
      done(current);
      return;
    }
    if (!opened) {
      done(null);
      return;
    }
    try {
      var read = opened.transaction(REGISTRY_STORE).objectStore(REGISTRY_STORE).get(key);
      read.onsuccess = function () {
        var found = { value: standIn(key, read.result) };
        if (key === RECORD_KEY) current = found;
        done(found);
      };
      read.onerror = function () { done(null); };
    } catch (failed) {
      done(null);
    }
  });
}

// A value as it compares: texts by their units, anything else by its kind and contents.
function fingerprint(value) {
  if (value === undefined) return "missing";
  if (typeof value === "string") return "text:" + value;
  try {
    return "other:" + Object.prototype.toString.call(value) + JSON.stringify(value);
  } catch (unlike) {
    return "other:" + Object.prototype.toString.call(value);
  }
}

// Whether a string is well-formed UTF-16, with no unpaired surrogate, which text cannot carry.
function wellFormed(text) {
  return !/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(text);
}

function storageLoad(key, limit, lengthPointer, wakeUp) {
  loadedText = null;
  readStored(key, function (found) {
    if (!found) {
      wakeUp(STORED.Unreadable);
      return;
    }
    lastRead = found;
    var value = found.value;
    if (value === undefined) {
      wakeUp(STORED.Missing);
      return;
    }
    if (typeof value !== "string" || !wellFormed(value)) {
      wakeUp(STORED.Unreadable);
      return;
    }
    // UTF-8 never takes fewer bytes than UTF-16 takes units: a long value is too large at once.
    if (value.length > limit) {
      wakeUp(STORED.TooLarge);
      return;
    }
    var bytes = new TextEncoder().encode(value);
    if (bytes.length > limit) {
      wakeUp(STORED.TooLarge);
      return;
    }
    loadedText = bytes;
    HEAP32[lengthPointer >> 2] = bytes.length;
    wakeUp(STORED.Read);
  });
}

function storageTake(buffer, length) {
  if (loadedText) HEAPU8.set(loadedText.subarray(0, length), buffer);
  loadedText = null;
}

function storageUsable(wakeUp) {
  withDatabase(function (opened) { wakeUp(opened ? 1 : 0); });
}

// The first free name for what is stored under key, kept aside as unreadable, to done.
function asideKey(store, key, done) {
  var now = new Date();
  var two = function (value) { return String(value).padStart(2, "0"); };
  var name = key + ".unreadable-" + now.getFullYear() + two(now.getMonth() + 1) + two(now.getDate()) + "-" +
             two(now.getHours()) + two(now.getMinutes()) + two(now.getSeconds());
  var tryNumber = function (number) {
    var candidate = number === 1 ? name : name + "-" + number;
    var count = store.count(candidate);
    count.onsuccess = function () {
      if (count.result === 0) done(candidate);
      else tryNumber(number + 1);
    };
  };
  tryNumber(1);
}

// Replaces the value of key with the text, in one read-write transaction, and only while
// the stored value is still the one the C++ half read last; wakeUp gets 1 once the
// transaction has completed, and 0 when nothing was stored (full, refused, or changed by
// another tab since it was read), the old value then still there.
function storageReplace(key, text, length, keepOldAside, wakeUp) {
  var value;
  try {
    value = new TextDecoder("utf-8", { fatal: true }).decode(HEAPU8.subarray(text, text + length));
  } catch (error) {
    wakeUp(0);
    return;
  }
  withDatabase(function (opened) {
    if (!opened) {
      wakeUp(0);
      return;
    }
    var transaction;
    try {
      transaction = opened.transaction(REGISTRY_STORE, "readwrite");
    } catch (error) {
      wakeUp(0);
      return;
    }
    // Stored or not, what is read next comes from the database.
    forgetCurrent();
    var store = transaction.objectStore(REGISTRY_STORE);
    var put = function (what, where) {
      try {
        store.put(what, where);
      } catch (error) {
        transaction.abort();
      }
    };
    transaction.oncomplete = function () {
      lastRead = { value: value };
      if (key === RECORD_KEY) keepCopy(value);
      tellOtherTabs();
      wakeUp(1);
    };
    transaction.onabort = function () { wakeUp(0); };
    var read = store.get(key);
    read.onsuccess = function () {
      var stored = standIn(key, read.result);
      if (lastRead !== null && fingerprint(stored) !== fingerprint(lastRead.value)) {
        transaction.abort();
        return;
      }
      if (!keepOldAside || stored === undefined) {
        put(value, key);
        return;
      }
      asideKey(store, key, function (aside) {
        put(stored, aside);
        put(value, key);
      });
    };
  });
}

// Tells the page's other tabs that the registry's text changed.
function tellOtherTabs() {
  if (!channel) return;
  try {
    channel.postMessage(RECORD_KEY);
  } catch (closed) {
    // A tab that hears nothing reads the record again at its next record step.
  }
}

// Another tab changed the registry's text: once the C++ half takes the message, it reads
// the new text (but a step under way meanwhile keeps the text it read).
function onStorageChanged() {
  post({ kind: MESSAGE.StorageChanged, taken: forgetCurrent });
}

// The page hears of the database's answer to the start's read, and of the other tabs'
// changes, from the program's start on.
function watchStorage() {
  withDatabase(function () {});
  try {
    channel = new BroadcastChannel("kolvane/registry");
  } catch (unsupported) {
    return;
  }
  listen(channel, "message", onStorageChanged);
}

var LOCK = { Taken: 0, TimedOut: 1, Failed: 2 };
var heldLocks = new Map(); // name → the function that lets go of it

// Takes the lock name for the C++ half, which sleeps meanwhile; wakeUp gets a LOCK value. The
// lock is held until storageUnlock. A wait of no time takes the lock only if it is free; a
// longer one gives up when its time is up. Without navigator.locks (a page served without
// TLS from another machine, or an old browser), tabs cannot keep each other out: the lock
// cannot be had at all. Asking for it begins a step, whose first read asks the database.
function storageLock(name, milliseconds, wakeUp) {
  forgetCurrent();
  var locks = navigator.locks;
  if (!locks) {
    wakeUp(LOCK.Failed);
    return;
  }
  var controller = milliseconds > 0 ? new AbortController() : null;
  var timer = controller ? setTimeout(function () { controller.abort(); }, milliseconds) : null;
  var options = controller ? { signal: controller.signal } : { ifAvailable: true };
  var answered = false;
  var answer = function (result) {
    clearTimeout(timer);
    if (answered) return;
    answered = true;
    wakeUp(result);
  };
  try {
    locks.request("kolvane/" + name, options, function (lock) {
      if (!lock) {
        answer(LOCK.TimedOut);
        return null;
      }
      return new Promise(function (release) {
        heldLocks.set(name, release);
        answer(LOCK.Taken);
      });
    }).catch(function (error) {
      answer(error && error.name === "AbortError" ? LOCK.TimedOut : LOCK.Failed);
    });
  } catch (refused) {
    answer(LOCK.Failed);
  }
}

function storageUnlock(name) {
  var release = heldLocks.get(name);
  heldLocks.delete(name);
  if (release) release();
}
