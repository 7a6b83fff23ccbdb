// The windows, dialogs and message boxes, as HTML: the game window a frame around its
// canvas, a dialog an HTML dialog with its template's controls at their places, modal over
// its owner, and a message box an HTML dialog with its buttons; their captions, enabled
// state, focus, icons and cursor. Their clicks, closes, edits and focus changes become
// messages.
// Uses: listen, post, MESSAGE and DIALOG_KEY (messages.js), listenToCanvas and
// listenToCaption (input.js), arrange and placeDialog (layout.js), ended (messages.js).
// Used by: input.js (the window that has the keyboard, a box's keys), frames.js (a
// window's canvas, and its icon at its first frame), layout.js (the windows to place),
// end.js.

var CONTROL = { DefaultPushButton: 0, Edit: 1, StaticText: 2 };
var ICON = { 0x10: "error", 0x20: "question", 0x30: "warning", 0x40: "information" };

var windows = new Map(); // serial → the window's elements
var openOrder = []; // the open windows and boxes, in the order they opened
var boxes = new Map(); // number → the box's elements

function texts() {
  return document.getElementById("kolvane-texts").dataset;
}

function element(tag, className, parent) {
  var made = document.createElement(tag);
  if (className) made.className = className;
  if (parent) parent.appendChild(made);
  return made;
}

function makeCaption(frame, id, caption, onClose) {
  var bar = element("div", "kolvane-caption", frame);
  var icon = element("canvas", "kolvane-caption-icon", bar);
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
                 placed: [], focus: 0, canvas: null, client: null, clientWidth: 0, clientHeight: 0, open: false,
                 firstFrame: false, icon: null, view: null, runs: [], shownPieces: null, background: null,
                 filledView: null };
  record.caption = makeCaption(frame, frame.id, caption, function () { post({ kind: MESSAGE.Close, window: serial }); });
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
    listenToCaption(record);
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
  // Where the template puts it, also for the order in which it reads where the controls flow.
  record.placed.push({ control: control, left: left, top: top });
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
    record.placed.slice().sort(function (first, second) {
      return first.top - second.top || first.left - second.left;
    }).forEach(function (entry, index) { entry.control.style.order = String(index); });
    record.frame.showModal();
    placeDialog(record);
    applyFocus(record);
  } else {
    record.frame.hidden = false;
    arrange();
    // The canvas takes the keyboard once its first frame is on it (showFrame).
    record.firstFrame = true;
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
  record.clientWidth = width;
  record.clientHeight = height;
  if (record.canvas) {
    arrange();
  } else {
    record.client.style.width = width + "px";
    record.client.style.height = height + "px";
    if (record.open) placeDialog(record);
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

// The caption shows the icon on a canvas of its own, and the browser's tab gets a picture of
// it when it is ready. The game window's icon waits for the window's first frame (showFrame),
// so that neither the drawing nor the encoding holds that up.
function setIcon(serial, pixels, width, height) {
  var record = windows.get(serial);
  if (!record) return;
  record.icon = { pixels: HEAPU32.slice(pixels >> 2, (pixels >> 2) + width * height), width: width, height: height };
  if (record.dialog || !record.firstFrame && record.open) showIcon(record);
}

function showIcon(record) {
  var icon = record.icon;
  if (!icon) return;
  record.icon = null;
  var canvas = record.frame.querySelector(".kolvane-caption-icon");
  canvas.width = icon.width;
  canvas.height = icon.height;
  var context = canvas.getContext("2d");
  var image = context.createImageData(icon.width, icon.height);
  for (var index = 0; index < icon.width * icon.height; ++index) {
    var pixel = icon.pixels[index]; // 0xAARRGGBB
    image.data[index * 4] = (pixel >>> 16) & 0xFF;
    image.data[index * 4 + 1] = (pixel >>> 8) & 0xFF;
    image.data[index * 4 + 2] = pixel & 0xFF;
    image.data[index * 4 + 3] = pixel >>> 24;
  }
  context.putImageData(image, 0, 0);
  if (!record.dialog) {
    canvas.toBlob(function (picture) {
      if (!picture || ended) return;
      var reader = new FileReader();
      reader.onload = function () {
        var link = document.querySelector("link[rel=icon]") || element("link", null, document.head);
        link.rel = "icon";
        link.href = reader.result;
      };
      reader.readAsDataURL(picture);
    });
  }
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
  placeDialog(record);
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
