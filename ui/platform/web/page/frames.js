// Frames and text: a window's frame on its canvas, enlarged by whole device pixels on a
// screen of more of them, its text runs drawn again at the screen's resolution; the scale
// at which the page shows its windows; and text in the page's font, measured and drawn for
// the C++ half to blend.
// Uses: windows, openOrder and showIcon (windows.js), post and MESSAGE (messages.js),
// offerOffline (site.js).
// Used by: windows.js (the scale, when a window shows or changes size), end.js, and the
// start and the resize listener of page.js.

// The text of the game window: 14 pixels to the em, the baseline 13 pixels below the top
// of its 16-pixel line (text.cpp).
var FONT = '14px "KolvaneText", sans-serif';
var BASELINE = 13;
function fontAt(deviceScale) {
  return 14 * deviceScale + 'px "KolvaneText", sans-serif';
}

// How the windows are shown: shrunk to fit the screen, and the device pixels per window pixel.
var scale = { fit: 1, device: 1 };

// A window's frame around its client area, as the page's style draws it: a 3-pixel border on
// each side and a 23-pixel caption; and the room the desktop keeps around the game window.
var FRAME_WIDTH = 6, FRAME_HEIGHT = 29, DESKTOP_MARGIN = 16;

// The page's room for its windows, the viewport's size in CSS pixels (the root's client
// size: on a phone, innerWidth follows the zoom). Reading it lays the page out, so it is
// read when the page starts, before any window is on it, and when the viewport changes.
var room = { width: 0, height: 0 };

function measureRoom() {
  room.width = document.documentElement.clientWidth;
  room.height = document.documentElement.clientHeight;
}

// The page shows its windows whole: on a screen too small for them they shrink together,
// never reflow. The canvas gets a whole number of device pixels per window pixel. The sizes
// are the model's and the room's, so that nothing here waits for the page's layout.
function updateScale() {
  var fit = 1;
  windows.forEach(function (record) {
    if (record.dialog || !record.open || record.clientWidth <= 0 || record.clientHeight <= 0) return;
    fit = Math.min(1, room.width / (record.clientWidth + FRAME_WIDTH + DESKTOP_MARGIN),
                   room.height / (record.clientHeight + FRAME_HEIGHT + DESKTOP_MARGIN));
  });
  document.documentElement.style.setProperty("--kolvane-fit", String(fit));
  var device = Math.max(1, Math.floor((window.devicePixelRatio || 1) * fit + 0.01));
  var changed = device !== scale.device;
  scale.fit = fit;
  scale.device = device;
  if (changed) post({ kind: MESSAGE.Rescale });
}

// A frame is enlarged through a canvas of its own, off the page.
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
  } else {
    // Each pixel becomes a square of whole device pixels: sharp edges, no blur.
    if (!frameCanvas) frameCanvas = document.createElement("canvas");
    frameCanvas.width = width;
    frameCanvas.height = height;
    frameCanvas.getContext("2d").putImageData(image, 0, 0);
    context.imageSmoothingEnabled = false;
    context.drawImage(frameCanvas, 0, 0, width * deviceScale, height * deviceScale);
  }
  // Taking the keyboard lays the page out, the icon is drawn and encoded, and the site's
  // worker asks the browser for work: all wait until the window's first frame is on its
  // canvas, so as not to hold it up.
  if (record.firstFrame) {
    record.firstFrame = false;
    if (record.open && openOrder[openOrder.length - 1] === record) canvas.focus({ preventScroll: true });
    showIcon(record);
    offerOffline();
  }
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

// Text is measured and drawn on a canvas of its own, off the page.
var textContext = null;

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

// The glyphs' pixels are copied whole; the C++ half takes their coverage from them.
function textPixels(pixels, width, height, originX, baseline, text, textColour) {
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
  HEAPU8.set(context.getImageData(0, 0, width, height).data, pixels);
}
