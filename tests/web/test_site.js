// Scenarios of the installable site (build/web/site) in headless Chromium over http on
// 127.0.0.1, served by tools/serve_site.py: installable, played with the network off after
// one visit, a new build replacing the cached one, and played by touch on a phone.
//
// Usage: node test_site.js --site build/web/site --server tools/serve_site.py --python PYTHON3
//                          --page build/web/kolvane.html --make-site make_site.py --icons ICONS
//                          --texts res/texts.h --worker service_worker.js --resources res
//                          --artifacts DIR SCENARIO
//
// Each scenario serves a copy of the site from a folder of its own, so that a scenario that
// makes a new build changes nothing of the build's site.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const readline = require("readline");
const {
  Art, OFF_BOARD, RECORD_GROUP, STORAGE_KEY, Session, TestFailure, check, countBalls, farMove, hasMarks,
  gameTexts, parseScenarioArguments, poll, recordLineMatches, recordLineText, requireCleanLog,
} = require("./kolvane_page");

const WORKER = "service-worker.js";
const MANIFEST = "manifest.webmanifest";

// tools/serve_site.py on a folder, on a port of its choosing or the one given.
class SiteServer {
  constructor(args, folder) {
    this.args = args;
    this.folder = folder;
  }

  async start(port = 0) {
    this.process = childProcess.spawn(this.args.python, [this.args.server, this.folder, "--port", String(port)],
                                      { stdio: ["ignore", "pipe", "pipe"] });
    this.log = [];
    readline.createInterface({ input: this.process.stderr }).on("line", (line) => this.log.push(line));
    const address = await new Promise((resolve, reject) => {
      readline.createInterface({ input: this.process.stdout }).once("line", resolve);
      this.process.once("exit", (status) => reject(new TestFailure(`the server ended (${status}): ${this.log}`)));
    });
    check(/^http:\/\/127\.0\.0\.1:[0-9]+\/$/.test(address), `the server printed ${address}`);
    this.address = address;
    this.port = Number(new URL(address).port);
    return this;
  }

  // Ends the server as Ctrl+C does, and waits for it to be gone.
  async stop() {
    if (!this.process || this.process.exitCode !== null) return;
    const ended = new Promise((resolve) => this.process.once("exit", (code, signal) => resolve([code, signal])));
    this.process.kill("SIGINT");
    const [code] = await ended;
    check(code === 0, `the server ended with ${code} on Ctrl+C: ${this.log.slice(-3)}`);
  }
}

// A copy of a site in a new folder, put on the host an hour ago: a host tells a browser
// whether a file changed by its time of change, to the second, so that a new build put up
// in the same second as the copy it replaces would pass for that copy.
function copySite(from) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kolvane-site-"));
  const anHourAgo = new Date(Date.now() - 3600 * 1000);
  for (const name of fs.readdirSync(from)) {
    fs.copyFileSync(path.join(from, name), path.join(folder, name));
    fs.utimesSync(path.join(folder, name), anHourAgo, anHourAgo);
  }
  return folder;
}

// The build the worker of a site folder carries.
function workerBuild(folder) {
  const match = /^var BUILD = "([0-9a-f]+)";$/m.exec(fs.readFileSync(path.join(folder, WORKER), "utf8"));
  check(match, `${WORKER} names no build`);
  return match[1];
}

// The page's worker is active and controls it, and its cache holds the whole site; answers
// the names of the site's caches.
async function requireKeptOffline(game, build) {
  await poll(() => game.page.evaluate(() => navigator.serviceWorker.ready.then((registration) => !!registration.active)),
             10000, "the service worker to be active");
  await poll(() => game.page.evaluate(() => !!navigator.serviceWorker.controller), 10000,
             "the service worker to control the page");
  const cached = await poll(() => game.page.evaluate(async (name) => {
    if (!(await caches.has(name))) return null;
    const keys = await (await caches.open(name)).keys();
    return keys.length >= 5 ? keys.map((request) => new URL(request.url).pathname) : null;
  }, `kolvane-${build}`), 10000, `the cache kolvane-${build} to hold the site`);
  for (const file of ["/", "/index.html", `/${MANIFEST}`, "/icon-192.png", "/icon-512.png"])
    check(cached.includes(file), `the cache holds ${cached}, not ${file}`);
  return game.page.evaluate(() => caches.keys());
}

// The network is off: the server is gone, and the tab is offline.
async function networkOff(server, game) {
  await server.stop();
  const cdp = await game.page.target().createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1,
                                                       uploadThroughput: -1 });
}

// One move, and the turn it takes: new balls drop, or a line goes.
async function playAMove(game, art, what) {
  await game.moveMouse(...OFF_BOARD);
  const board = await game.stableBoard(art);
  const [start, target] = farMove(board, 1);
  await game.clickCell(start);
  await game.clickCell(target);
  await poll(async () => countBalls(await game.stableBoard(art)) !== countBalls(board), 5000, `${what}: a turn`);
}

// --- Scenarios ------------------------------------------------------------------------

async function scenarioInstallable(args, art, session, server) {
  const game = await session.open(server.address);
  const requests = [];
  game.page.on("request", (request) => requests.push(request.url()));
  await game.page.reload();
  await game.waitForGame();
  await requireKeptOffline(game, workerBuild(server.folder));

  const cdp = await game.page.target().createCDPSession();
  const manifest = await cdp.send("Page.getAppManifest");
  check(manifest.url === server.address + MANIFEST, `the page's manifest is ${manifest.url}`);
  check(manifest.errors.length === 0, `the manifest has errors: ${JSON.stringify(manifest.errors)}`);
  const data = JSON.parse(manifest.data);
  check(data.name === "Kolvane(Ulvetta 出品)" && data.short_name === "Kolvane", `the manifest names ${data.name}`);
  check(data.display === "standalone" && /^#[0-9a-f]{6}$/.test(data.theme_color),
        `display ${data.display}, theme colour ${data.theme_color}`);
  // The icons the manifest names are pictures of the sizes it says.
  for (const icon of data.icons) {
    const size = await game.page.evaluate(async (source) => {
      const picture = await createImageBitmap(await (await fetch(source)).blob());
      return `${picture.width}x${picture.height}`;
    }, icon.src);
    check(size === icon.sizes, `${icon.src} is ${size}, the manifest says ${icon.sizes}`);
  }
  check(data.icons.map((icon) => icon.sizes).sort().join() === "192x192,512x512",
        `the manifest's icons: ${data.icons.map((icon) => icon.sizes)}`);

  const installable = await cdp.send("Page.getInstallabilityErrors");
  check(installable.installabilityErrors.length === 0,
        `the browser would not install the site: ${JSON.stringify(installable.installabilityErrors)}`);

  // The page asks for nothing but the site's own files.
  const elsewhere = requests.filter((url) => !url.startsWith(server.address) && !url.startsWith("data:"));
  check(elsewhere.length === 0, `the page asked for ${elsewhere.map((url) => url.slice(0, 120))}`);
  // The worker registered, and the manifest and icons came, under the site's page's own
  // Content-Security-Policy, which refused nothing.
  check(await game.page.$('meta[http-equiv="Content-Security-Policy"]') !== null, "the site's page has no policy");
  check(game.policyViolations().length === 0, `the policy refused:\n${game.policyViolations().join("\n")}`);
  await session.screenshot("installable");
  await requireCleanLog(game);
}

async function scenarioOffline(args, art, session, server) {
  const game = await session.open(server.address);
  await game.waitForGame();
  await requireKeptOffline(game, workerBuild(server.folder));
  // A record in the page's storage, as a game would have left it.
  const record = `${RECORD_GROUP}\nusername=expand_sz:小明\nScores=dword:000004b0\n`;
  await game.page.evaluate((key, text) => localStorage.setItem(key, text), STORAGE_KEY, record);

  await networkOff(server, game);
  await game.page.reload();
  await game.waitForGame();
  check(countBalls(await game.stableBoard(art)) === 3, "offline, the game does not start with three balls");
  const line = await recordLineText(game, "小明", 1200);
  check(await recordLineMatches(game, await game.frame(), line), `offline, the record line does not show ${line}`);
  await playAMove(game, art, "offline");
  await session.screenshot("offline");
  check(await game.storedRecord() === record, `offline, the stored record became ${await game.storedRecord()}`);
  check(await game.page.evaluate(() => !!navigator.serviceWorker.controller), "offline, no worker served the page");
  await requireCleanLog(game);
}

// The page of a new build: the site made again by make_site.py from a page that differs.
function makeNewBuild(args, folder) {
  const page = path.join(folder, "new-build.html");
  const original = fs.readFileSync(args.page, "ascii");
  fs.writeFileSync(page, original.replace("</head>", '<meta name="kolvane-build" content="new">\n</head>'));
  const output = path.join(folder, "site");
  childProcess.execFileSync(args.python, [args["make-site"], "--page", page, "--icons", args.icons,
                                          "--texts", args.texts, "--worker", args.worker, "--output", output]);
  return output;
}

async function scenarioNewBuild(args, art, session, server) {
  const game = await session.open(server.address);
  await game.waitForGame();
  const oldBuild = workerBuild(server.folder);
  await requireKeptOffline(game, oldBuild);

  // The host gets a new build at the same address.
  const newSite = makeNewBuild(args, fs.mkdtempSync(path.join(os.tmpdir(), "kolvane-build-")));
  const newBuild = workerBuild(newSite);
  check(newBuild !== oldBuild, "the new build's worker carries the old build");
  await server.stop();
  const newServer = await new SiteServer(args, newSite).start(server.port);
  try {
    // The next visit shows the new page, and the new worker replaces the cached copy.
    await game.page.reload();
    await game.waitForGame();
    check(await game.page.$('meta[name="kolvane-build"]') !== null, "the visit after a new build shows the old page");
    await poll(async () => {
      const names = await game.page.evaluate(() => caches.keys());
      return names.length === 1 && names[0] === `kolvane-${newBuild}`;
    }, 10000, `the cache of the new build alone (kolvane-${newBuild})`);
    await requireKeptOffline(game, newBuild);

    // With the network off, the new page starts and plays.
    await networkOff(newServer, game);
    await game.page.reload();
    await game.waitForGame();
    check(await game.page.$('meta[name="kolvane-build"]') !== null, "offline, the cache still holds the old page");
    await playAMove(game, art, "the new build offline");
    await session.screenshot("new-build-offline");
    await requireCleanLog(game);
  } finally {
    await newServer.stop();
    fs.rmSync(path.dirname(newSite), { recursive: true, force: true });
  }
}

async function scenarioPhone(args, art, session, server) {
  // A phone held upright: 390 x 844 CSS pixels, three device pixels to each, a touch screen.
  const game = await session.open(server.address, { viewport: [390, 844, 3], phone: true });
  await game.waitForGame();
  const shown = await game.page.$eval("#kolvane-canvas", (canvas) => {
    const bounds = canvas.getBoundingClientRect();
    return [bounds.left, bounds.top, bounds.right, bounds.bottom];
  });
  check(shown[0] >= 0 && shown[2] <= 390 && shown[3] <= 844, `the window does not fit the phone: ${shown}`);
  await game.moveMouse(...OFF_BOARD);
  const board = await game.stableBoard(art);
  const [start, target] = farMove(board, 1);
  const colour = board[start];

  // A tap selects the ball; a second tap on an empty cell moves it there.
  await game.tapCell(start);
  await poll(async () => hasMarks(await game.frame(), start % 10, Math.floor(start / 10)), 3000,
             "the selection frame after a tap");
  await session.screenshot("phone-selected");
  await game.tapCell(target);
  const after = await poll(async () => {
    const shown = await game.stableBoard(art);
    return countBalls(shown) !== countBalls(board) ? shown : null;
  }, 5000, "the turn after the second tap");
  check(after[target] === colour || countBalls(after) < countBalls(board),
        `the tapped ball is not on its target: ${after[target]}, expected ${colour}`);
  await session.screenshot("phone-moved");
  await requireCleanLog(game);
}

// Under English, the page links the manifest in English, which installs the game under its
// English name; the original's manifest names the other languages' under translations.
async function scenarioManifests(args, art, session, server) {
  const game = await session.open(server.address);
  await game.waitForGame();
  const english = gameTexts(args.resources, args.locale, "en");
  const cdp = await game.page.target().createCDPSession();
  const manifest = await poll(async () => {
    const shown = await cdp.send("Page.getAppManifest");
    return shown.url.endsWith("manifest.en.webmanifest") ? shown : null;
  }, 5000, "the page to link the English manifest");
  check(manifest.errors.length === 0, `the English manifest has errors: ${JSON.stringify(manifest.errors)}`);
  const data = JSON.parse(manifest.data);
  check(data.name === english.TEXT_MAIN_CAPTION && data.lang === "en", `the English manifest: ${manifest.data}`);
  const installable = await cdp.send("Page.getInstallabilityErrors");
  check(installable.installabilityErrors.length === 0,
        `the browser would not install the site: ${JSON.stringify(installable.installabilityErrors)}`);

  const original = JSON.parse(fs.readFileSync(path.join(server.folder, MANIFEST), "utf8"));
  const expected = {};
  for (const language of ["en", "zh_TW"]) {
    const texts = gameTexts(args.resources, args.locale, language);
    const tag = language.replace("_", "-");
    expected[tag] = { name: texts.TEXT_MAIN_CAPTION };
    const own = JSON.parse(fs.readFileSync(path.join(server.folder, `manifest.${tag}.webmanifest`), "utf8"));
    check(own.name === texts.TEXT_MAIN_CAPTION && own.lang === tag && own.icons.length === original.icons.length,
          `manifest.${tag}.webmanifest: ${JSON.stringify(own)}`);
  }
  check(original.lang === "zh-CN" && original.name === gameTexts(args.resources, args.locale, "").TEXT_MAIN_CAPTION &&
        JSON.stringify(original.translations) === JSON.stringify(expected), `the original's manifest: ${JSON.stringify(original)}`);
  await requireCleanLog(game);
}

// The browser's languages of the scenarios that play in a language of their own.
const SCENARIO_LANGUAGES = { manifests: "en-GB,en" };

const SCENARIOS = {
  installable: scenarioInstallable,
  offline: scenarioOffline,
  "new-build": scenarioNewBuild,
  phone: scenarioPhone,
  manifests: scenarioManifests,
};

function parseArguments(argv) {
  return parseScenarioArguments("test_site.js", argv, ["site", "server", "python", "page", "make-site", "icons",
                                                       "texts", "worker", "resources", "artifacts", "locale"], SCENARIOS);
}

async function main() {
  const args = parseArguments(process.argv.slice(2));
  const art = new Art(args.resources);
  const session = new Session(`site-${args.scenario}`, args.artifacts, SCENARIO_LANGUAGES[args.scenario]
    ? { languages: SCENARIO_LANGUAGES[args.scenario] } : {});
  const folder = copySite(args.site);
  const server = new SiteServer(args, folder);
  try {
    await server.start();
    await session.start();
    await SCENARIOS[args.scenario](args, art, session, server);
    console.log(`passed: site ${args.scenario}`);
    return 0;
  } catch (error) {
    await session.keepEvidence().catch(() => {});
    console.error(`FAILED: site ${args.scenario}: ${error instanceof TestFailure ? error.message : error.stack}`);
    return 1;
  } finally {
    await session.close();
    await server.stop().catch(() => {});
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().then((status) => process.exit(status));
