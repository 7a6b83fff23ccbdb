// The windows on the screen: where each shows, how large, and which device pixels of its
// canvas show which of its client pixels; and where boxes and dialogs open.
//
// A canvas has one pixel for every device pixel it covers, at any ratio of device pixels to
// CSS pixels (the screen's density times the zoom). A window shows its picture whole, each
// client pixel as s × s device pixels: s whole where it can be (the ratio, on a screen large
// enough), or else such that the board's cells are a whole number of device pixels each,
// each device pixel of the board then showing the client pixel nearest to it, so that every
// cell, and every line of the grid, is the same device pixels as the others. (A screen with
// fewer device pixels than the picture shows the canvas of the picture's own pixels shrunk.)
//
// Where the game window, shrunk to fit, would leave cells too small for a finger (under 36
// CSS pixels), and the screen is tall enough to show larger ones so, the page arranges the
// parts of its picture that the program named (kolvane_arrange_part): the lines above, the
// board as wide as the screen, the buttons below. Every part is still a rectangle of the
// one picture, and a point on it is the client pixel it shows. Held sideways, a phone
// shows the window: its lines and buttons beside the board leave it the screen's height.
//
// Boxes and dialogs open centred over the game window and inside the screen, made for
// fingers on a touch screen and in the arrangement.
// Uses: windows and openOrder (windows.js), post and MESSAGE (messages.js), measureLine
// (frames.js).
// Used by: frames.js (the view of a window when a frame comes), input.js (the client pixel
// under a point), windows.js (a window's size, a dialog's place), and the start and the
// resize listener of page.js.

// A window's frame around its client area, as the page's style draws it: a 3-pixel border on
// each side and a 23-pixel caption; the room the desktop keeps around the game window.
var FRAME_BORDER = 3, CAPTION_HEIGHT = 23, DESKTOP_MARGIN = 8;
// What a finger can aim at, in CSS pixels: the height of a button, a caption or a line of
// boxes' buttons; and the smallest cell that a finger plays on without looking twice.
var FINGER = 44, FINGER_CELL = 36;
// How large the arranged buttons may grow, in CSS pixels per client pixel: the About
// button's 32 pixels become 44.8.
var BUTTON_GROWTH = 1.4;
// The lines of the page's text are 16 pixels tall (text.cpp).
var LINE_PIXELS = 16;

// The page's room for its windows, the viewport's size in CSS pixels (the root's client
// size: on a phone, innerWidth follows the zoom). Reading it lays the page out, so it is
// read when the page starts, before any window is on it, and when the viewport changes.
var room = { width: 0, height: 0 };

// The screen: device pixels per CSS pixel; the smallest whole number of CSS pixels that is
// a whole number of device pixels (8 at 2.625, 2 at 3.5), on which every canvas's place and
// size lie, so that its pixels fall on device pixels; and whether the page is played by
// touch, where boxes and dialogs are made for fingers.
var display = { ratio: 1, grid: 1, step: 1, fingers: false };

// The parts that the program named, by template: { kind, left, top, right, bottom, unit }.
var PART = { Line: 0, Board: 1, Button: 2 };
var arrangements = new Map();

function arrangePart(templateId, kind, left, top, right, bottom, unit) {
  if (!arrangements.has(templateId)) arrangements.set(templateId, []);
  arrangements.get(templateId).push({ kind: kind, left: left, top: top, right: right, bottom: bottom, unit: unit });
}

function measureRoom() {
  room.width = document.documentElement.clientWidth;
  room.height = document.documentElement.clientHeight;
}

function gridOf(ratio) {
  for (var grid = 1; grid <= 16; ++grid) {
    if (Math.abs(grid * ratio - Math.round(grid * ratio)) < 1e-4) return grid;
  }
  return 1;
}

function upToGrid(value) {
  return Math.ceil(value / display.grid - 1e-6) * display.grid;
}

function downToGrid(value) {
  return Math.floor(value / display.grid + 1e-6) * display.grid;
}

// Device pixels, up to a whole step of the grid.
function upToStep(value) {
  return Math.ceil(value / display.step - 1e-6) * display.step;
}

function cssOf(devicePixels) {
  return devicePixels / display.step * display.grid;
}

// --- The views ---------------------------------------------------------------------------

// A view of a window: its canvas's size in device pixels and CSS pixels, the parts of its
// picture that it shows (pieces: a client rectangle, the canvas pixel of its top-left
// corner, the canvas pixels per client pixel; for a part whose unit of client pixels is a
// whole number of device pixels, the unit and that number, with which each device pixel
// shows the client pixel nearest to it, and how far the part reaches, when it fills the
// canvas), and whether the picture is the canvas as it is (direct), so that a frame is only
// put on it.
function windowView(record, fit) {
  var width = record.clientWidth, height = record.clientHeight;
  var board = boardPart(record);
  var unit = board ? board.unit : 0;
  var scale;
  if (unit > 0) {
    // On a screen large enough the window keeps its size, its cell the nearest whole number
    // of device pixels; shrunk, its cell is such that the board's lines across and down fall
    // alike on the device pixels (an even number, as the board's corner is 20 pixels further
    // down than across).
    var cell = unit * display.ratio * fit;
    var alike = unit / greatestDivisor(unit, Math.abs(board.top - board.left));
    scale = Math.max(1, fit >= 1 ? Math.round(cell) : Math.floor(cell / alike + 1e-6) * alike) / unit;
  } else {
    scale = display.ratio * fit;
  }
  if (scale < 1) {
    // A screen with fewer device pixels than the picture cannot show each of them: the canvas
    // keeps the picture's own, which the browser shrinks.
    return {
      arranged: false, width: width, height: height, cssWidth: width * scale / display.ratio,
      cssHeight: height * scale / display.ratio, scale: scale, direct: true,
      pieces: [{ left: 0, top: 0, right: width, bottom: height, x: 0, y: 0, scale: 1 }], lines: [],
    };
  }
  var deviceWidth = upToStep(width * scale), deviceHeight = upToStep(height * scale);
  return {
    arranged: false, width: deviceWidth, height: deviceHeight, cssWidth: cssOf(deviceWidth),
    cssHeight: cssOf(deviceHeight), scale: scale,
    direct: scale === 1 && deviceWidth === width && deviceHeight === height,
    pieces: [{ left: 0, top: 0, right: width, bottom: height, x: 0, y: 0, scale: scale,
               unit: unit, cell: Math.round(scale * unit), across: deviceWidth, down: deviceHeight }],
    lines: [],
  };
}

function greatestDivisor(first, second) {
  return second === 0 ? first : greatestDivisor(second, first % second);
}

function boardPart(record) {
  var parts = arrangements.get(record.templateId) || [];
  for (var index = 0; index < parts.length; ++index) {
    if (parts[index].kind === PART.Board && parts[index].unit > 0) return parts[index];
  }
  return null;
}

function boardUnit(record) {
  var board = boardPart(record);
  return board ? board.unit : 0;
}

// How the game window shows at fit: its cell in CSS pixels.
function windowCell(record, view) {
  return boardUnit(record) * view.scale / display.ratio;
}

// The arrangement for a canvas of width × height device pixels, or null when it has no
// room for the board. Lines flow into rows as wide as the canvas less its margins, each
// taking the room from its position to the client area's right edge (a line that does not
// fit a row alone is cut into rows at its text's breaks when a frame shows it); then the
// board, then the buttons in a row. Every part is placed on whole device pixels.
function arrangedView(record, parts, width, height, centre) {
  var ratio = display.ratio;
  // The parts are centred on the screen, whose middle may lie a little off the canvas's
  // (a canvas's size is a whole number of steps of the grid): they keep within the
  // canvas on either side of it.
  var across = 2 * Math.min(centre, width - centre), offset = centre - across / 2;
  var margin = Math.round(8 * ratio), gap = Math.round(12 * ratio), lineGap = Math.round(8 * ratio);
  var board = null, lines = [], buttons = [];
  parts.forEach(function (part) {
    if (part.kind === PART.Board) board = part;
    else if (part.kind === PART.Line) lines.push(part);
    else buttons.push(part);
  });
  if (!board) return null;
  var boardWidth = board.right - board.left, boardHeight = board.bottom - board.top, unit = board.unit || 1;
  var buttonsWidth = 0, buttonsHeight = 0;
  buttons.forEach(function (part) {
    buttonsWidth += part.right - part.left;
    buttonsHeight = Math.max(buttonsHeight, part.bottom - part.top);
  });
  var rowWidth = across - 2 * margin;
  var buttonScale = buttons.length === 0 ? 0
    : Math.min(BUTTON_GROWTH * ratio, (rowWidth - (buttons.length - 1) * gap) / buttonsWidth);

  // The rows of the lines at scale: each line's first row, its place in the row and how many
  // rows it takes; rows of one line follow each other closely, other rows with a gap.
  var flow = function (scale) {
    var rows = [], row = -1, gaps = -1, used = 0;
    lines.forEach(function (part) {
      var slot = (record.clientWidth - part.left) * scale;
      if (slot > rowWidth) {
        // A line longer than a row keeps a fifth of every row free for its breaks.
        var count = Math.max(1, Math.ceil(slot / (rowWidth * 0.8)));
        gaps += 1;
        rows.push({ part: part, row: row + 1, gaps: gaps, x: 0, rows: count, slot: rowWidth });
        row += count;
        used = rowWidth;
      } else if (row >= 0 && used + gap + slot <= rowWidth) {
        rows.push({ part: part, row: row, gaps: gaps, x: used + gap, rows: 1, slot: slot });
        used += gap + slot;
      } else {
        row += 1;
        gaps += 1;
        rows.push({ part: part, row: row, gaps: gaps, x: 0, rows: 1, slot: slot });
        used = slot;
      }
    });
    return { lines: rows, count: row + 1, gaps: Math.max(0, gaps) };
  };
  var linesHeight = function (scale, laid) {
    return laid.count > 0 ? laid.count * Math.round(LINE_PIXELS * scale) + laid.gaps * lineGap : 0;
  };
  var stackHeight = function (scale, laid, boardShown) {
    return 2 * margin + (laid.count > 0 ? linesHeight(scale, laid) + gap : 0) + boardShown * scale +
           (buttons.length > 0 ? gap + buttonsHeight * buttonScale : 0);
  };

  // The board as wide as the canvas, a whole number of device pixels to a cell, and
  // smaller only where the canvas is not tall enough. The frame around its cells shows
  // narrower where that makes the cells large enough for a finger.
  var frame = Math.floor((boardWidth - Math.floor(boardWidth / unit) * unit) / 2);
  var crop = 0, cell = 0, laid = null;
  for (var kept = frame; ; --kept) {
    crop = frame - kept;
    cell = Math.floor(across * unit / (boardWidth - 2 * crop));
    laid = flow(cell / unit);
    while (cell > 0 && stackHeight(cell / unit, laid, boardHeight - 2 * crop) > height) {
      cell -= 1;
      laid = flow(cell / unit);
    }
    if (cell / ratio >= FINGER_CELL || kept <= Math.min(2, frame)) break;
  }
  if (cell <= 0) return null;
  var scale = cell / unit;
  boardWidth -= 2 * crop;
  boardHeight -= 2 * crop;
  var top = Math.max(0, Math.round((height - stackHeight(scale, laid, boardHeight)) / 2)) + margin;
  var boardX = Math.round(offset + (across - boardWidth * scale) / 2);
  var linesX = Math.max(Math.ceil(offset) + margin, boardX);
  var pieces = [], lineRows = [];
  var lineHeight = Math.round(LINE_PIXELS * scale);
  laid.lines.forEach(function (line) {
    lineRows.push({ part: line.part, x: linesX + Math.round(line.x), y: top + line.row * lineHeight + line.gaps * lineGap,
                    rows: line.rows, slot: Math.min(line.slot, Math.floor(offset + across) - linesX - margin),
                    rowHeight: lineHeight, scale: scale });
  });
  if (laid.count > 0) top += linesHeight(scale, laid) + gap;
  pieces.push({ left: board.left + crop, top: board.top + crop, right: board.right - crop, bottom: board.bottom - crop,
                x: boardX, y: top, scale: scale, unit: unit, cell: cell });
  top += Math.round(boardHeight * scale) + gap;
  var buttonsX = Math.round(offset + (across - buttonsWidth * buttonScale - (buttons.length - 1) * gap) / 2);
  buttons.forEach(function (part) {
    var partHeight = (part.bottom - part.top) * buttonScale;
    pieces.push({ left: part.left, top: part.top, right: part.right, bottom: part.bottom, x: buttonsX,
                  y: top + Math.round((buttonsHeight * buttonScale - partHeight) / 2), scale: buttonScale });
    buttonsX += Math.round((part.right - part.left) * buttonScale) + gap;
  });
  return { arranged: true, width: width, height: height, cssWidth: cssOf(width), cssHeight: cssOf(height),
           scale: scale, direct: false, pieces: pieces, lines: lineRows, cell: cell / ratio };
}

// The pieces of a line for the frame. A line that takes more than one row is cut at its
// text's breaks, where the frame has a run that starts at the line's position (its text and
// where its band ends); without one, the line shows what fits its first row.
function linePieces(line, runs, clientWidth) {
  var part = line.part, scale = line.scale;
  var bottom = part.top + LINE_PIXELS;
  var slotPixels = Math.floor(line.slot / scale);
  var run = null;
  runs.forEach(function (candidate) {
    if (candidate.x === part.left && candidate.y === part.top) run = candidate;
  });
  var piece = function (left, right, row) {
    return { left: left, top: part.top, right: right, bottom: bottom, x: line.x, y: line.y + row * line.rowHeight,
             scale: scale };
  };
  if (line.rows === 1 || !run)
    return [piece(part.left, Math.min(clientWidth, part.left + slotPixels), 0)];
  var end = Math.min(clientWidth, run.right);
  if (end <= part.left + slotPixels)
    return [piece(part.left, end, 0)];
  var text = run.text, breaks = lineBreaks(text);
  var startOf = function (at) { return run.x + Math.round(breaks.widths[at]); };
  var pieces = [];
  var start = part.left, from = 0;
  for (var row = 0; row < line.rows && start < end; ++row) {
    var limit = start + slotPixels;
    if (end <= limit || row === line.rows - 1) {
      pieces.push(piece(start, Math.min(end, limit), row));
      break;
    }
    // The longest start of the rest that fits the row: up to a break, else up to any
    // character, else up to the row's end.
    var best = -1, fallback = -1;
    for (var at = from + 1; at < text.length && startOf(at) <= limit; ++at) {
      if (breaks.allowed[at]) best = at;
      if (!breaks.inPair[at]) fallback = at;
    }
    var next = best > from ? best : fallback;
    var cut = next > from ? startOf(next) : limit;
    if (next <= from) {
      next = from;
      while (next < text.length && startOf(next) < limit) next += 1;
    }
    pieces.push(piece(start, cut, row));
    // The next row starts after the blanks at the break.
    from = next;
    while (from < text.length && text[from] === " ") from += 1;
    start = from < text.length ? Math.max(cut, startOf(from)) : end;
  }
  return pieces;
}

// Where a line of text may break: before a character that is not a closing mark, nor in a
// word of Latin letters or digits, nor the second half of a pair; and the advance of every
// start of the line in the page's font.
var breakCache = new Map();
// The closing marks: the full-width comma, full stop, enumeration comma, colon, semicolon,
// exclamation and question marks, parenthesis and brackets, and their Latin kin (by code,
// since the page is ASCII).
var CLOSING = String.fromCharCode(0xFF0C, 0x3002, 0x3001, 0xFF1A, 0xFF1B, 0xFF01, 0xFF1F, 0xFF09, 0x300D, 0x300F,
                                  0x3011, 0x300B) + ",.:;!?)]}%";
function lineBreaks(text) {
  var known = breakCache.get(text);
  if (known) return known;
  var word = /[A-Za-z0-9'\u2019\-]/;
  var widths = [], allowed = [], inPair = [];
  for (var at = 0; at <= text.length; ++at) {
    widths.push(at === 0 ? 0 : measureLine(text.slice(0, at)));
    var before = text[at - 1], after = text[at];
    var pair = at > 0 && at < text.length && text.charCodeAt(at) >= 0xDC00 && text.charCodeAt(at) <= 0xDFFF;
    inPair.push(pair);
    allowed.push(at > 0 && at < text.length && !pair && after !== " " && CLOSING.indexOf(after) < 0 &&
                 !(word.test(before) && word.test(after)));
  }
  known = { widths: widths, allowed: allowed, inPair: inPair };
  if (breakCache.size > 16) breakCache.clear();
  breakCache.set(text, known);
  return known;
}

// --- Placing the windows ------------------------------------------------------------------

function mainWindow() {
  var found = null;
  windows.forEach(function (record) {
    if (!record.dialog && record.open && !found) found = record;
  });
  return found;
}

// Lays the windows out for the screen as it is now; when a canvas changes what it shows, the
// program shows every frame again (a Rescale).
function arrange() {
  var ratio = window.devicePixelRatio || 1;
  display.ratio = ratio;
  display.grid = gridOf(ratio);
  display.step = Math.round(display.grid * ratio);
  var changed = false;
  var arranged = false;
  windows.forEach(function (record) {
    if (!record.canvas || record.clientWidth <= 0 || record.clientHeight <= 0) return;
    var view = record.dialog ? placeDialogCanvas(record) : placeMainWindow(record);
    arranged = arranged || view.arranged;
    var old = record.view;
    // A canvas's first view needs no Rescale: its window paints itself when it shows.
    if (old && (old.width !== view.width || old.height !== view.height || old.arranged !== view.arranged ||
        JSON.stringify(old.pieces) !== JSON.stringify(view.pieces) || JSON.stringify(old.lines) !== JSON.stringify(view.lines)))
      changed = true;
    if (changed) record.shownPieces = null;
    record.view = view;
    if (record.canvas.width !== view.width || record.canvas.height !== view.height) {
      record.canvas.width = view.width;
      record.canvas.height = view.height;
    }
    record.canvas.style.width = view.cssWidth + "px";
    record.canvas.style.height = view.cssHeight + "px";
    record.canvas.dataset.layout = view.arranged ? "arranged" : "window";
  });
  var fingers = arranged || window.matchMedia("(pointer: coarse)").matches;
  if (fingers !== display.fingers) {
    display.fingers = fingers;
    document.documentElement.classList.toggle("kolvane-fingers", fingers);
  }
  openOrder.forEach(function (open) {
    if (open.dialog || open.box) placeDialog(open);
  });
  if (changed) post({ kind: MESSAGE.Rescale });
}

// A change of ratio that no event told of (a zoom, a move to another screen), seen when a
// frame comes or a pointer goes down.
function arrangeIfRatioChanged() {
  if ((window.devicePixelRatio || 1) !== display.ratio) {
    measureRoom();
    arrange();
  }
}

function placeMainWindow(record) {
  var frame = record.frame;
  var width = record.clientWidth, height = record.clientHeight;
  var fit = Math.min(1, (room.width - 2 * FRAME_BORDER - 2 * DESKTOP_MARGIN) / width,
                     (room.height - 2 * FRAME_BORDER - CAPTION_HEIGHT - 2 * DESKTOP_MARGIN) / height);
  var view = windowView(record, Math.max(fit, 0.01));
  var parts = arrangements.get(record.templateId);
  if (parts && windowCell(record, view) < FINGER_CELL) {
    // The canvas below a caption as tall as a finger, as large as the screen on the grid.
    var caption = upToGrid(FINGER);
    var across = downToGrid(room.width), down = downToGrid(room.height - caption);
    var arranged = across > 0 && down > 0
      ? arrangedView(record, parts, across / display.grid * display.step, down / display.grid * display.step,
                     room.width * display.ratio / 2)
      : null;
    if (arranged && arranged.cell > windowCell(record, view)) {
      frame.classList.add("kolvane-arranged");
      frame.style.left = "0px";
      frame.style.top = "0px";
      frame.style.width = room.width + "px";
      frame.style.height = room.height + "px";
      record.caption.bar.style.height = caption + "px";
      return arranged;
    }
  }
  frame.classList.remove("kolvane-arranged");
  frame.style.backgroundColor = "";
  record.background = null;
  frame.style.width = "";
  frame.style.height = "";
  record.caption.bar.style.height = "";
  // The canvas's corner on the grid: the window centred, 8 pixels below the top.
  var outerWidth = view.cssWidth + 2 * FRAME_BORDER;
  var canvasLeft = Math.max(upToGrid(FRAME_BORDER),
                            Math.round(((room.width - outerWidth) / 2 + FRAME_BORDER) / display.grid) * display.grid);
  var canvasTop = upToGrid(DESKTOP_MARGIN + FRAME_BORDER + CAPTION_HEIGHT);
  frame.style.left = canvasLeft - FRAME_BORDER + "px";
  frame.style.top = canvasTop - FRAME_BORDER - CAPTION_HEIGHT + "px";
  return view;
}

// A dialog's canvas shows its picture whole, at the screen's ratio.
function placeDialogCanvas(record) {
  return windowView(record, 1);
}

// A dialog or a box opens centred over the game window, inside the screen, and smaller than
// it; on a touch screen, and where its template does not fit, a dialog's controls flow one
// under another at sizes for fingers.
function placeDialog(record) {
  var frame = record.frame;
  var margin = 8;
  var maxWidth = Math.max(0, room.width - 2 * margin - 2 * FRAME_BORDER);
  var maxHeight = Math.max(0, room.height - 2 * margin - 2 * FRAME_BORDER);
  // A box's text wraps at 500 pixels, as on Windows, or at the screen's width.
  frame.style.maxWidth = (record.box ? Math.min(500, maxWidth) : maxWidth) + "px";
  frame.style.maxHeight = maxHeight + "px";
  if (record.dialog && !record.canvas) {
    var templateFits = record.clientWidth <= maxWidth && record.clientHeight + CAPTION_HEIGHT <= maxHeight;
    var flow = display.fingers || !templateFits;
    frame.classList.toggle("kolvane-flow", flow);
    frame.style.width = flow ? Math.min(record.clientWidth, maxWidth) + "px" : "";
  }
  frame.style.left = "0px";
  frame.style.top = "0px";
  var bounds = frame.getBoundingClientRect();
  var centreX = room.width / 2, centreY = room.height / 2;
  var main = mainWindow();
  if (main && main !== record) {
    var over = main.frame.getBoundingClientRect();
    centreX = over.left + over.width / 2;
    centreY = over.top + over.height / 2;
  }
  var clamp = function (value, size, whole) {
    return Math.max(margin, Math.min(value, whole - size - margin));
  };
  frame.style.left = Math.round(clamp(centreX - bounds.width / 2, bounds.width, room.width)) + "px";
  frame.style.top = Math.round(clamp(centreY - bounds.height / 2, bounds.height, room.height)) + "px";
}

// The client pixel, counted from a part's corner, that a device pixel of the canvas shows:
// the one nearest to its middle, from the part's corner at origin (a fraction of a unit's
// worth of device pixels, so that this is counted in whole numbers and every unit of the
// part shows alike).
function nearestPixel(device, origin, piece) {
  var unit = piece.unit, cell = piece.cell;
  return Math.floor(((2 * device + 1) * unit - 2 * Math.round(origin * unit)) / (2 * cell));
}

// The client pixel under a point of a window's canvas (CSS pixels from the canvas's corner):
// the piece's pixel whose square holds it. Between the arranged pieces lies the window's
// background, the client pixel (0, 0).
function clientPointAt(record, cssX, cssY, cssWidth) {
  var view = record.view;
  if (!view || cssWidth <= 0) return { x: Math.floor(cssX), y: Math.floor(cssY) };
  var deviceX = cssX * record.canvas.width / cssWidth, deviceY = cssY * record.canvas.width / cssWidth;
  var pieces = record.shownPieces || view.pieces;
  for (var index = 0; index < pieces.length; ++index) {
    var piece = pieces[index];
    var column = Math.floor((deviceX - piece.x) / piece.scale), row = Math.floor((deviceY - piece.y) / piece.scale);
    if (piece.unit) {
      // The client pixel that the device pixel under the point shows.
      column = nearestPixel(Math.floor(deviceX), piece.x, piece);
      row = nearestPixel(Math.floor(deviceY), piece.y, piece);
    }
    var inside = column >= 0 && row >= 0 && column < piece.right - piece.left && row < piece.bottom - piece.top;
    if (inside || !view.arranged) {
      return { x: piece.left + Math.max(0, Math.min(column, piece.right - piece.left - 1)),
               y: piece.top + Math.max(0, Math.min(row, piece.bottom - piece.top - 1)) };
    }
  }
  return { x: 0, y: 0 };
}
