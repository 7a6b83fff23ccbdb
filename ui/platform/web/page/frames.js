// Frames and text: a window's frame on its canvas as its view says (layout.js): put on it as
// it is where each pixel is one device pixel; else each part of the picture enlarged or
// shrunk to its place, sharp, with the text runs drawn again at the screen's resolution;
// and text in the page's font, measured and drawn for the C++ half to blend.
// Uses: windows, openOrder and showIcon (windows.js), offerOffline (site.js), the views and
// arrangeIfRatioChanged (layout.js).
// Used by: library_page.js (the C++ half's frames), layout.js (a line's breaks), end.js.

// The text of the game window: 14 pixels to the em, the baseline 13 pixels below the top
// of its 16-pixel line (text.cpp).
var FONT = '14px "KolvaneText", sans-serif';
var BASELINE = 13;
function fontAt(scale) {
  return 14 * scale + 'px "KolvaneText", sans-serif';
}

// The frame's picture as it is, on a canvas of its own, off the page; and the parts of it
// enlarged by whole pixels, by their size.
var frameCanvas = null;
var enlargedCanvases = new Map();

function wantsTextRuns(serial) {
  arrangeIfRatioChanged();
  var record = windows.get(serial);
  return !!record && !!record.view && !record.view.direct;
}

// A text run of the next frame, kept until the frame comes.
function showTextRun(serial, x, y, text, bandColour, textColour, left, top, right, bottom) {
  var record = windows.get(serial);
  if (!record) return;
  record.runs.push({ x: x, y: y, text: text, band: bandColour, colour: textColour, left: left, top: top,
                     right: right, bottom: bottom });
}

function showFrame(serial, rgba, width, height) {
  var record = windows.get(serial);
  if (!record || !record.canvas || !record.view) return;
  var view = record.view;
  var runs = record.runs;
  record.runs = [];
  var canvas = record.canvas;
  var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
  var context = canvas.getContext("2d", { alpha: false });
  if (view.direct) {
    context.putImageData(image, 0, 0);
    showPieces(record, view.pieces);
  } else {
    sourceFrame = image;
    var pieces = view.pieces;
    if (view.arranged) {
      // Around the parts, the window's background: its top-left pixel, on the whole canvas
      // when it has changed or the canvas is new, and else under the lines, whose texts may
      // have grown shorter.
      var background = "rgb(" + HEAPU8[rgba] + "," + HEAPU8[rgba + 1] + "," + HEAPU8[rgba + 2] + ")";
      context.fillStyle = background;
      if (record.background !== background || record.filledView !== view) {
        context.fillRect(0, 0, canvas.width, canvas.height);
        record.filledView = view;
      } else {
        view.lines.forEach(function (line) {
          context.fillRect(line.x, line.y, line.slot, line.rows * line.rowHeight + 1);
        });
      }
      if (record.background !== background) {
        record.background = background;
        record.frame.style.backgroundColor = background;
      }
      pieces = [];
      view.lines.forEach(function (line) { pieces = pieces.concat(linePieces(line, runs, width)); });
      pieces = pieces.concat(view.pieces);
    } else if (!view.pieces[0].unit) {
      fillBeyond(context, view, width, height);
    }
    pieces.forEach(function (piece) { drawPiece(context, piece, rgba, width); });
    sourceFrame = null;
    runs.forEach(function (run) {
      pieces.forEach(function (piece) { drawRun(context, run, piece); });
    });
    showPieces(record, pieces);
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

// Where the parts of the picture show: for the pointer, and for scripts, the canvas's
// data-parts ([left, top, right, bottom, x, y, scale] for each: a rectangle of client
// pixels, the canvas pixel of its corner and canvas pixels per client pixel).
function showPieces(record, pieces) {
  record.shownPieces = pieces;
  var described = JSON.stringify(pieces.map(function (piece) {
    return [piece.left, piece.top, piece.right, piece.bottom, piece.x, piece.y, piece.scale];
  }));
  if (record.canvas.dataset.parts !== described) record.canvas.dataset.parts = described;
}

// A canvas a little larger than its picture (its size on the grid of device pixels) shows
// the picture's last column and row beyond it.
function fillBeyond(context, view, width, height) {
  var scale = view.pieces[0].scale;
  var right = width * scale, bottom = height * scale;
  context.imageSmoothingEnabled = false;
  if (view.width > right)
    context.drawImage(sourceCanvas(), width - 1, 0, 1, height, Math.floor(right), 0, view.width - Math.floor(right), bottom);
  if (view.height > bottom)
    context.drawImage(sourceCanvas(), 0, height - 1, width, 1, 0, Math.floor(bottom), view.width, view.height - Math.floor(bottom));
}

// A part of the picture at its place: each pixel a square of device pixels where the scale
// is whole; where its unit is a whole number of device pixels (the board's cell), each
// device pixel the client pixel nearest to it; else enlarged by the next whole number and
// brought to its size smoothly, which blurs no edge across more than one device pixel.
function drawPiece(context, piece, rgba, frameWidth) {
  var width = piece.right - piece.left, height = piece.bottom - piece.top;
  if (width <= 0 || height <= 0) return;
  var scale = piece.scale;
  if (Math.abs(scale - Math.round(scale)) < 1e-9) {
    context.imageSmoothingEnabled = false;
    context.drawImage(sourceCanvas(), piece.left, piece.top, width, height, piece.x, piece.y, width * scale, height * scale);
    return;
  }
  if (piece.unit) {
    drawNearest(context, piece, rgba, frameWidth);
    return;
  }
  var whole = Math.ceil(scale);
  var key = width * whole + "x" + height * whole;
  var enlarged = enlargedCanvases.get(key);
  if (!enlarged) {
    enlarged = document.createElement("canvas");
    enlarged.width = width * whole;
    enlarged.height = height * whole;
    enlargedCanvases.set(key, enlarged);
  }
  var enlarging = enlarged.getContext("2d", { alpha: false });
  enlarging.imageSmoothingEnabled = false;
  enlarging.drawImage(sourceCanvas(), piece.left, piece.top, width, height, 0, 0, width * whole, height * whole);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "low";
  context.drawImage(enlarged, 0, 0, width * whole, height * whole, piece.x, piece.y, width * scale, height * scale);
}

// The frame's picture on the canvas off the page, put there once a frame when a part needs it.
var sourceFrame = null;
function sourceCanvas() {
  if (sourceFrame) {
    if (!frameCanvas) frameCanvas = document.createElement("canvas");
    if (frameCanvas.width !== sourceFrame.width || frameCanvas.height !== sourceFrame.height) {
      frameCanvas.width = sourceFrame.width;
      frameCanvas.height = sourceFrame.height;
    }
    frameCanvas.getContext("2d", { alpha: false }).putImageData(sourceFrame, 0, 0);
    sourceFrame = null;
  }
  return frameCanvas;
}

// The nearest pixels of a part, counted exactly (the browser's own scaling drifts by a
// device pixel over a board): the client column of each device column and the client row
// of each device row, then each row of device pixels made once and copied where the next
// shows the same client row.
var nearestImages = new Map();
function drawNearest(context, piece, rgba, frameWidth) {
  var width = piece.right - piece.left, height = piece.bottom - piece.top;
  var left = Math.floor(piece.x), top = Math.floor(piece.y);
  var across = piece.across || Math.ceil(piece.x + width * piece.scale) - left;
  var down = piece.down || Math.ceil(piece.y + height * piece.scale) - top;
  var key = [width, height, piece.unit, piece.cell, piece.x, piece.y, across, down].join(",");
  var made = nearestImages.get(key);
  if (!made) {
    var columns = new Int32Array(across), rows = new Int32Array(down);
    var clamp = function (value, size) { return Math.max(0, Math.min(size - 1, value)); };
    for (var column = 0; column < across; ++column)
      columns[column] = clamp(nearestPixel(left + column, piece.x, piece), width);
    for (var row = 0; row < down; ++row) rows[row] = clamp(nearestPixel(top + row, piece.y, piece), height);
    made = { image: new ImageData(across, down), columns: columns, rows: rows };
    if (nearestImages.size > 8) nearestImages.clear();
    nearestImages.set(key, made);
  }
  var out = new Uint32Array(made.image.data.buffer);
  var source = new Uint32Array(HEAPU8.buffer, rgba, HEAPU8.length - rgba >> 2);
  var shown = -1;
  for (var y = 0; y < down; ++y) {
    var at = y * across;
    var sourceRow = made.rows[y];
    if (sourceRow === shown) {
      out.copyWithin(at, at - across, at);
      continue;
    }
    var from = (piece.top + sourceRow) * frameWidth + piece.left;
    var map = made.columns;
    for (var x = 0; x < across; ++x) out[at + x] = source[from + map[x]];
    shown = sourceRow;
  }
  context.putImageData(made.image, left, top);
}

// A text run's part in a piece, at the piece's scale: its band's colour, then its glyphs.
function drawRun(context, run, piece) {
  var left = Math.max(run.left, piece.left), right = Math.min(run.right, piece.right);
  var top = Math.max(run.top, piece.top), bottom = Math.min(run.bottom, piece.bottom);
  if (left >= right || top >= bottom) return;
  var scale = piece.scale;
  var x0 = Math.round(piece.x + (left - piece.left) * scale), x1 = Math.round(piece.x + (right - piece.left) * scale);
  var y0 = Math.round(piece.y + (top - piece.top) * scale), y1 = Math.round(piece.y + (bottom - piece.top) * scale);
  context.save();
  context.beginPath();
  context.rect(x0, y0, x1 - x0, y1 - y0);
  context.clip();
  context.fillStyle = colour(run.band);
  context.fillRect(x0, y0, x1 - x0, y1 - y0);
  context.font = fontAt(scale);
  context.textBaseline = "alphabetic";
  context.textAlign = "left";
  context.fillStyle = colour(run.colour);
  context.fillText(run.text, piece.x + (run.x - piece.left) * scale, piece.y + (run.y + BASELINE - piece.top) * scale);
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
  return Math.round(measureLine(text));
}

// The advance of a line in the page's font, in pixels.
function measureLine(text) {
  var context = textCanvas();
  context.font = FONT;
  return context.measureText(text).width;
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
