// Measures the page in Debian's headless Chromium; prints figures, asserts nothing.
//
// Usage: node figures.js --page build/web/kolvane.html [--before OLDER.html]
//                        [--bench build/web/kolvane-bench.html --native build/linux/bench/ui_bench]
//                        [--bench-before OLDER-bench.html]
//                        [--font build/web/ui/platform/web/kolvane-text.woff2] [--runs 7]
//                        [--languages en,zh-TW]
//
// The browser lists the original's languages (zh-CN, zh), as a Chinese player's does: the
// page speaks the original. --languages adds the page in each of those languages (asked for
// in its address, ?lang=) to the turns of the first frame.
// - DrawBoard of a full board (with --bench and --native): the page's benchmark
//   (WebAssembly) and the native benchmark (bench/ui_bench, Google Benchmark), taken in
//   turns in one run, and their ratio; with --bench-before, an earlier build's benchmark in
//   the same turns;
// - the page's size, and the font's share of it;
// - from navigation to the first frame drawn on the game's canvas, beside the same for an
//   empty page with one canvas and one putImageData, in turns in one browser, and where
//   the game's time went, read with the Performance API (the median of each moment over
//   the runs); with --before, an earlier build of the page is taken in the same turns;
// - the floor under that first frame: two pages made from the game's own, taken in the same
//   turns. One carries the game's page (its styles, font and WebAssembly) with its scripts
//   left out, and draws the empty page's frame at its end; the other also runs the page's
//   first script (the font made, the WebAssembly inflated and compiled) and draws that
//   frame once the module is compiled, without running any of the program;
// - processor time of the page's main thread, and of all Chromium's processes, while the
//   game sits idle for 10 s, beside the same for the empty page;
// - on a phone held upright (390 x 844 CSS pixels, three device pixels to each, a touch
//   screen): the first frame of the game (and of the earlier build, with --before) in turns,
//   and the frames of a whole walk of the ball: for each, the time from the timer's tick
//   taken to the frame on the canvas (the program's step, DrawBoard and the page's
//   composition), the page's composition alone, and the time between frames.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { pathToFileURL } = require("url");
const puppeteer = require("puppeteer-core");
const { FIELD, Game, cellCentre, farMove, sameColour } = require("./kolvane_page");

// A phone held upright.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

function parseArguments(argv) {
  const args = { runs: 7 };
  for (let index = 0; index < argv.length; index += 2) args[argv[index].replace(/^--/, "")] = argv[index + 1];
  if (!args.page) throw new Error("figures.js needs --page");
  if (!args.bench !== !args.native) throw new Error("figures.js needs --bench and --native together");
  args.runs = Number(args.runs);
  return args;
}

function median(values) {
  const sorted = [...values].sort((first, second) => first - second);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kolvane-figures-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.KOLVANE_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`, "--accept-lang=zh-CN,zh"],
  });
  return { browser, profile };
}

// The page's benchmark: one line "bench NAME ITERATIONS MICROSECONDS" per case.
async function webDrawBoard(browser, benchPage) {
  const page = await browser.newPage();
  const results = {};
  const done = new Promise((resolve) => page.on("console", (message) => {
    const fields = message.text().split(" ");
    if (fields[0] === "bench" && fields.length === 4) results[fields[1]] = Number(fields[3]);
    if (message.text() === "bench done") resolve();
  }));
  await page.goto(pathToFileURL(benchPage).href);
  await done;
  await page.close();
  return results;
}

function nativeDrawBoard(program) {
  const output = childProcess.execFileSync(program, ["--benchmark_filter=DrawBoard", "--benchmark_format=json"],
                                           { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  const results = {};
  for (const benchmark of JSON.parse(output).benchmarks) results[benchmark.name] = benchmark.real_time;
  return results;
}

// Notes, in the page and from before its own script runs, the moments of its start: when the
// WebAssembly was first handed to the browser, compiled and instantiated, when the page's
// font was ready (a font made from its bytes, added to the page's fonts, or the first load
// that the page asked for), when the program first measured a text, and the first frame
// drawn on the game's canvas (each in ms from navigation).
function startProbe() {
  const moments = { compileStarted: null, compiled: null, instantiated: null, fontReady: null, firstText: null,
                    firstFrame: null, firstFrameDone: null };
  window.__startMoments = moments;
  const now = () => performance.now();
  const wrap = (name, onResult) => {
    const original = WebAssembly[name];
    if (!original) return;
    WebAssembly[name] = function (...args) {
      if (moments.compileStarted === null) moments.compileStarted = now();
      return original.apply(this, args).then((result) => {
        onResult(result);
        return result;
      });
    };
  };
  const noteInstance = (result) => {
    if (!(result instanceof WebAssembly.Module) && moments.compiled === null) moments.compiled = now();
    if (result instanceof WebAssembly.Instance || result.instance) moments.instantiated = now();
  };
  wrap("compile", () => { moments.compiled = now(); });
  wrap("compileStreaming", () => { moments.compiled = now(); });
  wrap("instantiate", noteInstance);
  wrap("instantiateStreaming", noteInstance);
  const Instance = WebAssembly.Instance;
  WebAssembly.Instance = function (...args) {
    const instance = new Instance(...args);
    if (moments.instantiated === null) moments.instantiated = now();
    return instance;
  };
  WebAssembly.Instance.prototype = Instance.prototype;
  const noteFont = () => {
    if (moments.fontReady === null) moments.fontReady = now();
  };
  if (window.FontFaceSet) {
    for (const name of ["load", "add"]) {
      const original = FontFaceSet.prototype[name];
      FontFaceSet.prototype[name] = function (...args) {
        const result = original.apply(this, args);
        if (name === "add") noteFont();
        else result.then(noteFont);
        return result;
      };
    }
  }
  const measure = CanvasRenderingContext2D.prototype.measureText;
  CanvasRenderingContext2D.prototype.measureText = function (...args) {
    if (moments.firstText === null) moments.firstText = now();
    return measure.apply(this, args);
  };
  for (const name of ["putImageData", "drawImage", "fillRect"]) {
    const original = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function (...args) {
      if (moments.firstFrame === null && this.canvas.id === "kolvane-canvas") moments.firstFrame = now();
      return original.apply(this, args);
    };
  }
  // The page's script, when it runs, defines KolvanePage: its first frame is done when its
  // first showFrame returns.
  let page = undefined;
  Object.defineProperty(window, "KolvanePage", {
    configurable: true,
    get: () => page,
    set: (value) => {
      page = value;
      const showFrame = value.showFrame;
      value.showFrame = function (...args) {
        const result = showFrame.apply(this, args);
        if (moments.firstFrameDone === null) moments.firstFrameDone = now();
        return result;
      };
    },
  });
}

// The moments of one start of a page in a new tab, with those of the navigation timing and
// the browser's first contentful paint: the first frame is on the canvas when it is drawn,
// and on the screen at the paint that follows, once the page is laid out.
async function startMoments(browser, url, viewport = null) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  await page.evaluateOnNewDocument(startProbe);
  await page.goto(url);
  await page.waitForFunction(() => window.__startMoments.firstFrame !== null &&
                             performance.getEntriesByName("first-contentful-paint").length > 0, { timeout: 20000 });
  const moments = await page.evaluate(() => {
    const navigation = performance.getEntriesByType("navigation")[0];
    return Object.assign({ fileRead: navigation.responseEnd, parsed: navigation.domInteractive,
                           firstPaint: performance.getEntriesByName("first-contentful-paint")[0].startTime },
                         window.__startMoments);
  });
  await page.close();
  return moments;
}

const MOMENTS = [
  ["fileRead", "the file read"],
  ["parsed", "the page parsed and its scripts run (domInteractive)"],
  ["compileStarted", "the WebAssembly handed to the browser"],
  ["compiled", "compiled"],
  ["fontReady", "the font ready"],
  ["instantiated", "instantiated"],
  ["firstText", "the first text measured (the program drawing its first frame)"],
  ["firstFrame", "the first frame on the canvas (its first drawing there)"],
  ["firstFrameDone", "the first frame composed on the canvas (its first showFrame returned)"],
  ["firstPaint", "the first paint that shows it (first contentful paint)"],
];

// The moments in the order they came, with the time from each to the next.
function describeStarts(name, starts) {
  console.log(`${name}, medians of ${starts.length} starts, in ms from navigation:`);
  const rows = [];
  for (const [key, what] of MOMENTS) {
    const values = starts.map((start) => start[key]).filter((value) => value !== null && value !== undefined);
    if (values.length === 0) continue;
    const partial = values.length < starts.length ? ` (in ${values.length} of the starts)` : "";
    rows.push([median(values), `${what}${partial}`]);
  }
  rows.sort((first, second) => first[0] - second[0]);
  rows.forEach(([time, what], index) => {
    const step = index > 0 ? `+${(time - rows[index - 1][0]).toFixed(1)}` : "";
    console.log(`  ${time.toFixed(1).padStart(6)} ${step.padStart(6)}  ${what}`);
  });
}

function processorSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch (error) {
      // A process that has gone counts no more.
    }
  }
  return ticks / 100; // USER_HZ
}

function chromiumProcesses(rootPid) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      const parent = Number(fs.readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1].split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch (error) {
      // Gone meanwhile.
    }
  }
  const all = [rootPid];
  for (let index = 0; index < all.length; ++index) all.push(...(children.get(all[index]) || []));
  return all;
}

async function idleProcessorTime(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector("#kolvane-canvas");
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const pids = chromiumProcesses(browser.process().pid);
  const before = await page.metrics();
  const cpuBefore = processorSeconds(pids);
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const after = await page.metrics();
  const cpuAfter = processorSeconds(pids);
  await page.close();
  return { task: after.TaskDuration - before.TaskDuration, script: after.ScriptDuration - before.ScriptDuration,
           processes: cpuAfter - cpuBefore };
}

// Notes, from before the page's script runs, every frame that the page composes: when its
// showFrame began and ended, and when the timer's tick that led to it was taken from the
// queue (a Timer message, kind 6).
function walkProbe() {
  const frames = [];
  let tickTaken = null;
  window.__walkFrames = frames;
  let page = undefined;
  Object.defineProperty(window, "KolvanePage", {
    configurable: true,
    get: () => page,
    set: (value) => {
      page = value;
      const take = value.take, showFrame = value.showFrame;
      value.take = function (pointer) {
        const taken = take.call(this, pointer);
        if (taken && HEAP32[(pointer + 8) >> 2] === 6) tickTaken = performance.now();
        return taken;
      };
      value.showFrame = function (...args) {
        const started = performance.now();
        const result = showFrame.apply(this, args);
        const ended = performance.now();
        frames.push({ tick: tickTaken, started, ended });
        tickTaken = null;
        return result;
      };
    },
  });
}

// One walk of the ball on a phone: a tap on a ball, a tap on the empty cell farthest from
// it; answers the frames that the timer's ticks led to, from the tap to the turn's end.
async function phoneWalk(browser, url) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  await page.evaluateOnNewDocument(walkProbe);
  await page.goto(url);
  const game = new Game(null, page, true);
  await game.waitForGame(20000);
  await new Promise((resolve) => setTimeout(resolve, 300));
  const centres = Array.from({ length: 100 }, (_, index) => cellCentre(index % 10, Math.floor(index / 10)));
  const board = (await game.pixels(centres)).map((pixel) => (sameColour(pixel, FIELD) ? 0 : 1));
  const [start, target, steps] = farMove(board, 6);
  await game.clickCell(start);
  await new Promise((resolve) => setTimeout(resolve, 300));
  const before = await page.evaluate(() => window.__walkFrames.length);
  await game.clickCell(target);
  await new Promise((resolve) => setTimeout(resolve, 30 * steps + 800));
  const frames = await page.evaluate((before) => window.__walkFrames.slice(before).filter((frame) => frame.tick !== null),
                                     before);
  await page.close();
  return { steps, frames };
}

function describeWalks(name, walks) {
  const frames = walks.flatMap((walk) => walk.frames);
  const whole = frames.map((frame) => frame.ended - frame.tick);
  const composed = frames.map((frame) => frame.ended - frame.started);
  const between = walks.flatMap((walk) => walk.frames.slice(1).map((frame, index) => frame.ended - walk.frames[index].ended));
  console.log(`a walk on a phone (${PHONE.width} x ${PHONE.height}, ${PHONE.deviceScaleFactor} device pixels a CSS ` +
              `pixel), ${name}: ${walks.length} walks of ${walks.map((walk) => walk.steps).join(", ")} steps, ` +
              `${frames.length} frames; from the tick to the frame on the canvas: median ${median(whole).toFixed(2)} ms, ` +
              `max ${Math.max(...whole).toFixed(2)} ms; the page's composition: median ${median(composed).toFixed(2)} ms, ` +
              `max ${Math.max(...composed).toFixed(2)} ms; between frames: median ${median(between).toFixed(1)} ms, ` +
              `max ${Math.max(...between).toFixed(1)} ms`);
}

const EMPTY_FRAME = '<canvas id="kolvane-canvas" width="624" height="491"></canvas><script>' +
                    'const c = document.getElementById("kolvane-canvas").getContext("2d");' +
                    'c.putImageData(c.createImageData(624, 491), 0, 0);</script>';

// The floor pages, made from the game's page in folder: its data alone, and its data with
// its first script (boot.js), which hands over KolvaneBoot.program.
function floorPages(page, folder) {
  const html = fs.readFileSync(page, "latin1");
  const scripts = [...html.matchAll(/<script>[\s\S]*?<\/script>/g)].map((match) => match[0]);
  const boot = scripts.find((script) => script.includes("var KolvaneBoot"));
  const program = scripts.find((script) => script.includes("var KolvanePage"));
  if (!boot || !program || !html.includes("</body>")) throw new Error(`${page} is not a page of the game`);
  // Their added scripts are no script of the game's, which the game's policy would stop: the
  // floor pages go without it.
  const lean = html.replace(program, "").replace(/<meta http-equiv="Content-Security-Policy"[^>]*>\n?/, "");
  const dataOnly = path.join(folder, "data-only.html");
  fs.writeFileSync(dataOnly, lean.replace(boot, "").replace("</body>", `${EMPTY_FRAME}</body>`), "latin1");
  const compiled = path.join(folder, "compiled-only.html");
  const frame = EMPTY_FRAME.replace(/<script>(.*)<\/script>/, "<script>KolvaneBoot.program.then(function () { $1 });</script>");
  fs.writeFileSync(compiled, lean.replace("</body>", `${frame}</body>`), "latin1");
  return [["the game's page alone, its scripts left out", dataOnly],
          ["the game's page with its first script, the module compiled and no program run", compiled]];
}

async function main() {
  const args = parseArguments(process.argv.slice(2));
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kolvane-pages-"));
  const emptyPage = path.join(folder, "empty.html");
  fs.writeFileSync(emptyPage, '<!DOCTYPE html><html><head><meta charset="utf-8"><title>empty</title></head><body>' +
                   EMPTY_FRAME + '</body></html>');
  const { browser, profile } = await launch();
  try {
    if (args.bench) {
      const web = { DrawBoardFullOfBalls: [], DrawBoardFullOfPictures: [] };
      const webBefore = { DrawBoardFullOfBalls: [], DrawBoardFullOfPictures: [] };
      const native = { DrawBoardFullOfBalls: [], DrawBoardFullOfPictures: [] };
      for (let run = 0; run < args.runs; ++run) {
        const fromWeb = await webDrawBoard(browser, args.bench);
        const fromBefore = args["bench-before"] ? await webDrawBoard(browser, args["bench-before"]) : null;
        const fromNative = nativeDrawBoard(args.native);
        for (const name of Object.keys(web)) {
          web[name].push(fromWeb[name]);
          if (fromBefore) webBefore[name].push(fromBefore[name]);
          native[name].push(fromNative[name]);
        }
      }
      for (const name of Object.keys(web)) {
        const inPage = median(web[name]), outside = median(native[name]);
        const earlier = webBefore[name].length > 0 ? `, the earlier build ${median(webBefore[name]).toFixed(0)} us` : "";
        console.log(`${name}: WebAssembly ${inPage.toFixed(0)} us${earlier}, native ${outside.toFixed(0)} us a frame ` +
                    `(medians of ${args.runs} runs taken in turns): ${(inPage / outside).toFixed(2)} times`);
      }
    }

    const pages = [["the game", args.page]];
    if (args.before) pages.push(["the game before", args.before]);
    for (const [name, file] of pages) {
      const size = fs.statSync(file).size;
      let fontLine = "";
      if (args.font && file === args.page) {
        const font = fs.statSync(args.font).size;
        const inPage = Math.ceil(font / 3) * 4;
        fontLine = `; the font ${(font / 1024).toFixed(1)} KiB as WOFF2, ${(inPage / 1024).toFixed(1)} KiB in the page ` +
                   `(${(inPage / size * 100).toFixed(0)} %)`;
      }
      console.log(`${name}: ${(size / 1024).toFixed(1)} KiB${fontLine}`);
    }

    // The pages in turns, the empty one last in each turn; one start of each first, not
    // counted, so that the browser has read every file once.
    for (const language of (args.languages || "").split(",").filter(Boolean)) {
      pages.push([`the game in ${language}`, args.page, `?lang=${language}`]);
    }
    pages.push(...floorPages(args.page, folder));
    pages.push(["an empty page with one canvas", emptyPage]);
    const starts = new Map(pages.map(([name]) => [name, []]));
    for (let run = -1; run < args.runs; ++run) {
      for (const [name, file, query] of pages) {
        const moments = await startMoments(browser, pathToFileURL(file).href + (query || ""));
        if (run >= 0) starts.get(name).push(moments);
      }
    }
    for (const [name] of pages) describeStarts(name, starts.get(name));
    for (const [moment, what] of [["firstFrame", "the first frame"], ["firstFrameDone", "the first frame composed"],
                                  ["firstPaint", "the first contentful paint"]]) {
      const times = (name) => starts.get(name).map((start) => start[moment])
        .filter((value) => value !== null && value !== undefined);
      // The empty page has no program, so no frame that one composes.
      const emptyTimes = times("an empty page with one canvas");
      const empty = emptyTimes.length > 0 ? median(emptyTimes) : null;
      for (const [name] of pages.slice(0, -1)) {
        const values = times(name);
        if (values.length === 0) continue;
        const against = empty === null ? ""
          : `, the empty page ${empty.toFixed(0)} ms: ${(median(values) / empty).toFixed(2)} times`;
        console.log(`navigation to ${what}: ${name} ${median(values).toFixed(1)} ms ` +
                    `(min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})${against} ` +
                    `(medians of ${args.runs} runs in turns)`);
      }
    }

    // On a phone: the first frame, in turns with the earlier build, and whole walks.
    const phonePages = [["the game", args.page]];
    if (args.before) phonePages.push(["the game before", args.before]);
    const phoneStarts = new Map(phonePages.map(([name]) => [name, []]));
    const walks = new Map(phonePages.map(([name]) => [name, []]));
    for (let run = -1; run < args.runs; ++run) {
      for (const [name, file] of phonePages) {
        const moments = await startMoments(browser, pathToFileURL(file).href, PHONE);
        if (run >= 0) phoneStarts.get(name).push(moments);
        if (run >= 0 && run < 3) walks.get(name).push(await phoneWalk(browser, pathToFileURL(file).href));
      }
    }
    for (const [name] of phonePages) {
      describeStarts(`on a phone (${PHONE.width} x ${PHONE.height} at ${PHONE.deviceScaleFactor}), ${name}`,
                     phoneStarts.get(name));
    }
    for (const [name] of phonePages) describeWalks(name, walks.get(name));

    for (const [what, url] of [["the game", pathToFileURL(args.page).href],
                               ["an empty page with one canvas", pathToFileURL(emptyPage).href]]) {
      const idle = await idleProcessorTime(browser, url);
      console.log(`idle for 10 s, ${what}: its main thread ran tasks for ${(idle.task * 1000).toFixed(1)} ms ` +
                  `(script ${(idle.script * 1000).toFixed(1)} ms); all Chromium processes used ` +
                  `${(idle.processes * 1000).toFixed(0)} ms of processor time`);
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.stack);
  process.exit(1);
});
