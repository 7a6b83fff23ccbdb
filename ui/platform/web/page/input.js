// Input, as messages: left clicks and moves on a window's canvas in client pixels, the
// dialog manager's keys for the window or box that has the keyboard, the arrows, Space, the
// letters and the digits of a window as WM_KEYDOWN, the hot key while the page has the
// keyboard, and by touch a long press on the game window's caption; timer ticks, and the
// tasks of the C++ half once their time comes.
// Uses: listen, post, MESSAGE and DIALOG_KEY (messages.js), openOrder and onBoxKey
// (windows.js), clientPointAt and arrangeIfRatioChanged (layout.js).
// Used by: windows.js (a canvas's and a caption's listeners), messages.js (a taken tick),
// end.js, and the keydown listener of page.js.

var MOUSE_LEFT = 0x0001, MOUSE_SHIFT = 0x0004, MOUSE_CONTROL = 0x0008; // MK_ flags
var MOD_ALT = 1, MOD_CONTROL = 2, MOD_SHIFT = 4, MOD_WIN = 8;

var timers = new Map(); // "serial:id" → interval
var queuedTicks = new Set(); // "serial:id" of ticks waiting in the queue
var pendingTasks = new Set(); // timeouts of tasks not yet queued
var hotKeys = [];

function mouseFlags(event, pressed) {
  var flags = pressed || (event.buttons & 1) ? MOUSE_LEFT : 0;
  if (event.shiftKey) flags |= MOUSE_SHIFT;
  if (event.ctrlKey) flags |= MOUSE_CONTROL;
  return flags;
}

// Client pixels of an event: the canvas shows its window's picture scaled, or its parts
// arranged for the screen (layout.js).
function clientPoint(record, event) {
  arrangeIfRatioChanged();
  var bounds = record.canvas.getBoundingClientRect();
  return clientPointAt(record, event.clientX - bounds.left, event.clientY - bounds.top, bounds.width);
}

function listenToCanvas(record) {
  var canvas = record.canvas;
  listen(canvas, "pointerdown", function (event) {
    if (event.button !== 0) return;
    var point = clientPoint(record, event);
    // A touch has no hover before it: the mouse moves there first, as Windows makes it.
    if (event.pointerType !== "mouse")
      post({ kind: MESSAGE.MouseMove, window: record.serial, first: point.x, second: point.y, third: 0 });
    post({ kind: MESSAGE.MouseDown, window: record.serial, first: point.x, second: point.y,
           third: mouseFlags(event, true) });
    canvas.focus({ preventScroll: true });
    event.preventDefault();
  });
  listen(canvas, "pointermove", function (event) {
    var point = clientPoint(record, event);
    post({ kind: MESSAGE.MouseMove, window: record.serial, first: point.x, second: point.y,
           third: mouseFlags(event, false) });
  });
  listen(canvas, "contextmenu", function (event) { event.preventDefault(); });
  // A tap is over once the finger lifts: the browser's click that would follow lands on
  // whatever the press opened under it (a box's button, where it opens over the finger).
  listen(canvas, "touchend", function (event) { if (event.cancelable) event.preventDefault(); }, { passive: false });
}

// A screen without keys has no hot key: a long press on the game window's caption (not on
// its close button) presses it, once the finger (or the pen, or the mouse's left button)
// has stayed half a second within a few pixels. No tap on the board or the buttons can do
// it, and a tap on the caption does nothing.
var LONG_PRESS_MILLISECONDS = 500, LONG_PRESS_REACH = 10;

function listenToCaption(record) {
  var bar = record.caption.bar;
  var press = null;
  var cancel = function () {
    if (!press) return;
    clearTimeout(press.timeout);
    pendingTasks.delete(press.timeout);
    press = null;
  };
  listen(bar, "pointerdown", function (event) {
    cancel();
    if (event.button !== 0 || !event.isPrimary || event.target.closest(".kolvane-close")) return;
    var timeout = setTimeout(function () {
      pendingTasks.delete(timeout);
      press = null;
      pressHotKey();
    }, LONG_PRESS_MILLISECONDS);
    pendingTasks.add(timeout);
    press = { timeout: timeout, pointer: event.pointerId, x: event.clientX, y: event.clientY };
  });
  listen(bar, "pointermove", function (event) {
    if (press && event.pointerId === press.pointer &&
        Math.abs(event.clientX - press.x) + Math.abs(event.clientY - press.y) > LONG_PRESS_REACH) cancel();
  });
  ["pointerup", "pointercancel", "pointerleave"].forEach(function (type) { listen(bar, type, cancel); });
  // A long press is not the browser's: no menu, no selection.
  listen(bar, "contextmenu", function (event) { event.preventDefault(); });
}

// The key that the game took for itself, as if it were pressed.
function pressHotKey() {
  if (hotKeys.length > 0) post({ kind: MESSAGE.HotKey, first: hotKeys[0].modifiers, second: hotKeys[0].virtualKey });
}

var MOVEMENT_KEYS = { ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, " ": 0x20 };
// The chords that the game takes for itself, where the browser lets the page have them:
// Ctrl+N and Ctrl+Q (most browsers keep them; N and Q alone do the same).
var GAME_CHORDS = { 0x4E: true, 0x51: true };

// The virtual key of a key that a window hears as WM_KEYDOWN: the arrows, Space, and the
// letters and digits as the keyboard's layout names them; 0 for others (the function keys
// stay the browser's).
function windowKeyOf(event) {
  if (MOVEMENT_KEYS[event.key]) return MOVEMENT_KEYS[event.key];
  var key = event.key || "";
  if (key.length === 1 && /[A-Za-z0-9]/.test(key)) return key.toUpperCase().charCodeAt(0);
  return 0;
}

function virtualKeyOf(event) {
  var code = event.code || "";
  var match = /^F([0-9]+)$/.exec(code);
  if (match && +match[1] >= 1 && +match[1] <= 24) return 0x70 + +match[1] - 1;
  match = /^Key([A-Z])$/.exec(code);
  if (match) return match[1].charCodeAt(0);
  match = /^Digit([0-9])$/.exec(code);
  if (match) return match[1].charCodeAt(0);
  return 0;
}

// The window or box that has the keyboard: the one holding the focused element, else the
// innermost one open that takes input.
function keyboardOwner(target) {
  var frame = target && target.closest ? target.closest(".kolvane-window") : null;
  for (var index = openOrder.length - 1; index >= 0; --index) {
    var open = openOrder[index];
    if (frame ? open.frame === frame : !open.frame.inert) return open;
  }
  return null;
}

function onKeyDown(event) {
  var modifiers = (event.altKey ? MOD_ALT : 0) | (event.ctrlKey ? MOD_CONTROL : 0) |
                  (event.shiftKey ? MOD_SHIFT : 0) | (event.metaKey ? MOD_WIN : 0);
  var virtualKey = virtualKeyOf(event);
  if (virtualKey !== 0 && hotKeys.some(function (key) {
    return key.modifiers === modifiers && key.virtualKey === virtualKey;
  })) {
    event.preventDefault();
    event.stopPropagation();
    if (!event.repeat) post({ kind: MESSAGE.HotKey, first: modifiers, second: virtualKey });
    return;
  }
  // The input method's keys are the browser's, and so are chords, but for the game's own.
  if (event.isComposing || event.keyCode === 229) return;
  var chord = event.ctrlKey || event.altKey || event.metaKey;
  var windowKey = windowKeyOf(event);
  var gameChord = event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey && GAME_CHORDS[windowKey];
  if (chord && !gameChord) return;
  var owner = keyboardOwner(event.target);
  if (!owner) return;
  if (gameChord) {
    if (owner.canvas) postKeyDown(owner, event, windowKey, modifiers);
    return;
  }
  if (owner.box) {
    onBoxKey(owner, event);
    return;
  }
  var key = null;
  if (event.key === "Enter") key = DIALOG_KEY.Enter;
  else if (event.key === "Escape") key = DIALOG_KEY.Escape;
  else if (event.key === "F1") key = DIALOG_KEY.F1;
  else if (event.key === "Tab" && owner.controls.size > 0) key = event.shiftKey ? DIALOG_KEY.ShiftTab : DIALOG_KEY.Tab;
  if (key === null) {
    postKeyDown(owner, event, windowKey, modifiers);
    return;
  }
  event.preventDefault();
  if (!event.repeat || key >= DIALOG_KEY.Tab) post({ kind: MESSAGE.DialogKey, window: owner.serial, first: key });
}

// A key as WM_KEYDOWN. A window that shows a canvas has it alone (the page does not scroll
// with it); a dialog's controls keep their keys too (the name field its letters, a button its
// Space), since the page cannot wait for what PreTranslateMessage answers.
function postKeyDown(owner, event, virtualKey, modifiers) {
  if (!virtualKey) return;
  if (owner.canvas) event.preventDefault();
  post({ kind: MESSAGE.KeyDown, window: owner.serial, first: virtualKey, second: modifiers,
         third: event.repeat ? 1 : 0 });
}

// --- Timers and the hot key -------------------------------------------------------------

// A tick waits in the queue at most once, as WM_TIMER does.
function startTimer(serial, id, period) {
  var key = serial + ":" + id;
  stopTimer(serial, id);
  timers.set(key, setInterval(function () {
    if (queuedTicks.has(key)) return;
    queuedTicks.add(key);
    post({ kind: MESSAGE.Timer, window: serial, first: id });
  }, period));
}

// A task of the C++ half, queued once its time has come.
function postTask(task, milliseconds) {
  var timeout = setTimeout(function () {
    pendingTasks.delete(timeout);
    post({ kind: MESSAGE.Task, first: task });
  }, milliseconds);
  pendingTasks.add(timeout);
}

function stopTimer(serial, id) {
  var key = serial + ":" + id;
  if (timers.has(key)) clearInterval(timers.get(key));
  timers.delete(key);
}

function watchHotKey(modifiers, virtualKey) {
  hotKeys.push({ modifiers: modifiers, virtualKey: virtualKey });
}

function unwatchHotKey(modifiers, virtualKey) {
  hotKeys = hotKeys.filter(function (key) { return key.modifiers !== modifiers || key.virtualKey !== virtualKey; });
}
