// Drives the page build/web/kolvane.html in Debian's headless Chromium through puppeteer-core,
// as a player would: clicks and keys at client pixels of the game window, the canvas and the
// open dialogs read back as they show. A Session starts its own Chromium with a new, empty
// profile and removes it again on the way out, failed or not.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

// The layout of the game window in client pixels.
const BOARD_LEFT = 40, BOARD_TOP = 60, CELL = 40;
const CLIENT_WIDTH = 624, CLIENT_HEIGHT = 491;
const BACKGROUND = [0, 51, 204];
const FRAME = [80, 134, 220];
const FIELD = [204, 204, 254];
const GRID = [10, 104, 139];
const EXIT_AREA = [480, 180, 540, 240];
const REPLAY_AREA = [480, 120, 540, 180];
const ABOUT_AREA = [480, 420, 585, 452];
const OFF_BOARD = [600, 20]; // client pixels on no cell and no button
// Where the page keeps the registry's key-file text: IndexedDB's database kolvane, its
// object store registry, the key registry.ini; where earlier builds kept it: local storage
// under kolvane/registry.ini, which the page takes over while the database holds no text.
const REGISTRY = { database: "kolvane", version: 1, store: "registry", key: "registry.ini" };
const STORAGE_KEY = "kolvane/registry.ini";
// The record's group in the key-file text.
const RECORD_GROUP = "[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser]";

class TestFailure extends Error {}

function check(condition, message) {
  if (!condition) throw new TestFailure(message);
}

const sleep = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// Calls predicate until it answers something true, and returns that; fails after timeout.
async function poll(predicate, timeout, what, interval = 30) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > deadline) throw new TestFailure(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(interval);
  }
}

function cellCentre(x, y) {
  return [BOARD_LEFT + CELL * x + CELL / 2, BOARD_TOP + CELL * y + CELL / 2];
}

function areaCentre(area) {
  return [Math.floor((area[0] + area[2]) / 2), Math.floor((area[1] + area[3]) / 2)];
}

function sameColour(first, second) {
  return first[0] === second[0] && first[1] === second[1] && first[2] === second[2];
}

// --- Pictures ---------------------------------------------------------------------------

// An uncompressed .bmp of the game's resources (24 or 32 bits a pixel).
class Bitmap {
  constructor(file) {
    const data = fs.readFileSync(file);
    this.offset = data.readUInt32LE(10);
    this.width = data.readInt32LE(18);
    const height = data.readInt32LE(22);
    this.height = Math.abs(height);
    this.bottomUp = height > 0;
    this.bytesPerPixel = data.readUInt16LE(28) / 8;
    this.stride = Math.floor((this.width * this.bytesPerPixel * 8 + 31) / 32) * 4;
    this.data = data;
  }

  rgb(x, y) {
    const row = this.bottomUp ? this.height - 1 - y : y;
    const at = this.offset + row * this.stride + x * this.bytesPerPixel;
    return [this.data[at + 2], this.data[at + 1], this.data[at]];
  }
}

// What a cell shows at its centre for each colour, as balls and as picture tiles.
class Art {
  constructor(resources) {
    const balls = new Bitmap(path.join(resources, "balls.bmp"));
    const photos = new Bitmap(path.join(resources, "photos.bmp"));
    this.ballCentres = new Map();
    this.photoCentres = new Map();
    for (let colour = 0; colour < 7; ++colour) {
      this.ballCentres.set(balls.rgb(colour * CELL + CELL / 2, CELL / 2).join(","), colour + 1);
      this.photoCentres.set(photos.rgb(colour * CELL + CELL / 2, CELL / 2).join(","), colour + 1);
    }
    check(this.ballCentres.size === 7 && this.photoCentres.size === 7, "the seven colours must differ at their centres");
    this.replay = new Bitmap(path.join(resources, "replay.bmp"));
    this.exit = new Bitmap(path.join(resources, "exit.bmp"));
    this.about = new Bitmap(path.join(resources, "about.bmp"));
  }

  // The board as 100 codes, row by row: 0 empty, 1..7 a colour, -1 unknown.
  readBoard(centres, photos = false) {
    const known = photos ? this.photoCentres : this.ballCentres;
    return centres.map((pixel) => (sameColour(pixel, FIELD) ? 0 : known.get(pixel.join(",")) ?? -1));
  }
}

// The client area's pixels at window resolution, as the canvas shows them.
class Frame {
  constructor(width, height, data) {
    this.width = width;
    this.height = height;
    this.data = data;
  }

  rgb(x, y) {
    const at = (y * this.width + x) * 4;
    return [this.data[at], this.data[at + 1], this.data[at + 2]];
  }
}

// Whether the red corner marks of the selection (or hover) frame tint cell (x, y): the inner
// pixels of the L shapes lie outside a ball's disc and clear of the grid.
function hasMarks(frame, x, y) {
  const left = BOARD_LEFT + CELL * x, top = BOARD_TOP + CELL * y;
  let red = 0, count = 0;
  for (let d = 2; d < 9; ++d) {
    for (const [dx, dy] of d === 2 ? [[d, 2]] : [[d, 2], [2, d]]) {
      const [r, g, b] = frame.rgb(left + dx, top + dy);
      count += 1;
      if (r > 150 && g < 60 && b < 60) red += 1;
    }
  }
  return red >= count - 3;
}

// The pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced), as a Frame.
function decodePng(buffer) {
  const zlib = require("zlib");
  check(buffer.readUInt32BE(0) === 0x89504e47, "not a PNG");
  let offset = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("ascii", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      check(body[8] === 8 && (body[9] === 2 || body[9] === 6) && body[12] === 0, "a PNG this reader does not know");
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? line[x - channels] : 0;
      const up = previous[x];
      const upLeft = x >= channels ? previous[x - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[x] = (line[x] + add) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let channel = 0; channel < 3; ++channel) out[(y * width + x) * 4 + channel] = line[x * channels + channel];
      out[(y * width + x) * 4 + 3] = 255;
    }
    previous = line;
  }
  return new Frame(width, height, out);
}

// --- The board as a puzzle --------------------------------------------------------------

function neighbours(index) {
  const x = index % 10, y = Math.floor(index / 10);
  const out = [];
  for (const [nx, ny] of [[x + 1, y], [x - 1, y], [x, y + 1], [x, y - 1]]) {
    if (nx >= 0 && nx < 10 && ny >= 0 && ny < 10) out.push(ny * 10 + nx);
  }
  return out;
}

// Steps from start to every empty cell it can reach through empty cells.
function distancesFrom(board, start) {
  const steps = new Map([[start, 0]]);
  const queue = [start];
  while (queue.length > 0) {
    const here = queue.shift();
    for (const there of neighbours(here)) {
      if (!steps.has(there) && board[there] === 0) {
        steps.set(there, steps.get(here) + 1);
        queue.push(there);
      }
    }
  }
  steps.delete(start);
  return steps;
}

// The longest straight run of colour through index if a ball of that colour lay there.
function runThrough(board, index, colour) {
  const x = index % 10, y = Math.floor(index / 10);
  let longest = 1;
  for (const [dx, dy] of [[1, 0], [0, 1], [1, 1], [1, -1]]) {
    let count = 1;
    for (const sign of [1, -1]) {
      let nx = x + sign * dx, ny = y + sign * dy;
      while (nx >= 0 && nx < 10 && ny >= 0 && ny < 10 && board[ny * 10 + nx] === colour) {
        count += 1;
        nx += sign * dx;
        ny += sign * dy;
      }
    }
    longest = Math.max(longest, count);
  }
  return longest;
}

function countBalls(board) {
  return board.filter((code) => code > 0).length;
}

// A ball and an empty cell it can reach, as far apart as possible.
function farMove(board, minimum = 6) {
  let best = null;
  board.forEach((code, start) => {
    if (code <= 0) return;
    for (const [target, steps] of distancesFrom(board, start)) {
      if (best === null || steps > best[2]) best = [start, target, steps];
    }
  });
  check(best !== null && best[2] >= minimum, `no move of ${minimum} steps or more on this board`);
  return best;
}

// The record line for a holder and a score: a name too long for the line's 64-unit
// buffer is shortened, never splitting a pair, so that the score and the closing words fit
// (31 fixed units, the score's digits, the terminating zero).
// The record line the game draws for a record: the name cut to the line's buffer of 63
// UTF-16 units, and when the line is still wider than the window beside it (594 pixels),
// the longest start of the name, followed by "…", with which it fits. Names are never cut
// inside a surrogate pair.
async function recordLineText(game, name, score) {
  const line = (shown) => `笑林匹克记录保存者：${shown},分数：${score}。党看好你能打破这个记录，加油哦！`;
  const cut = (text, units) => {
    let shown = text.slice(0, Math.max(units, 0));
    const last = shown.charCodeAt(shown.length - 1);
    if (shown.length > 0 && last >= 0xD800 && last <= 0xDBFF) shown = shown.slice(0, -1);
    return shown;
  };
  const shown = cut(name, 63 - line("").length);
  const width = (text) => game.page.evaluate((text) => {
    const context = document.createElement("canvas").getContext("2d");
    context.font = '14px "KolvaneText", sans-serif';
    return Math.round(context.measureText(text).width);
  }, text);
  if (await width(line(shown)) <= 594) return line(shown);
  for (let units = shown.length - 1; units > 0; --units) {
    const start = cut(shown, units);
    if (start.length === units && await width(line(start + "…")) <= 594) return line(start + "…");
  }
  return line("…");
}

// Whether the record line of a frame shows text (or, with prefix, begins with it): the line
// drawn in the page's font, black on the pale band at (30, 20), compared pixel for pixel.
async function recordLineMatches(game, frame, text, prefix = false) {
  const expected = await game.page.evaluate((text) => {
    const canvas = document.createElement("canvas");
    canvas.width = 600;
    canvas.height = 16;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    context.font = '14px "KolvaneText", sans-serif';
    const width = Math.round(context.measureText(text).width);
    context.fillStyle = "#0033cc";
    context.fillRect(0, 0, 600, 16);
    context.fillStyle = "rgb(204, 204, 254)";
    context.fillRect(0, 0, width, 16);
    context.fillStyle = "#000000";
    context.fillText(text, 0, 13);
    return { width, data: Array.from(context.getImageData(0, 0, width + 8, 16).data) };
  }, text);
  // A prefix is compared up to its end: what follows it in the line is not drawn here.
  const columns = prefix ? expected.width - 1 : expected.width + 8;
  for (let y = 0; y < 16; ++y) {
    for (let x = 0; x < columns && 30 + x < 624; ++x) {
      const at = (y * (expected.width + 8) + x) * 4;
      const shown = frame.rgb(30 + x, 20 + y);
      if (Math.abs(shown[0] - expected.data[at]) > 8 || Math.abs(shown[1] - expected.data[at + 1]) > 8 ||
          Math.abs(shown[2] - expected.data[at + 2]) > 8)
        return false;
    }
  }
  return true;
}

// --- Where the canvas shows the client area ---------------------------------------------

// The parts of a canvas layout ([left, top, right, bottom, x, y, scale]: client pixels, the
// canvas pixel of the part's corner, canvas pixels per client pixel); a page that names none
// shows the whole client area at the canvas's scale.
function layoutParts(layout) {
  if (layout.parts && layout.parts.length > 0) return layout.parts;
  return [[0, 0, CLIENT_WIDTH, CLIENT_HEIGHT, 0, 0, layout.width / CLIENT_WIDTH]];
}

function partAt(layout, x, y) {
  return layoutParts(layout).find(([left, top, right, bottom]) => x >= left && x < right && y >= top && y < bottom);
}

// The canvas point (in canvas pixels, fractional) of a client point (fractional too). A
// point of no part is the background between the parts, which the page takes for the
// client point (0, 0): the canvas's corner.
function canvasPoint(layout, x, y) {
  const part = partAt(layout, Math.floor(x), Math.floor(y));
  if (!part) return [0.5, 0.5];
  const [left, top, , , px, py, scale] = part;
  return [px + (x - left) * scale, py + (y - top) * scale];
}

// The canvas pixel that shows client pixel (x, y): at a whole scale the top-left one of its
// square, else the one in its middle (the smoothing between pixels stays at their edges).
// A point of no part is the background between the parts, which the canvas shows at (0, 0).
function canvasPixel(layout, x, y) {
  const part = partAt(layout, x, y);
  if (!part) return [0, 0];
  const [left, top, , , px, py, scale] = part;
  const offset = Math.abs(scale - Math.round(scale)) < 1e-9 ? 0 : 0.5;
  return [Math.floor(px + (x - left + offset) * scale), Math.floor(py + (y - top + offset) * scale)];
}

// For each part, the canvas column of each of its client columns and the canvas row of each
// of its rows.
function clientMaps(layout) {
  return layoutParts(layout).map(([left, top, right, bottom]) => ({
    left, top, right, bottom,
    columns: Array.from({ length: right - left }, (_, index) => canvasPixel(layout, left + index, top)[0]),
    rows: Array.from({ length: bottom - top }, (_, index) => canvasPixel(layout, left, top + index)[1]),
  }));
}

// --- The browser ------------------------------------------------------------------------

// Counts, from before the page's own script runs, the timers, animation frames and
// listeners the page has made and still holds, so that a test can tell that nothing runs
// while the game is idle and nothing is left once it has ended.
function installProbe() {
  const live = { intervals: new Set(), timeouts: new Set(), listeners: new Set() };
  const calls = { timers: 0, frames: 0 };
  const wrap = (object, name, replacement) => {
    const original = object[name];
    object[name] = replacement(original);
  };
  wrap(window, "setInterval", (original) => function (...args) {
    calls.timers += 1;
    const id = original.apply(this, args);
    live.intervals.add(id);
    return id;
  });
  wrap(window, "clearInterval", (original) => function (id) {
    live.intervals.delete(id);
    return original.call(this, id);
  });
  wrap(window, "setTimeout", (original) => function (handler, delay, ...rest) {
    calls.timers += 1;
    let id = 0;
    id = original.call(this, (...args) => {
      live.timeouts.delete(id);
      if (typeof handler === "function") handler(...args);
    }, delay, ...rest);
    live.timeouts.add(id);
    return id;
  });
  wrap(window, "clearTimeout", (original) => function (id) {
    live.timeouts.delete(id);
    return original.call(this, id);
  });
  wrap(window, "requestAnimationFrame", (original) => function (callback) {
    calls.frames += 1;
    return original.call(this, callback);
  });
  const keyOf = (target, type, handler, options) => {
    const capture = typeof options === "boolean" ? options : !!(options && options.capture);
    if (!target.__kolvaneProbeId) target.__kolvaneProbeId = Math.random().toString(36).slice(2);
    if (!handler.__kolvaneProbeId) handler.__kolvaneProbeId = Math.random().toString(36).slice(2);
    return [target.__kolvaneProbeId, type, handler.__kolvaneProbeId, capture].join("|");
  };
  wrap(EventTarget.prototype, "addEventListener", (original) => function (type, handler, options) {
    if (handler) live.listeners.add(keyOf(this, type, handler, options));
    return original.call(this, type, handler, options);
  });
  wrap(EventTarget.prototype, "removeEventListener", (original) => function (type, handler, options) {
    if (handler) live.listeners.delete(keyOf(this, type, handler, options));
    return original.call(this, type, handler, options);
  });
  // Whether the page's font was there, loaded, when the game window's first frame was drawn.
  let fontAtFirstFrame = null;
  wrap(CanvasRenderingContext2D.prototype, "putImageData", (original) => function (...args) {
    if (fontAtFirstFrame === null && this.canvas.id === "kolvane-canvas") {
      fontAtFirstFrame = [...document.fonts].some((face) => face.family.replace(/"/g, "") === "KolvaneText" &&
                                                          face.status === "loaded");
    }
    return original.apply(this, args);
  });
  window.__kolvaneProbe = {
    snapshot: () => ({ intervals: live.intervals.size, timeouts: live.timeouts.size,
                       listeners: live.listeners.size, timerCalls: calls.timers, frameCalls: calls.frames }),
    fontAtFirstFrame: () => fontAtFirstFrame,
  };
}

// The browser's languages, as a player's browser would list them: the original's, unless a
// scenario names others.
const ORIGINAL_LANGUAGES = "zh-CN,zh";

// Puts every Content-Security-Policy violation of the page on its console as an error, so
// that a page's clean log (requireCleanLog) also says that its policy refused nothing.
const POLICY_VIOLATION = "Content-Security-Policy refused";
function reportPolicyViolations() {
  window.addEventListener("securitypolicyviolation", (event) => {
    console.error(`Content-Security-Policy refused ${event.blockedURI || "?"} (${event.effectiveDirective}) ` +
                  `at ${event.sourceFile}:${event.lineNumber}`);
  });
}

class Session {
  constructor(name, artifacts, { languages = ORIGINAL_LANGUAGES } = {}) {
    this.name = name;
    this.artifacts = path.join(artifacts, name);
    this.languages = languages;
    this.games = [];
  }

  async start() {
    fs.rmSync(this.artifacts, { recursive: true, force: true });
    fs.mkdirSync(this.artifacts, { recursive: true });
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), "kolvane-chromium-"));
    this.browser = await puppeteer.launch({
      executablePath: process.env.KOLVANE_CHROMIUM || "/usr/bin/chromium",
      headless: true,
      args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", `--user-data-dir=${this.profile}`,
             `--accept-lang=${this.languages}`],
    });
    return this;
  }

  // A new tab on the page: viewport is [width, height, device pixels per CSS pixel]; phone
  // makes it a phone's, with a touch screen; the probe counts what the page keeps running;
  // beforeLoad runs in the page before its script. A tab in a window of its own (window)
  // is never behind another, so that games in several such tabs play at once.
  async open(url, { viewport = [800, 600, 1], phone = false, probe = true, beforeLoad = null, window = false } = {}) {
    const page = await this.browser.newPage(window ? { type: "window" } : undefined);
    const game = new Game(this, page, phone);
    this.games.push(game);
    await page.setViewport({ width: viewport[0], height: viewport[1], deviceScaleFactor: viewport[2],
                             isMobile: phone, hasTouch: phone });
    // Before the probe, which would count its listener as the page's.
    await page.evaluateOnNewDocument(reportPolicyViolations);
    if (probe) await page.evaluateOnNewDocument(installProbe);
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    await page.goto(url);
    return game;
  }

  async screenshot(name) {
    for (const [index, game] of this.games.entries()) {
      if (!game.page.isClosed()) {
        // A tab behind another draws nothing until it comes to the front.
        const suffix = this.games.length > 1 ? `-${index + 1}` : "";
        await game.page.bringToFront().catch(() => {});
        await game.page.screenshot({ path: path.join(this.artifacts, `${name}${suffix}.png`) }).catch(() => {});
      }
    }
  }

  // Keeps what a person needs to see why a scenario failed: screenshots and the page logs.
  async keepEvidence() {
    await this.screenshot("failed");
    const logs = this.games.map((game, index) => `--- tab ${index + 1}\n${game.logs.join("\n")}`).join("\n");
    fs.writeFileSync(path.join(this.artifacts, "page-log.txt"), logs);
  }

  async close() {
    if (this.browser) await this.browser.close().catch(() => {});
    if (this.profile) fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// One tab with the game in it; on a phone, clicks are a finger's taps.
class Game {
  constructor(session, page, touch = false) {
    this.session = session;
    this.page = page;
    this.touch = touch;
    this.logs = [];
    page.on("console", (message) => this.logs.push(`console.${message.type()}: ${message.text()}`));
    page.on("pageerror", (error) => this.logs.push(`error: ${error.message}`));
  }

  // Whether the first frame was drawn with the page's font ready (the probe notes it).
  async fontAtFirstFrame() {
    return this.page.evaluate(() => window.__kolvaneProbe.fontAtFirstFrame());
  }

  // The violations of the page's Content-Security-Policy that the page reported.
  policyViolations() {
    return this.logs.filter((line) => line.includes(POLICY_VIOLATION));
  }

  // Errors the page reported.
  problems() {
    return this.logs.filter((line) => line.startsWith("error:") || line.startsWith("console.error"));
  }

  // Waits for the first frame of the game window: its background shows.
  async waitForGame(timeout = 15000) {
    await this.page.waitForSelector("#kolvane-canvas", { visible: true, timeout });
    await poll(async () => sameColour((await this.pixels([[5, 5]]))[0], BACKGROUND), timeout, "the first frame");
  }

  // Where the canvas shows the parts of the client area (layout.js, its data-parts), its
  // size in canvas pixels and its place on the page in CSS pixels.
  async canvasLayout() {
    return this.page.evaluate(() => {
      const canvas = document.getElementById("kolvane-canvas");
      if (!canvas) return null;
      const bounds = canvas.getBoundingClientRect();
      return { width: canvas.width, height: canvas.height, left: bounds.left, top: bounds.top, cssWidth: bounds.width,
               cssHeight: bounds.height, layout: canvas.dataset.layout || null,
               parts: canvas.dataset.parts ? JSON.parse(canvas.dataset.parts) : null };
    });
  }

  // Where client pixel (x, y) of the game window lies on the page: the middle of its square.
  async pagePoint(x, y) {
    const layout = await this.canvasLayout();
    const [cx, cy] = canvasPoint(layout, x + 0.5, y + 0.5);
    const scale = layout.cssWidth / layout.width;
    return [layout.left + cx * scale, layout.top + cy * scale];
  }

  async click(x, y) {
    const [px, py] = await this.pagePoint(x, y);
    if (this.touch) await this.page.touchscreen.tap(px, py);
    else await this.page.mouse.click(px, py);
  }

  async moveMouse(x, y) {
    const [px, py] = await this.pagePoint(x, y);
    await this.page.mouse.move(px, py);
  }

  async clickCell(index) {
    await this.click(...cellCentre(index % 10, Math.floor(index / 10)));
  }

  // A finger's tap on the touch screen.
  async tapCell(index) {
    const [px, py] = await this.pagePoint(...cellCentre(index % 10, Math.floor(index / 10)));
    await this.page.touchscreen.tap(px, py);
  }

  async key(name) {
    await this.page.keyboard.press(name);
  }

  async hotKey() {
    const keyboard = this.page.keyboard;
    await keyboard.down("Control");
    await keyboard.down("Alt");
    await keyboard.down("Shift");
    await keyboard.press("F2");
    await keyboard.up("Shift");
    await keyboard.up("Alt");
    await keyboard.up("Control");
  }

  // Client pixels of the canvas, at window resolution: the canvas pixel that shows each
  // (canvasPixel).
  async pixels(points) {
    const layout = await this.canvasLayout();
    if (!layout) return points.map(() => [-1, -1, -1]);
    const at = points.map(([x, y]) => canvasPixel(layout, x, y));
    return this.page.evaluate((at) => {
      const canvas = document.getElementById("kolvane-canvas");
      if (!canvas) return at.map(() => [-1, -1, -1]);
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      return at.map(([x, y]) => {
        const index = (y * canvas.width + x) * 4;
        return [data[index], data[index + 1], data[index + 2]];
      });
    }, at);
  }

  // The whole client area at window resolution, read from the canvas as pixels does.
  async frame() {
    const layout = await this.canvasLayout();
    const maps = clientMaps(layout);
    const encoded = await this.page.evaluate((width, height, maps) => {
      const canvas = document.getElementById("kolvane-canvas");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      const out = new Uint8Array(width * height * 4);
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          const part = maps.find((map) => x >= map.left && x < map.right && y >= map.top && y < map.bottom);
          const from = part ? (part.rows[y - part.top] * canvas.width + part.columns[x - part.left]) * 4 : 0;
          out.set(data.subarray(from, from + 4), (y * width + x) * 4);
        }
      }
      let binary = "";
      for (let index = 0; index < out.length; index += 8192)
        binary += String.fromCharCode.apply(null, out.subarray(index, index + 8192));
      return btoa(binary);
    }, CLIENT_WIDTH, CLIENT_HEIGHT, maps);
    return new Frame(CLIENT_WIDTH, CLIENT_HEIGHT, Buffer.from(encoded, "base64"));
  }

  // The game window's client area as the screen shows it, from a screenshot of the page (where
  // the canvas shows it whole, one device pixel to a client pixel).
  async screenFrame() {
    const layout = await this.canvasLayout();
    const png = await this.page.screenshot({
      clip: { x: layout.left, y: layout.top, width: CLIENT_WIDTH, height: CLIENT_HEIGHT }, type: "png" });
    return decodePng(Buffer.from(png));
  }

  async board(art, photos = false) {
    const centres = [];
    for (let index = 0; index < 100; ++index) centres.push(cellCentre(index % 10, Math.floor(index / 10)));
    return art.readBoard(await this.pixels(centres), photos);
  }

  // The board once every cell reads as empty or a colour.
  async stableBoard(art, photos = false, timeout = 3000) {
    return poll(async () => {
      const board = await this.board(art, photos);
      return board.includes(-1) ? null : board;
    }, timeout, "a board that reads cleanly");
  }

  // The cell centres of every frame the page shows for the given time, read in the page on
  // each of its animation frames.
  async recordBoards(milliseconds) {
    const layout = await this.canvasLayout();
    const at = Array.from({ length: 100 }, (_, index) => canvasPixel(layout, ...cellCentre(index % 10, Math.floor(index / 10))));
    const samples = await this.page.evaluate((milliseconds, at) => new Promise((resolve) => {
      const canvas = document.getElementById("kolvane-canvas");
      const context = canvas.getContext("2d");
      const out = [];
      const started = performance.now();
      const sample = () => {
        const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
        out.push(at.map(([x, y]) => {
          const index = (y * canvas.width + x) * 4;
          return [data[index], data[index + 1], data[index + 2]];
        }));
        if (performance.now() - started < milliseconds) requestAnimationFrame(sample);
        else resolve(out);
      };
      requestAnimationFrame(sample);
    }), milliseconds, at);
    return samples;
  }

  // The open windows and boxes, innermost last, as the page shows them.
  async openDialogs() {
    return this.page.evaluate(() => Array.from(document.querySelectorAll("dialog[open]")).map((dialog) => ({
      id: dialog.id,
      box: dialog.classList.contains("kolvane-box"),
      title: dialog.querySelector(".kolvane-title").textContent,
      text: dialog.classList.contains("kolvane-box") ? dialog.querySelector(".kolvane-box-text").textContent
                                                        : dialog.querySelector(".kolvane-client").innerText,
      buttons: Array.from(dialog.querySelectorAll("button.kolvane-button")).map((button) => button.textContent),
      focused: document.activeElement && dialog.contains(document.activeElement)
        ? (document.activeElement.textContent || document.activeElement.tagName.toLowerCase()) : null,
      inert: dialog.inert,
    })));
  }

  async waitForDialog(predicate, what, timeout = 3000) {
    return poll(async () => {
      const open = await this.openDialogs();
      return open.length > 0 && predicate(open[open.length - 1]) ? open[open.length - 1] : null;
    }, timeout, what);
  }

  async waitForNoDialog(timeout = 3000) {
    await poll(async () => (await this.openDialogs()).length === 0, timeout, "every dialog to close");
  }

  // Clicks at a point of a dialog's client area, in its own pixels.
  async clickInDialog(id, x, y) {
    const box = await this.page.$eval(`#${id} .kolvane-client`, (client) => {
      const bounds = client.getBoundingClientRect();
      return { left: bounds.left, top: bounds.top, scale: bounds.width / client.offsetWidth };
    });
    await this.page.mouse.click(box.left + (x + 0.5) * box.scale, box.top + (y + 0.5) * box.scale);
  }

  async clickSelector(selector) {
    if (this.touch) await this.page.tap(selector);
    else await this.page.click(selector);
  }

  // The canvas's own pixels, at its resolution.
  async canvasPicture() {
    const url = await this.page.$eval("#kolvane-canvas", (canvas) => canvas.toDataURL("image/png"));
    return decodePng(Buffer.from(url.slice(url.indexOf(",") + 1), "base64"));
  }

  // The whole page as the screen shows it, in device pixels.
  async screen() {
    return decodePng(Buffer.from(await this.page.screenshot({ type: "png" })));
  }

  // Clicks the middle of the element with the mouse where the page has laid it out, without
  // waiting for a frame as clickSelector does, which a tab behind another never draws.
  async clickMiddle(selector) {
    const point = await this.page.$eval(selector, (element) => {
      const bounds = element.getBoundingClientRect();
      return [bounds.left + bounds.width / 2, bounds.top + bounds.height / 2];
    });
    await this.page.mouse.click(...point);
  }

  async ended() {
    return this.page.evaluate(() => {
      const notice = document.getElementById("kolvane-ended");
      return !!notice && !notice.hidden && !document.querySelector(".kolvane-window");
    });
  }

  async probe() {
    return this.page.evaluate(() => window.__kolvaneProbe.snapshot());
  }

  // The registry's text as the page reads it (null when there is none): the database's, or
  // while it holds none, the one that earlier builds kept in local storage.
  async storedRecord() {
    const entries = await this.page.evaluate(readRegistry, REGISTRY);
    if (entries[REGISTRY.key] !== undefined) return entries[REGISTRY.key];
    return this.page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY);
  }

  // Every entry of the page's registry store, key → value.
  async registryEntries() {
    return this.page.evaluate(readRegistry, REGISTRY);
  }

  // Stores the registry's text as another tab's game stores it, and tells the page's tabs.
  async storeRecord(text) {
    await this.page.evaluate(writeRegistry, REGISTRY, text);
  }
}

// In the page: every entry of the page's registry store, opened as the page opens it.
function readRegistry(registry) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(registry.database, registry.version);
    open.onupgradeneeded = () => open.result.createObjectStore(registry.store);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const database = open.result;
      const transaction = database.transaction(registry.store);
      const entries = {};
      const cursor = transaction.objectStore(registry.store).openCursor();
      cursor.onsuccess = () => {
        if (!cursor.result) return;
        entries[cursor.result.key] = cursor.result.value;
        cursor.result.continue();
      };
      transaction.oncomplete = () => {
        database.close();
        resolve(entries);
      };
      transaction.onabort = () => reject(transaction.error);
    };
  });
}

// In the page: the registry's text stored as the page stores it, and the page's other tabs
// told on its channel.
function writeRegistry(registry, text) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(registry.database, registry.version);
    open.onupgradeneeded = () => open.result.createObjectStore(registry.store);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const database = open.result;
      const transaction = database.transaction(registry.store, "readwrite");
      transaction.objectStore(registry.store).put(text, registry.key);
      transaction.oncomplete = () => {
        database.close();
        const channel = new BroadcastChannel("kolvane/registry");
        channel.postMessage(registry.key);
        channel.close();
        resolve();
      };
      transaction.onabort = () => reject(transaction.error);
    };
  });
}

// A script for before the page's own (Session.open's beforeLoad) that makes the page's
// registry store hold exactly entries ([key, value] pairs) when the page opens it: the
// database is made anew, its entries put in while it is made, which every later opening
// waits for (and with the browser's own put, which a later script may take away).
function seedRegistry(entries) {
  return new Function(`const registry = ${JSON.stringify(REGISTRY)};
    const put = IDBObjectStore.prototype.put;
    indexedDB.deleteDatabase(registry.database);
    const open = indexedDB.open(registry.database, registry.version);
    open.onupgradeneeded = () => {
      const store = open.result.createObjectStore(registry.store);
      for (const [key, value] of ${JSON.stringify(entries)}) put.call(store, value, key);
    };
    open.onsuccess = () => open.result.close();`);
}

// The options of a scenario program ("--name value") and its scenario, the one bare word;
// fails when one of needed is missing or the scenario is not one of scenarios.
function parseScenarioArguments(program, argv, needed, scenarios) {
  const args = {};
  for (let index = 0; index < argv.length; ++index) {
    const option = argv[index];
    if (option.startsWith("--")) args[option.slice(2)] = argv[++index];
    else args.scenario = option;
  }
  for (const name of needed.concat(["scenario"])) {
    if (!args[name]) throw new Error(`${program} needs --${name} (scenarios: ${Object.keys(scenarios).join(", ")})`);
  }
  if (!scenarios[args.scenario]) throw new Error(`unknown scenario ${args.scenario}`);
  return args;
}

// The game's texts in a language, by their names in res/texts.h: the originals, or their
// translations in the language's compiled catalog (LOCALE/LANG/LC_MESSAGES/kolvane.mo).
function gameTexts(resources, locale, language) {
  const source = fs.readFileSync(path.join(resources, "texts.h"), "utf8").replace(/\\\n/g, " ");
  const originals = {};
  for (const match of source.matchAll(/^#define (TEXT_\w+)\s+((?:"(?:[^"\\]|\\.)*"\s*)+)$/gm)) {
    originals[match[1]] = [...match[2].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((piece) => piece[1]).join("")
      .replace(/\\(.)/g, "$1");
  }
  const translations = new Map();
  if (language) {
    // A compiled catalog: the number of texts at 8 and the two tables' places at 12 and 16,
    // each entry a length and a place (little-endian, as msgfmt writes here).
    const bytes = fs.readFileSync(path.join(locale, language, "LC_MESSAGES", "kolvane.mo"));
    check(bytes.readUInt32LE(0) === 0x950412de, `${language}'s catalog is not a compiled catalog`);
    const count = bytes.readUInt32LE(8);
    const text = (table, index) => {
      const entry = bytes.readUInt32LE(table) + 8 * index;
      return bytes.toString("utf8", bytes.readUInt32LE(entry + 4), bytes.readUInt32LE(entry + 4) + bytes.readUInt32LE(entry));
    };
    for (let index = 0; index < count; ++index) translations.set(text(12, index), text(16, index));
  }
  const texts = {};
  for (const [name, original] of Object.entries(originals)) texts[name] = translations.get(original) || original;
  return texts;
}

// The page reported no error.
async function requireCleanLog(game) {
  const problems = game.problems();
  check(problems.length === 0, "the page reported problems:\n" + problems.join("\n"));
}

// Plays moves that make no line until the game ends; answers the number of turns. After
// each move the mouse, where the page has one, leaves the board, so that no hover frame
// hides a cell.
async function playToTheEnd(game, art, turnsAllowed = 120) {
  for (let turn = 0; turn < turnsAllowed; ++turn) {
    if ((await game.openDialogs()).length > 0) return turn;
    const board = await game.stableBoard(art);
    // Short moves that make no line keep the score at 0; longer ones serve when every
    // short one would make a line.
    let safe = [];
    for (const reach of [(start) => neighbours(start).filter((cell) => board[cell] === 0),
                         (start) => [...distancesFrom(board, start).keys()]]) {
      board.forEach((code, start) => {
        if (code <= 0) return;
        const without = board.map((value, index) => (index === start ? 0 : value));
        for (const cell of reach(start)) {
          if (runThrough(without, cell, code) < 5) safe.push([start, cell]);
        }
      });
      if (safe.length > 0) break;
    }
    check(safe.length > 0, `every move would make a line on this board: ${board}`);
    const [start, target] = safe[(turn * 7) % safe.length];
    await game.clickCell(start);
    await game.clickCell(target);
    if (!game.touch) await game.moveMouse(...OFF_BOARD);
    await poll(async () => {
      if ((await game.openDialogs()).length > 0) return true;
      const shown = await game.board(art);
      // New balls, or a line that vanished, change the count; the walk itself does not.
      return !shown.includes(-1) && countBalls(shown) !== countBalls(board);
    }, 5000, `turn ${turn + 1} to end`, 20);
  }
  throw new TestFailure(`the game did not end within ${turnsAllowed} turns`);
}

// Plays until a line vanishes: each turn moves the ball that makes the longest run of its
// colour where it stops. Answers the number of turns.
async function scoreALine(game, art, turnsAllowed = 60) {
  for (let turn = 0; turn < turnsAllowed; ++turn) {
    const board = await game.stableBoard(art);
    let best = null;
    board.forEach((code, start) => {
      if (code <= 0) return;
      const without = board.map((value, index) => (index === start ? 0 : value));
      for (const target of distancesFrom(board, start).keys()) {
        const run = runThrough(without, target, code);
        if (best === null || run > best[2]) best = [start, target, run];
      }
    });
    check(best !== null, `no ball can move on this board: ${board}`);
    const [start, target] = best;
    await game.clickCell(start);
    await game.clickCell(target);
    if (!game.touch) await game.moveMouse(...OFF_BOARD);
    const after = await poll(async () => {
      const shown = await game.stableBoard(art);
      return countBalls(shown) !== countBalls(board) ? shown : null;
    }, 5000, `turn ${turn + 1} to end`, 20);
    if (countBalls(after) < countBalls(board)) return turn + 1;
  }
  throw new TestFailure(`no line vanished within ${turnsAllowed} turns`);
}

module.exports = {
  ABOUT_AREA, Art, BACKGROUND, BOARD_LEFT, BOARD_TOP, CELL, CLIENT_HEIGHT, CLIENT_WIDTH, EXIT_AREA, FIELD, FRAME,
  GRID, Game, OFF_BOARD, RECORD_GROUP, REGISTRY, REPLAY_AREA, STORAGE_KEY, Session, TestFailure, areaCentre,
  canvasPixel, canvasPoint, cellCentre, check, countBalls, decodePng, distancesFrom, farMove, gameTexts, hasMarks,
  layoutParts, neighbours, parseScenarioArguments, playToTheEnd, poll, recordLineMatches, recordLineText,
  requireCleanLog, runThrough, sameColour, scoreALine, seedRegistry, sleep,
};
