// The page's half of the web backend (see page.h for the C++ half's view of it): the
// windows, dialogs and message boxes as HTML, the event handlers that only queue messages,
// the sleep of the C++ loops until a message comes, timers, the hot key, the frames on the
// canvas, text in the page's font, local storage, and the end of the game.
var KolvanePage = (function () {
  "use strict";

  var MESSAGE = {
    Paint: 1, MouseDown: 2, MouseMove: 3, DialogKey: 4, HotKey: 5, Timer: 6, ButtonClick: 7, Close: 8,
    Focus: 9, EditText: 10, BoxAnswer: 11, Rescale: 12, Task: 13,
  };
  var DIALOG_KEY = { Enter: 0, Escape: 1, Tab: 2, ShiftTab: 3, F1: 4 };
  var CONTROL = { DefaultPushButton: 0, Edit: 1, StaticText: 2 };
  var MOUSE_LEFT = 0x0001, MOUSE_SHIFT = 0x0004, MOUSE_CONTROL = 0x0008; // MK_ flags
  var MOD_ALT = 1, MOD_CONTROL = 2, MOD_SHIFT = 4, MOD_WIN = 8;
  var ICON = { 0x10: "error", 0x20: "question", 0x30: "warning", 0x40: "information" };
  // The text of the game window: 14 pixels to the em, the baseline 13 pixels below the top
  // of its 16-pixel line (text.cpp).
  var FONT = '14px "KolvaneText", sans-serif';
  var BASELINE = 13;
  function fontAt(deviceScale) {
    return 14 * deviceScale + 'px "KolvaneText", sans-serif';
  }

  var queue = [];
  var wake = null;
  var lastText = "";
  var ended = false;
  var windows = new Map(); // serial → the window's elements
  var openOrder = []; // the open windows and boxes, in the order they opened
  var boxes = new Map(); // number → the box's elements
  var timers = new Map(); // "serial:id" → interval
  var queuedTicks = new Set(); // "serial:id" of ticks waiting in the queue
  var pendingTasks = new Set(); // timeouts of tasks not yet queued
  var hotKeys = [];
  var listeners = [];
  var scale = { fit: 1, device: 1 };
  var textContext = null;

  function texts() {
    return document.getElementById("kolvane-texts").dataset;
  }

  // Every listener goes through here, so that the end of the game can take them all away.
  function listen(target, type, handler, options) {
    target.addEventListener(type, handler, options);
    listeners.push([target, type, handler, options]);
  }

  // Event handlers only queue messages; a sleeping C++ loop wakes at once to take them.
  // (A handler that runs while C++ runs, such as a focus event of an element that C++
  // focuses, finds no sleeper and only queues.)
  function post(message) {
    if (ended) return;
    if (message.kind === MESSAGE.MouseMove && queue.length > 0) {
      var last = queue[queue.length - 1];
      if (last.kind === MESSAGE.MouseMove && last.window === message.window) queue.pop();
    }
    queue.push(message);
    if (wake !== null) {
      var wakeUp = wake;
      wake = null;
      wakeUp();
    }
  }

  function sleep(wakeUp) {
    if (queue.length > 0) wakeUp();
    else wake = wakeUp;
  }

  function take(pointer) {
    if (queue.length === 0) return 0;
    var message = queue.shift();
    if (message.kind === MESSAGE.Timer) queuedTicks.delete(message.window + ":" + message.first);
    lastText = message.text || "";
    HEAPF64[pointer >> 3] = message.window || 0;
    HEAP32[(pointer + 8) >> 2] = message.kind;
    HEAP32[(pointer + 12) >> 2] = message.first || 0;
    HEAP32[(pointer + 16) >> 2] = message.second || 0;
    HEAP32[(pointer + 20) >> 2] = message.third || 0;
    HEAP32[(pointer + 24) >> 2] = lastText.length;
    return 1;
  }

  function messageText(pointer, count) {
    for (var index = 0; index < count && index < lastText.length; ++index)
      HEAPU16[(pointer >> 1) + index] = lastText.charCodeAt(index);
  }

  // UTF-16 units from the module's memory, unpaired surrogates kept as they are.
  function stringAt(pointer, length) {
    var text = "";
    for (var start = 0; start < length; start += 4096) {
      var units = HEAPU16.subarray((pointer >> 1) + start, (pointer >> 1) + Math.min(length, start + 4096));
      text += String.fromCharCode.apply(null, units);
    }
    return text;
  }

  // --- Scale ------------------------------------------------------------------------------

  // The page shows its windows whole: on a screen too small for them they shrink together,
  // never reflow. The canvas gets a whole number of device pixels per window pixel.
  function updateScale() {
    var main = document.querySelector(".kolvane-main");
    var fit = 1;
    if (main) {
      var width = main.offsetWidth, height = main.offsetHeight;
      var room = document.documentElement;
      if (width > 0 && height > 0) fit = Math.min(1, room.clientWidth / (width + 16), room.clientHeight / (height + 16));
    }
    document.documentElement.style.setProperty("--kolvane-fit", String(fit));
    var device = Math.max(1, Math.floor((window.devicePixelRatio || 1) * fit + 0.01));
    var changed = device !== scale.device;
    scale.fit = fit;
    scale.device = device;
    if (changed) post({ kind: MESSAGE.Rescale });
  }

  // --- Windows ------------------------------------------------------------------------------

  function element(tag, className, parent) {
    var made = document.createElement(tag);
    if (className) made.className = className;
    if (parent) parent.appendChild(made);
    return made;
  }

  function makeCaption(frame, id, caption, onClose) {
    var bar = element("div", "kolvane-caption", frame);
    var icon = element("span", "kolvane-caption-icon", bar);
    icon.setAttribute("aria-hidden", "true");
    var title = element("span", "kolvane-title", bar);
    title.id = id + "-title";
    title.textContent = caption;
    frame.setAttribute("aria-labelledby", title.id);
    var close = element("button", "kolvane-close", bar);
    close.type = "button";
    close.tabIndex = -1;
    close.title = texts().close;
    close.setAttribute("aria-label", texts().close);
    listen(close, "click", onClose);
    return { bar: bar, close: close, title: title };
  }

  function createWindow(serial, templateId, caption, clientWidth, clientHeight, ownerSerial, hasControls) {
    var dialog = ownerSerial !== 0;
    var frame = element(dialog ? "dialog" : "div", "kolvane-window " + (dialog ? "kolvane-dialog" : "kolvane-main"));
    frame.id = "kolvane-window-" + templateId;
    frame.dataset.serial = String(serial);
    frame.dataset.template = String(templateId);
    if (dialog) frame.dataset.owner = String(ownerSerial);
    var record = { serial: serial, templateId: templateId, frame: frame, dialog: dialog, controls: new Map(),
                   focus: 0, canvas: null, client: null, open: false };
    makeCaption(frame, frame.id, caption, function () { post({ kind: MESSAGE.Close, window: serial }); });
    if (hasControls) {
      record.client = element("div", "kolvane-client", frame);
    } else {
      record.canvas = element("canvas", "kolvane-canvas", frame);
      record.canvas.id = dialog ? frame.id + "-canvas" : "kolvane-canvas";
      record.canvas.tabIndex = 0;
      record.client = record.canvas;
      listenToCanvas(record);
    }
    if (dialog) {
      // Esc and other requests to close go to the model as the dialog manager's Esc.
      listen(frame, "cancel", function (event) {
        event.preventDefault();
        post({ kind: MESSAGE.DialogKey, window: serial, first: DIALOG_KEY.Escape });
      });
      // A browser may close a modal dialog on its own; it stays open until its modal run ends.
      listen(frame, "close", function () { if (record.open && !ended) frame.showModal(); });
    } else {
      frame.hidden = true;
      document.title = caption;
    }
    document.getElementById("kolvane-desktop").appendChild(frame);
    windows.set(serial, record);
    setClientSize(serial, clientWidth, clientHeight);
  }

  function addControl(serial, controlId, kind, left, top, width, height, text) {
    var record = windows.get(serial);
    if (!record) return;
    var control;
    if (kind === CONTROL.DefaultPushButton) {
      control = element("button", "kolvane-button kolvane-default", record.client);
      control.type = "button";
      control.textContent = text;
      listen(control, "click", function () { post({ kind: MESSAGE.ButtonClick, window: serial, first: controlId }); });
    } else if (kind === CONTROL.Edit) {
      control = element("input", "kolvane-edit", record.client);
      control.type = "text";
      control.value = text;
      control.autocomplete = "off";
      control.spellcheck = false;
      control.setAttribute("aria-labelledby", record.frame.id + "-title");
      var report = function () {
        post({ kind: MESSAGE.EditText, window: serial, first: controlId, text: control.value });
      };
      // While an input method composes, the field is its; its result counts when it ends.
      listen(control, "input", function (event) { if (!event.isComposing) report(); });
      listen(control, "compositionend", report);
    } else {
      control = element("div", "kolvane-static", record.client);
      control.textContent = text;
    }
    if (controlId >= 0) {
      control.id = "kolvane-" + record.templateId + "-" + controlId;
      control.dataset.control = String(controlId);
      record.controls.set(controlId, control);
      listen(control, "focus", function () { post({ kind: MESSAGE.Focus, window: serial, first: controlId }); });
    }
    control.style.left = left + "px";
    control.style.top = top + "px";
    control.style.width = width + "px";
    control.style.height = height + "px";
  }

  function showWindow(serial) {
    var record = windows.get(serial);
    if (!record) return;
    record.open = true;
    openOrder.push(record);
    if (record.dialog) {
      record.frame.showModal();
      applyFocus(record);
    } else {
      record.frame.hidden = false;
      updateScale();
      record.canvas.focus({ preventScroll: true });
      // Shown for the first time, the window paints itself.
      post({ kind: MESSAGE.Paint, window: serial });
    }
  }

  function destroyWindow(serial) {
    var record = windows.get(serial);
    if (!record) return;
    record.open = false;
    windows.delete(serial);
    openOrder = openOrder.filter(function (open) { return open !== record; });
    if (record.dialog && record.frame.open) record.frame.close();
    record.frame.remove();
  }

  function setEnabled(serial, enabled) {
    var record = windows.get(serial);
    if (record) record.frame.inert = !enabled;
  }

  function setClientSize(serial, width, height) {
    var record = windows.get(serial);
    if (!record) return;
    record.client.style.width = width + "px";
    record.client.style.height = height + "px";
    if (record.canvas) {
      record.canvas.width = width * scale.device;
      record.canvas.height = height * scale.device;
    }
  }

  function applyFocus(record) {
    var control = record.controls.get(record.focus);
    if (control && record.open) control.focus({ preventScroll: true });
    else if (record.canvas) record.canvas.focus({ preventScroll: true });
  }

  function activate(serial) {
    var record = windows.get(serial);
    if (record) applyFocus(record);
  }

  function setFocus(serial, controlId) {
    var record = windows.get(serial);
    if (!record) return;
    record.focus = controlId;
    applyFocus(record);
  }

  function setEditText(serial, controlId, text, caret) {
    var record = windows.get(serial);
    var control = record && record.controls.get(controlId);
    if (!control) return;
    control.value = text;
    control.setSelectionRange(caret, caret);
  }

  function setCursor(serial, hand) {
    var record = windows.get(serial);
    if (record && record.canvas) record.canvas.classList.toggle("kolvane-hand", hand !== 0);
  }

  function setIcon(serial, pixels, width, height) {
    var record = windows.get(serial);
    if (!record) return;
    var canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    var image = canvas.getContext("2d").createImageData(width, height);
    for (var index = 0; index < width * height; ++index) {
      var pixel = HEAPU32[(pixels >> 2) + index]; // 0xAARRGGBB
      image.data[index * 4] = (pixel >>> 16) & 0xFF;
      image.data[index * 4 + 1] = (pixel >>> 8) & 0xFF;
      image.data[index * 4 + 2] = pixel & 0xFF;
      image.data[index * 4 + 3] = pixel >>> 24;
    }
    canvas.getContext("2d").putImageData(image, 0, 0);
    var url = canvas.toDataURL("image/png");
    record.frame.querySelector(".kolvane-caption-icon").style.backgroundImage = "url(" + url + ")";
    if (!record.dialog) {
      var link = document.querySelector("link[rel=icon]") || element("link", null, document.head);
      link.rel = "icon";
      link.href = url;
    }
  }

  // --- Frames ---------------------------------------------------------------------------

  var frameCanvas = null;

  function showFrame(serial, rgba, width, height, deviceScale) {
    var record = windows.get(serial);
    if (!record || !record.canvas) return;
    var canvas = record.canvas;
    if (canvas.width !== width * deviceScale || canvas.height !== height * deviceScale) {
      canvas.width = width * deviceScale;
      canvas.height = height * deviceScale;
    }
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    var context = canvas.getContext("2d", { alpha: false });
    if (deviceScale === 1) {
      context.putImageData(image, 0, 0);
      return;
    }
    // Each pixel becomes a square of whole device pixels: sharp edges, no blur.
    if (!frameCanvas) frameCanvas = document.createElement("canvas");
    frameCanvas.width = width;
    frameCanvas.height = height;
    frameCanvas.getContext("2d").putImageData(image, 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(frameCanvas, 0, 0, width * deviceScale, height * deviceScale);
  }

  function showTextRun(serial, x, y, text, bandColour, textColour, left, top, right, bottom, deviceScale) {
    var record = windows.get(serial);
    if (!record || !record.canvas) return;
    var context = record.canvas.getContext("2d", { alpha: false });
    context.save();
    context.beginPath();
    context.rect(left * deviceScale, top * deviceScale, (right - left) * deviceScale, (bottom - top) * deviceScale);
    context.clip();
    context.fillStyle = colour(bandColour);
    context.fillRect(left * deviceScale, top * deviceScale, (right - left) * deviceScale, (bottom - top) * deviceScale);
    context.font = fontAt(deviceScale);
    context.textBaseline = "alphabetic";
    context.textAlign = "left";
    context.fillStyle = colour(textColour);
    context.fillText(text, x * deviceScale, (y + BASELINE) * deviceScale);
    context.restore();
  }

  // --- Input ----------------------------------------------------------------------------

  function mouseFlags(event, pressed) {
    var flags = pressed || (event.buttons & 1) ? MOUSE_LEFT : 0;
    if (event.shiftKey) flags |= MOUSE_SHIFT;
    if (event.ctrlKey) flags |= MOUSE_CONTROL;
    return flags;
  }

  // Client pixels of an event: the canvas may be shown shrunk to fit the screen.
  function clientPoint(record, event) {
    var bounds = record.canvas.getBoundingClientRect();
    var width = parseFloat(record.canvas.style.width) || bounds.width;
    var height = parseFloat(record.canvas.style.height) || bounds.height;
    return {
      x: Math.floor((event.clientX - bounds.left) * width / bounds.width),
      y: Math.floor((event.clientY - bounds.top) * height / bounds.height),
    };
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
    // The input method's keys, and chords, which are the browser's.
    if (event.isComposing || event.keyCode === 229 || event.ctrlKey || event.altKey || event.metaKey) return;
    var owner = keyboardOwner(event.target);
    if (!owner) return;
    if (owner.box) {
      onBoxKey(owner, event);
      return;
    }
    var key = null;
    if (event.key === "Enter") key = DIALOG_KEY.Enter;
    else if (event.key === "Escape") key = DIALOG_KEY.Escape;
    else if (event.key === "F1") key = DIALOG_KEY.F1;
    else if (event.key === "Tab" && owner.controls.size > 0) key = event.shiftKey ? DIALOG_KEY.ShiftTab : DIALOG_KEY.Tab;
    if (key === null) return;
    event.preventDefault();
    if (!event.repeat || key >= DIALOG_KEY.Tab) post({ kind: MESSAGE.DialogKey, window: owner.serial, first: key });
  }

  // --- Message boxes ----------------------------------------------------------------------

  function iconOf(kind) {
    var icon = element("span", "kolvane-icon kolvane-icon-" + kind);
    icon.setAttribute("aria-hidden", "true");
    icon.textContent = { error: "x", question: "?", warning: "!", information: "i" }[kind];
    return icon;
  }

  function openBox(number, ownerSerial, text, caption, iconFlag, dismissAnswer) {
    var frame = element("dialog", "kolvane-window kolvane-box");
    frame.id = "kolvane-box-" + number;
    frame.dataset.owner = String(ownerSerial);
    frame.setAttribute("role", "alertdialog");
    var answer = function (value) { post({ kind: MESSAGE.BoxAnswer, first: number, second: value }); };
    var record = { box: number, frame: frame, buttons: [], dismissAnswer: dismissAnswer, open: false,
                   answer: answer, owner: ownerSerial };
    var caption_ = makeCaption(frame, frame.id, caption, function () { if (dismissAnswer !== 0) answer(dismissAnswer); });
    // A box that waits for Yes or No has no working close button, as on Windows.
    if (dismissAnswer === 0) caption_.close.disabled = true;
    var body = element("div", "kolvane-box-body", frame);
    if (ICON[iconFlag]) body.appendChild(iconOf(ICON[iconFlag]));
    var message = element("p", "kolvane-box-text", body);
    message.id = frame.id + "-text";
    message.textContent = text;
    frame.setAttribute("aria-describedby", message.id);
    record.footer = element("div", "kolvane-box-buttons", frame);
    listen(frame, "cancel", function (event) {
      event.preventDefault();
      if (dismissAnswer !== 0) answer(dismissAnswer);
    });
    listen(frame, "close", function () { if (record.open && !ended) frame.showModal(); });
    document.getElementById("kolvane-desktop").appendChild(frame);
    boxes.set(number, record);
  }

  function addBoxButton(number, label, value) {
    var record = boxes.get(number);
    if (!record) return;
    var button = element("button", "kolvane-button", record.footer);
    button.type = "button";
    button.textContent = label;
    button.dataset.answer = String(value);
    if (record.buttons.length === 0) button.classList.add("kolvane-default");
    record.buttons.push(button);
    listen(button, "click", function () { record.answer(value); });
  }

  function showBox(number) {
    var record = boxes.get(number);
    if (!record) return;
    record.open = true;
    openOrder.push(record);
    record.frame.showModal();
    // The first button is the default and has the focus.
    if (record.buttons.length > 0) record.buttons[0].focus({ preventScroll: true });
  }

  // Enter presses the button that has the focus, the default one when none has; Esc answers
  // what the close button answers, and nothing in a box that waits for Yes or No.
  function onBoxKey(record, event) {
    if (event.key === "Enter") {
      event.preventDefault();
      if (event.repeat) return;
      var focused = record.buttons.indexOf(document.activeElement);
      var button = record.buttons[focused >= 0 ? focused : 0];
      if (button) record.answer(+button.dataset.answer);
    } else if (event.key === "Escape") {
      event.preventDefault();
      if (!event.repeat && record.dismissAnswer !== 0) record.answer(record.dismissAnswer);
    }
  }

  function closeBox(number) {
    var record = boxes.get(number);
    if (!record) return;
    record.open = false;
    boxes.delete(number);
    openOrder = openOrder.filter(function (open) { return open !== record; });
    if (record.frame.open) record.frame.close();
    record.frame.remove();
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

  // --- Text -------------------------------------------------------------------------------

  function textCanvas() {
    if (!textContext) {
      var canvas = document.createElement("canvas");
      textContext = canvas.getContext("2d", { willReadFrequently: true });
    }
    return textContext;
  }

  function measureText(text) {
    var context = textCanvas();
    context.font = FONT;
    return Math.round(context.measureText(text).width);
  }

  function colour(value) {
    return "#" + (value & 0xFFFFFF).toString(16).padStart(6, "0");
  }

  function textCoverage(coverage, width, height, originX, baseline, text, textColour) {
    var context = textCanvas();
    var canvas = context.canvas;
    if (canvas.width < width || canvas.height < height) {
      canvas.width = Math.max(canvas.width, width);
      canvas.height = Math.max(canvas.height, height);
    }
    context.clearRect(0, 0, width, height);
    context.font = FONT;
    context.textBaseline = "alphabetic";
    context.textAlign = "left";
    context.fillStyle = colour(textColour);
    context.fillText(text, originX, baseline);
    var pixels = context.getImageData(0, 0, width, height).data;
    for (var index = 0; index < width * height; ++index) HEAPU8[coverage + index] = pixels[index * 4 + 3];
  }

  // --- Local storage ----------------------------------------------------------------------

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

  // A string that UTF-16 cannot carry as text: an unpaired surrogate.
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

  // --- Start and end ----------------------------------------------------------------------

  function start() {
    listen(window, "keydown", onKeyDown, true);
    listen(window, "resize", updateScale);
  }

  function pageEnded() {
    ended = true;
    wake = null;
    queue = [];
    timers.forEach(function (interval) { clearInterval(interval); });
    timers.clear();
    pendingTasks.forEach(function (timeout) { clearTimeout(timeout); });
    pendingTasks.clear();
    listeners.forEach(function (entry) { entry[0].removeEventListener(entry[1], entry[2], entry[3]); });
    listeners = [];
    windows.forEach(function (record) { record.frame.remove(); });
    windows.clear();
    boxes.forEach(function (record) { record.frame.remove(); });
    boxes.clear();
    openOrder = [];
    textContext = null;
    frameCanvas = null;
    var notice = document.getElementById("kolvane-ended");
    notice.hidden = false;
    var again = notice.querySelector("a");
    if (again) again.focus();
  }

  return {
    start: start, sleep: sleep, take: take, messageText: messageText, stringAt: stringAt,
    createWindow: createWindow, addControl: addControl, showWindow: showWindow, destroyWindow: destroyWindow,
    setEnabled: setEnabled, setClientSize: setClientSize, activate: activate, setFocus: setFocus,
    setEditText: setEditText, setCursor: setCursor, setIcon: setIcon,
    deviceScale: function () { return scale.device; }, showFrame: showFrame, showTextRun: showTextRun,
    postTask: postTask, startTimer: startTimer, stopTimer: stopTimer, watchHotKey: watchHotKey, unwatchHotKey: unwatchHotKey,
    openBox: openBox, addBoxButton: addBoxButton, showBox: showBox, closeBox: closeBox,
    measureText: measureText, textCoverage: textCoverage, pageEnded: pageEnded,
    storageLoad: storageLoad, storageTake: storageTake, storageUsable: storageUsable, storageReplace: storageReplace,
  };
})();

// The program starts once the page's font is ready, so that the first frame shows its texts
// in it; a page that cannot run it says so.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  addRunDependency("kolvane-font");
  KolvanePage.start();
  var ready = document.fonts && document.fonts.load ? document.fonts.load('14px "KolvaneText"', "分") : Promise.resolve();
  ready.catch(function () {}).then(function () { removeRunDependency("kolvane-font"); });
});
Module["onAbort"] = function () {
  var notice = document.getElementById("kolvane-failed");
  if (notice) notice.hidden = false;
};
