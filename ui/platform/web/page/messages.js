// The page's messages to the C++ half: event handlers only append them to a queue, and the
// C++ loops take them in order, sleeping (Asyncify) while none is queued. Also the one way
// the parts listen to events, so that the end of the game can take every listener away.
// Uses: queuedTicks (input.js), which a taken tick leaves.
// Used by: every other part.

var MESSAGE = {
  Paint: 1, MouseDown: 2, MouseMove: 3, DialogKey: 4, HotKey: 5, Timer: 6, ButtonClick: 7, Close: 8,
  Focus: 9, EditText: 10, BoxAnswer: 11, Rescale: 12, Task: 13, StorageChanged: 14, KeyDown: 15,
};
var DIALOG_KEY = { Enter: 0, Escape: 1, Tab: 2, ShiftTab: 3, F1: 4 };

var queue = [];
var wake = null;
var lastText = "";
var ended = false;

var listeners = [];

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
