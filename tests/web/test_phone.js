// Scenarios of the page on phones and at every density, in headless Chromium: the canvas
// one pixel to a device pixel, the grid's lines alike, the board arranged for fingers on a
// narrow screen with taps that land on the client pixels they show, boxes and dialogs for
// fingers over the game window, a whole game by touch, and the picture tiles by a long
// press on the caption.
//
// Usage: node test_phone.js --page build/web/kolvane.html --resources res --artifacts DIR SCENARIO
"use strict";

const path = require("path");
const { pathToFileURL } = require("url");
const {
  ABOUT_AREA, Art, BACKGROUND, CLIENT_WIDTH, EXIT_AREA, FIELD, FRAME, GRID, OFF_BOARD, RECORD_GROUP, REPLAY_AREA,
  STORAGE_KEY, Session, TestFailure, areaCentre, cellCentre, check, countBalls, farMove, hasMarks, layoutParts,
  parseScenarioArguments, playToTheEnd, poll, recordLineText, requireCleanLog, sameColour, scoreALine, sleep,
} = require("./kolvane_page");

// Phones as players hold them, upright and sideways, at the densities of common phones; and
// desktops at whole and other ratios (a screen's scale, or the browser's zoom).
const PHONES = [];
for (const [width, height] of [[390, 844], [412, 915]]) {
  for (const ratio of [2.625, 3, 3.5]) {
    PHONES.push({ name: `${width}x${height}@${ratio}`, viewport: [width, height, ratio], phone: true, arranged: true });
    PHONES.push({ name: `${height}x${width}@${ratio}`, viewport: [height, width, ratio], phone: true, arranged: false });
  }
}
const DESKTOPS = [1, 1.25, 1.5, 2, 2.625, 3].map((ratio) => ({
  name: `800x600@${ratio}`, viewport: [800, 600, ratio], phone: false, arranged: false }));

const TEXTS = {
  confirmExit: "游戏还没有结束，您确认要退出吗？",
  confirmReplay: "游戏还没有结束，您确认要重新开始吗？",
  gameOver: "游戏已经结束，您确认要重新开始吗？",
  aboutNote: "本游戏利用业余时间编写，送给喜欢动脑筋的朋友。",
};

// A text longer than any of the game's, in the words of another language, for boxes and
// dialogs that must grow with their texts.
const LONG_TEXT = "The game has not ended yet. Do you really want to leave it now, and lose the balls " +
  "that are on the board, the score you have made and the level you have reached so far?";

const isWhole = (value) => Math.abs(value - Math.round(value)) < 1e-9;

function nearestOf(pixel, colours) {
  let best = 0, distance = Infinity;
  colours.forEach((colour, index) => {
    const d = (pixel[0] - colour[0]) ** 2 + (pixel[1] - colour[1]) ** 2 + (pixel[2] - colour[2]) ** 2;
    if (d < distance) [best, distance] = [index, d];
  });
  return best;
}

// --- What the screen shows ---------------------------------------------------------------

// The canvas's place on the screen in device pixels, and where it shows the board: the part
// that holds the cell (0, 0), with the device pixel of a client point.
async function screenLayout(game, ratio) {
  const layout = await game.canvasLayout();
  const board = layoutParts(layout).find(([left, top, right, bottom]) => left <= 40 && top <= 60 && right > 40 &&
                                                                         bottom > 60);
  check(board, `no part of the canvas shows the board: ${JSON.stringify(layout.parts)}`);
  return {
    layout, board, left: layout.left * ratio, top: layout.top * ratio,
    at: (x, y) => [Math.floor(layout.left * ratio + board[4] + (x - board[0] + 0.5) * board[6]),
                   Math.floor(layout.top * ratio + board[5] + (y - board[1] + 0.5) * board[6])],
  };
}

// The grid's lines that the screen shows across the board along one row (or column) of
// device pixels through the middle of an empty row (column) of cells: where each starts and
// how many device pixels wide it is. A pixel is of a line when it is nearer the grid's
// colour than the field's, the frame's and the window's background.
function gridLines(screen, place, board, across) {
  const empty = [...Array(10).keys()].find((index) => [...Array(10).keys()].every(
    (other) => board[across ? index * 10 + other : other * 10 + index] === 0));
  check(empty !== undefined, "no empty row or column to measure the grid along");
  const runs = [];
  let run = null;
  for (let client = Math.max(34, place.board[0]); client < Math.min(447, place.board[2]); ++client) {
    // Every device pixel between this client pixel's and the next one's.
    const [fromX, fromY] = across ? place.at(client, 80 + 40 * empty) : place.at(60 + 40 * empty, client + 20);
    const [toX, toY] = across ? place.at(client + 1, 80 + 40 * empty) : place.at(60 + 40 * empty, client + 21);
    const from = across ? fromX : fromY, to = across ? toX : toY;
    for (let device = from; device < to; ++device) {
      const pixel = across ? screen.rgb(device, fromY) : screen.rgb(fromX, device);
      if (nearestOf(pixel, [GRID, FIELD, FRAME, BACKGROUND]) === 0) {
        if (run && run.end === device) run.end += 1;
        else runs.push(run = { start: device, end: device + 1 });
      }
    }
  }
  return runs.map((line) => ({ start: line.start, width: line.end - line.start }));
}

// The device pixels of the canvas that the screen shows otherwise than the canvas holds
// them: none, where each canvas pixel is one device pixel.
async function blurredPixels(game, ratio, screen = null) {
  screen = screen || await game.screen();
  const picture = await game.canvasPicture();
  const layout = await game.canvasLayout();
  const left = layout.left * ratio, top = layout.top * ratio;
  check(isWhole(left) && isWhole(top), `the canvas's corner (${left}, ${top}) is not on a device pixel`);
  let differ = 0;
  for (let y = 0; y < picture.height; y += 3) {
    for (let x = 0; x < picture.width; x += 3) {
      if (left + x >= screen.width || top + y >= screen.height) continue;
      if (!sameColour(picture.rgb(x, y), screen.rgb(left + x, top + y))) differ += 1;
    }
  }
  return differ;
}

// The canvas's pixels against its size on the page: one for each device pixel.
async function requireOnePixelPerDevicePixel(game, ratio, what, screen) {
  const size = await game.page.$eval("#kolvane-canvas", (canvas) => {
    const bounds = canvas.getBoundingClientRect();
    return [canvas.width, canvas.height, bounds.width, bounds.height];
  });
  check(Math.abs(size[0] - size[2] * ratio) < 0.01 && Math.abs(size[1] - size[3] * ratio) < 0.01,
        `${what}: the canvas has ${size[0]} x ${size[1]} pixels on ${size[2] * ratio} x ${size[3] * ratio} device pixels`);
  const blurred = await blurredPixels(game, ratio, screen);
  check(blurred === 0, `${what}: ${blurred} device pixels of the screen differ from the canvas's pixels`);
}

// The score line as the page would draw it at the screen's resolution: the line's own
// text, 14 pixels to the em at the part's scale, on its band.
async function requireTextAtDeviceResolution(game, what) {
  const result = await game.page.evaluate(() => {
    const canvas = document.getElementById("kolvane-canvas");
    const parts = JSON.parse(canvas.dataset.parts);
    const part = parts.find(([left, top, right, bottom]) => left <= 460 && top <= 50 && right > 460 && bottom > 50);
    const scale = part[6];
    const x = part[4] + (460 - part[0]) * scale, y = part[5] + (50 - part[1]) * scale;
    const text = "您的分数为：0";
    const probe = document.createElement("canvas").getContext("2d");
    probe.font = '14px "KolvaneText", sans-serif';
    const band = Math.round(probe.measureText(text).width);
    // The inside of the band, clear of its edges' rounding.
    const left = Math.ceil(x) + 2, top = Math.ceil(y) + 2;
    const width = Math.floor(band * scale) - 4, height = Math.floor(16 * scale) - 4;
    const reference = document.createElement("canvas");
    reference.width = canvas.width;
    reference.height = canvas.height;
    const context = reference.getContext("2d");
    context.fillStyle = "rgb(204, 204, 254)";
    context.fillRect(0, 0, reference.width, reference.height);
    context.font = 14 * scale + 'px "KolvaneText", sans-serif';
    context.fillStyle = "#000000";
    context.fillText(text, x, y + 13 * scale);
    const shown = canvas.getContext("2d").getImageData(left, top, width, height).data;
    const drawn = context.getImageData(left, top, width, height).data;
    let differ = 0, ink = 0;
    for (let index = 0; index < shown.length; index += 4) {
      if (Math.abs(shown[index] - drawn[index]) > 2 || Math.abs(shown[index + 2] - drawn[index + 2]) > 2) differ += 1;
      if (drawn[index] < 100) ink += 1;
    }
    return { differ, ink, scale };
  });
  check(result.ink > 50, `${what}: no text where the score line shows`);
  check(result.differ === 0, `${what}: ${result.differ} device pixels of the score line differ from its text drawn ` +
        `at ${result.scale} device pixels a pixel`);
}

// The game window's caption and close button, and what the canvas shows.
async function windowElements(game) {
  return game.page.evaluate(() => {
    const frame = document.getElementById("kolvane-window-102");
    const rect = (element) => element.getBoundingClientRect().toJSON();
    return { frame: rect(frame), caption: rect(frame.querySelector(".kolvane-caption")),
             close: rect(frame.querySelector(".kolvane-close")), canvas: rect(document.getElementById("kolvane-canvas")),
             viewport: [document.documentElement.clientWidth, document.documentElement.clientHeight],
             scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight] };
  });
}

// --- Scenarios ------------------------------------------------------------------------

// Each phone and desktop: a canvas pixel per device pixel, the grid's lines alike, and on a
// phone held upright the board arranged for fingers; the texts at the screen's resolution;
// a tap, or a click, selects and a second one moves.
async function scenarioDensity(args, art, session) {
  for (const device of PHONES.concat(DESKTOPS)) {
    const [width, height, ratio] = device.viewport;
    const game = await session.open(args.url, { viewport: device.viewport, phone: device.phone });
    await game.waitForGame();
    await game.moveMouse(...OFF_BOARD);
    const board = await game.stableBoard(art);
    check(countBalls(board) === 3, `${device.name}: a new game shows ${countBalls(board)} balls`);
    const layout = await game.canvasLayout();
    check(layout.layout === (device.arranged ? "arranged" : "window"),
          `${device.name}: the page shows the game window ${layout.layout}`);
    const screen = await game.screen();
    await requireOnePixelPerDevicePixel(game, ratio, device.name, screen);

    // The window, or its arrangement, fits the screen, and nothing scrolls.
    const shown = await windowElements(game);
    check(shown.frame.left >= 0 && shown.frame.top >= 0 && shown.frame.right <= width && shown.frame.bottom <= height,
          `${device.name}: the game window covers ${JSON.stringify(shown.frame)}`);
    check(shown.scroll[0] <= width && shown.scroll[1] <= height, `${device.name}: the page scrolls: ${shown.scroll}`);
    if (device.arranged) {
      check(shown.close.height >= 44 && shown.close.width >= 44, `${device.name}: the close button ${shown.close.width} x ` +
            `${shown.close.height}`);
    } else {
      check(shown.canvas.width <= CLIENT_WIDTH + 8 && Math.abs(layout.parts[0][6] * CLIENT_WIDTH / ratio - shown.canvas.width) < 8,
            `${device.name}: the canvas shows the whole window at ${shown.canvas.width} CSS pixels`);
    }

    // The grid: 11 lines each way, all alike on a whole ratio (else within a device pixel),
    // one cell's pitch apart.
    const place = await screenLayout(game, ratio);
    const lines = gridLines(screen, place, board, true).concat(gridLines(screen, place, board, false));
    check(lines.length === 22, `${device.name}: ${lines.length} grid lines, expected 22: ${JSON.stringify(lines)}`);
    const widths = lines.map((line) => line.width);
    const spread = Math.max(...widths) - Math.min(...widths);
    check(isWhole(ratio) ? spread === 0 : spread <= 1, `${device.name}: grid lines ${widths.join(" ")} device pixels wide`);
    const pitches = [];
    for (const start of [0, 11]) {
      for (let index = start; index < start + 10; ++index) pitches.push(lines[index + 1].start - lines[index].start);
    }
    check(pitches.every((pitch) => pitch === pitches[0]), `${device.name}: cells of ${pitches.join(" ")} device pixels`);
    const cell = pitches[0] / ratio;
    if (device.arranged) check(cell >= 36, `${device.name}: cells of ${cell.toFixed(1)} CSS pixels, under 36`);
    if (!device.phone) check(Math.abs(cell - 40) < 0.5, `${device.name}: cells of ${cell} CSS pixels, expected 40`);
    if (device.arranged || !device.phone) {
      // The buttons where they show: each as tall as a finger on a phone.
      for (const [area, bitmap, name] of [[REPLAY_AREA, art.replay, "Replay"], [EXIT_AREA, art.exit, "Exit"],
                                          [ABOUT_AREA, art.about, "About"]]) {
        const part = layoutParts(layout).find(([left, top, right, bottom]) => left <= area[0] && top <= area[1] &&
                                                                              right >= area[2] && bottom >= area[3]);
        check(part, `${device.name}: no part shows the ${name} button`);
        if (device.arranged) {
          const tall = (area[3] - area[1]) * part[6] / ratio;
          check(tall >= 44, `${device.name}: the ${name} button is ${tall.toFixed(1)} CSS pixels tall`);
        }
        const middle = (await game.pixels([[area[0] + (bitmap.width >> 1), area[1] + (bitmap.height >> 1)]]))[0];
        const expected = bitmap.rgb(bitmap.width >> 1, bitmap.height >> 1);
        check(middle.every((value, index) => Math.abs(value - expected[index]) <= 24),
              `${device.name}: the ${name} button shows ${middle}, expected about ${expected}`);
      }
    }
    if (ratio !== 1) await requireTextAtDeviceResolution(game, device.name);

    // A tap (a click) selects a ball. A finger's touch lands on a whole CSS pixel, larger
    // than a client pixel of the arranged board, so the mouse tells whether a point maps to
    // the very client pixel it shows: a click on the ball's top-left pixel keeps it selected
    // (one pixel to the left would be the empty cell beside it, and move it there), and one
    // on the last pixel of that empty cell moves it there.
    const ball = board.findIndex((code, index) => code > 0 && index % 10 > 0 && board[index - 1] === 0);
    const x = ball % 10, y = Math.floor(ball / 10);
    await game.clickCell(ball);
    await game.moveMouse(...OFF_BOARD);
    await poll(async () => hasMarks(await game.frame(), x, y), 3000, `${device.name}: the selection frame`);
    await session.screenshot(`selected-${device.name}`);
    const mouseAt = async (px, py) => game.page.mouse.click(...await game.pagePoint(px, py));
    await mouseAt(40 + 40 * x, 60 + 40 * y);
    await sleep(300);
    check((await game.stableBoard(art)).join() === board.join(), `${device.name}: a click on the ball's first pixel moved it`);
    await mouseAt(39 + 40 * x, 99 + 40 * y);
    await poll(async () => {
      const after = await game.stableBoard(art);
      return after[ball - 1] === board[ball] && countBalls(after) !== countBalls(board);
    }, 5000, `${device.name}: the ball to move to the cell beside it`);
    await requireCleanLog(game);
    await game.page.close();
  }
}

// A change of the screen's ratio (a zoom, another screen) or of its size while the game
// runs shows the game at the new one, the game as it was; a desktop window made narrow and
// tall takes the arrangement, and gives it back when it is wide again.
async function scenarioRescale(args, art, session) {
  const game = await session.open(args.url, { viewport: [800, 600, 1] });
  await game.waitForGame();
  await game.moveMouse(...OFF_BOARD);
  const board = await game.stableBoard(art);
  const [start] = farMove(board, 1);
  await game.clickCell(start);
  await game.moveMouse(...OFF_BOARD);
  for (const viewport of [[800, 600, 2], [800, 600, 2.625], [800, 600, 1.25], [500, 900, 1], [500, 900, 3],
                          [800, 600, 1]]) {
    await game.page.setViewport({ width: viewport[0], height: viewport[1], deviceScaleFactor: viewport[2] });
    // The browser tells the page of a new ratio when it next draws.
    await game.page.screenshot();
    const arranged = viewport[0] === 500;
    await poll(async () => {
      const layout = await game.canvasLayout();
      return layout.layout === (arranged ? "arranged" : "window") &&
             Math.abs(layout.width - layout.cssWidth * viewport[2]) < 0.01;
    }, 3000, `the canvas at ${viewport}`);
    await poll(async () => (await blurredPixels(game, viewport[2])) === 0, 3000, `a sharp canvas at ${viewport}`);
    check((await game.stableBoard(art)).join() === board.join(), `the board changed at ${viewport}`);
    check(hasMarks(await game.frame(), start % 10, Math.floor(start / 10)), `the selection is not shown at ${viewport}`);
    await session.screenshot(`at-${viewport.join("x")}`);
  }
  await requireCleanLog(game);
}

// The boxes and dialogs where the game is, inside the screen; on a phone, for fingers:
// buttons and close buttons 44 CSS pixels tall or more, texts of 12 pixels or more; a box or
// dialog with a long text grows with it and stays inside the screen.
async function scenarioBoxes(args, art, session) {
  const devices = [PHONES[2], PHONES[3], PHONES[6], DESKTOPS[0], DESKTOPS[1],
                   { name: "360x320@1", viewport: [360, 320, 1], phone: false, fingers: false }];
  for (const device of devices) {
    const fingers = device.phone;
    const game = await session.open(args.url, { viewport: device.viewport, phone: device.phone });
    await game.waitForGame();
    await game.moveMouse(...OFF_BOARD);
    const board = await game.stableBoard(art);
    const opened = [
      ["the Exit question", async () => game.click(...areaCentre(EXIT_AREA)), "box", TEXTS.confirmExit],
      ["the Replay question", async () => game.click(...areaCentre(REPLAY_AREA)), "box", TEXTS.confirmReplay],
      ["the About box", async () => game.click(...areaCentre(ABOUT_AREA)), "kolvane-window-143", TEXTS.aboutNote],
      ["a box with a long text", () => openLongBox(game), "box", LONG_TEXT],
    ];
    for (const [what, open, kind, text] of opened) {
      await open();
      const dialog = await game.waitForDialog((shown) => shown.text.includes(text), `${device.name}: ${what}`);
      check(kind === "box" ? dialog.box : dialog.id === kind, `${device.name}: ${what} opened as ${dialog.id}`);
      await requireWhereTheGameIs(game, dialog.id, `${device.name}: ${what}`);
      if (fingers) await requireForFingers(game, dialog.id, `${device.name}: ${what}`);
      await session.screenshot(`${device.name}-${what.replace(/ /g, "-")}`);
      // Answered by a tap on its first button (OK on the questions: Cancel keeps the game).
      const cancel = await game.page.$(`#${dialog.id} button[data-answer="2"]`);
      if (cancel) await game.clickSelector(`#${dialog.id} button[data-answer="2"]`);
      else await game.clickSelector(`#${dialog.id} button.kolvane-button`);
      await game.waitForNoDialog();
    }
    check((await game.stableBoard(art)).join() === board.join(), `${device.name}: the boxes changed the game`);

    // The About box with a text far longer than its template holds: on a phone its controls
    // flow and it grows; anywhere it stays inside the screen when the screen changes.
    await game.click(...areaCentre(ABOUT_AREA));
    await game.waitForDialog((shown) => shown.id === "kolvane-window-143", `${device.name}: the About box again`);
    await game.page.evaluate((text) => {
      document.querySelector("#kolvane-window-143 .kolvane-static").textContent = text + " " + text;
      window.dispatchEvent(new Event("resize"));
    }, LONG_TEXT);
    await requireWhereTheGameIs(game, "kolvane-window-143", `${device.name}: the About box with a long text`);
    if (fingers) await requireForFingers(game, "kolvane-window-143", `${device.name}: the About box with a long text`);
    await session.screenshot(`${device.name}-about-long`);
    await game.clickSelector("#kolvane-143-1");
    await game.waitForNoDialog();
    await requireCleanLog(game);
    await game.page.close();
  }
}

// A message box of the page's own, as the program makes them, with a long text and caption,
// over the game window; its answer goes to no box of the program.
async function openLongBox(game) {
  await game.page.evaluate((text) => {
    const owner = Number(document.getElementById("kolvane-window-102").dataset.serial);
    KolvanePage.openBox(999, owner, text, "A caption as long as a translation may make it, and longer", 0x20, 2);
    KolvanePage.addBoxButton(999, "Yes, leave the game", 1);
    KolvanePage.addBoxButton(999, "No, stay", 2);
    KolvanePage.showBox(999);
    // The program never waits for this box: the page closes it on its answer.
    const frame = document.getElementById("kolvane-box-999");
    frame.querySelectorAll("button.kolvane-button").forEach((button) => {
      button.addEventListener("click", () => KolvanePage.closeBox(999));
    });
  }, LONG_TEXT);
}

// The dialog inside the screen, and centred over the game window along each axis on which
// the screen's edge (and the margin the page keeps there) does not hold it back.
async function requireWhereTheGameIs(game, id, what) {
  const place = await game.page.evaluate((id) => {
    const rect = (element) => element.getBoundingClientRect().toJSON();
    return { dialog: rect(document.getElementById(id)), window: rect(document.getElementById("kolvane-window-102")),
             viewport: [document.documentElement.clientWidth, document.documentElement.clientHeight] };
  }, id);
  const { dialog, window: main, viewport } = place;
  check(dialog.left >= 0 && dialog.top >= 0 && dialog.right <= viewport[0] && dialog.bottom <= viewport[1],
        `${what}: the dialog covers ${JSON.stringify(dialog)}, outside the screen ${viewport}`);
  for (const [low, high, size, name] of [["left", "right", viewport[0], "across"], ["top", "bottom", viewport[1], "down"]]) {
    const off = Math.abs((dialog[low] + dialog[high]) / 2 - (main[low] + main[high]) / 2);
    const heldBack = dialog[low] <= 8.5 || dialog[high] >= size - 8.5;
    check(off <= 1 || heldBack, `${what}: the dialog's centre is ${off.toFixed(1)} CSS pixels ${name} from the game window's`);
  }
}

// Every button and the close button at least 44 CSS pixels tall (the close button as wide),
// every text at least 12 pixels.
async function requireForFingers(game, id, what) {
  const sizes = await game.page.evaluate((id) => {
    const dialog = document.getElementById(id);
    const buttons = Array.from(dialog.querySelectorAll("button")).map((button) => {
      const bounds = button.getBoundingClientRect();
      return { text: button.textContent || button.className, width: bounds.width, height: bounds.height };
    });
    const texts = Array.from(dialog.querySelectorAll("*")).filter((element) =>
      Array.from(element.childNodes).some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim()))
      .map((element) => ({ text: element.textContent.slice(0, 20), size: parseFloat(getComputedStyle(element).fontSize) }));
    return { buttons, texts };
  }, id);
  check(sizes.buttons.length >= 2, `${what}: ${sizes.buttons.length} buttons`);
  for (const button of sizes.buttons) {
    check(button.height >= 44 && button.width >= 44,
          `${what}: the button ${button.text} is ${button.width} x ${button.height} CSS pixels`);
  }
  for (const text of sizes.texts) check(text.size >= 12, `${what}: the text "${text.text}" is ${text.size} pixels`);
}

// A whole game on a phone held upright, by taps, against a stored record of -5, with a line
// first so that the record line shows the new record: the name is typed into the name
// dialog and confirmed by a tap, the record is stored, and the record line shows it, in two
// rows.
async function scenarioPhoneGame(args, art, session) {
  const stored = `${RECORD_GROUP}\nScores=dword:fffffffb\n`;
  const game = await session.open(args.url, {
    viewport: [390, 844, 3], phone: true,
    beforeLoad: new Function(`localStorage.setItem(${JSON.stringify(STORAGE_KEY)}, ${JSON.stringify(stored)});`),
  });
  await game.waitForGame();
  check((await game.canvasLayout()).layout === "arranged", "the phone does not show the arrangement");
  const scoring = await scoreALine(game, art);
  const turns = await playToTheEnd(game, art);
  console.log(`a line vanished after ${scoring} turns, the board filled up after ${turns} more`);
  const dialog = await game.waitForDialog((shown) => !shown.box, "the name dialog");
  check(dialog.id === "kolvane-window-147", `the dialog ${dialog.id}`);
  await requireWhereTheGameIs(game, dialog.id, "the name dialog");
  await requireForFingers(game, dialog.id, "the name dialog");
  const field = await game.page.$eval("#kolvane-147-1000", (input) => {
    const bounds = input.getBoundingClientRect();
    return { height: bounds.height, size: parseFloat(getComputedStyle(input).fontSize) };
  });
  check(field.height >= 44 && field.size >= 16, `the name field is ${field.height} pixels tall, its text ${field.size}`);
  await game.clickSelector("#kolvane-147-1000");
  await game.page.keyboard.type("手机 Ann");
  await session.screenshot("name-typed");
  await game.clickSelector("#kolvane-147-1");
  const question = await game.waitForDialog((shown) => shown.box && shown.text === TEXTS.gameOver, "the restart question");
  await requireForFingers(game, question.id, "the restart question");
  const record = await game.storedRecord();
  const score = parseInt((/\nScores=dword:([0-9a-f]{8})\n/.exec(record) || [])[1], 16);
  check(/\nusername=expand_sz:手机 Ann\n/.test(record) && score > 0 && score < 500, `the stored record: ${record}`);
  await game.clickSelector(`#${question.id} button[data-answer="1"]`);
  await game.waitForNoDialog();
  check(countBalls(await game.stableBoard(art)) === 3, "the new game shows three balls");
  // The record line is longer than a row of the phone: it shows in two, cut between two of
  // its characters, each row its part of the line's text drawn at the screen's resolution.
  const line = await recordLineText(game, "手机 Ann", score);
  const rows = await game.page.evaluate((text) => {
    const canvas = document.getElementById("kolvane-canvas");
    const parts = JSON.parse(canvas.dataset.parts).filter(([left, top]) => top === 20 && left >= 30);
    return parts.map(([left, top, right, bottom, x, y, scale]) => {
      // The row as the page would draw it: the band, and the whole line from its start,
      // placed so that the row's first client pixel falls on the row's corner.
      const width = Math.floor((right - left) * scale) - 4, height = Math.floor(16 * scale) - 4;
      const reference = document.createElement("canvas");
      reference.width = canvas.width;
      reference.height = canvas.height;
      const context = reference.getContext("2d");
      context.fillStyle = "rgb(204, 204, 254)";
      context.fillRect(0, 0, reference.width, reference.height);
      context.font = 14 * scale + 'px "KolvaneText", sans-serif';
      context.fillStyle = "#000000";
      context.fillText(text, x + (30 - left) * scale, y + 13 * scale);
      const from = [Math.ceil(x) + 2, Math.ceil(y) + 2];
      const shown = canvas.getContext("2d").getImageData(...from, width, height).data;
      const drawn = context.getImageData(...from, width, height).data;
      let differ = 0, ink = 0;
      for (let index = 0; index < shown.length; index += 4) {
        if (Math.abs(shown[index] - drawn[index]) > 2 || Math.abs(shown[index + 2] - drawn[index + 2]) > 2) differ += 1;
        if (drawn[index] < 100) ink += 1;
      }
      return { part: [left, top, right, bottom, x, y], differ, ink };
    });
  }, line);
  check(rows.length === 2 && rows[0].part[2] === rows[1].part[0] && rows[1].part[5] > rows[0].part[5],
        `the record line shows as ${JSON.stringify(rows)}`);
  for (const row of rows) {
    check(row.ink > 100 && row.differ === 0, `a row of the record line does not show ${line}: ${JSON.stringify(row)}`);
  }
  await session.screenshot("new-record");
  await requireCleanLog(game);
}

// The picture tiles by touch: a long press on the game window's caption switches them, and
// another switches back (with the mouse too, on the desktop); a tap on the caption, a press
// that moves away and a long press on the board switch nothing; the hot key still does.
// Nothing lets the browser zoom or scroll.
async function scenarioTiles(args, art, session) {
  for (const [viewport, phone] of [[[390, 844, 3], true], [[844, 390, 2.625], true], [[800, 600, 1], false]]) {
    const game = await session.open(args.url, { viewport, phone });
    await game.waitForGame();
    const board = await game.stableBoard(art);
    const caption = await game.page.$eval("#kolvane-window-102 .kolvane-title", (title) => {
      const bounds = title.getBoundingClientRect();
      return [bounds.left + 20, bounds.top + bounds.height / 2];
    });
    // A finger on a phone, the mouse's left button on the desktop.
    const touch = game.page.touchscreen, mouse = game.page.mouse;
    const press = async (milliseconds, moveBy = 0, at = caption) => {
      if (phone) {
        await touch.touchStart(...at);
        if (moveBy) await touch.touchMove(at[0] + moveBy, at[1]);
        await sleep(milliseconds);
        await touch.touchEnd();
      } else {
        await mouse.move(...at);
        await mouse.down();
        if (moveBy) await mouse.move(at[0] + moveBy, at[1]);
        await sleep(milliseconds);
        await mouse.up();
      }
    };
    const shows = async (photos) => {
      await sleep(300);
      const shown = await game.stableBoard(art, photos).catch(() => null);
      return shown !== null && shown.join() === board.join();
    };
    await press(700);
    check(await shows(true), `${viewport}: a long press on the caption did not bring the picture tiles`);
    await session.screenshot(`tiles-${viewport.join("x")}`);
    await press(700);
    check(await shows(false), `${viewport}: a second long press did not bring the balls back`);
    for (const [what, milliseconds, moveBy] of [["a tap", 60, 0], ["a press that moves away", 700, 60]]) {
      await press(milliseconds, moveBy);
      check(await shows(false), `${viewport}: ${what} on the caption switched the pictures`);
    }
    // Play: a long press on a ball selects it, and switches nothing.
    const ball = board.findIndex((code) => code > 0);
    await press(800, 0, await game.pagePoint(...cellCentre(ball % 10, Math.floor(ball / 10))));
    check(await shows(false), `${viewport}: a long press on a ball switched the pictures`);
    await game.hotKey();
    check(await shows(true), `${viewport}: the hot key no longer switches the pictures`);
    await game.hotKey();
    check(await shows(false), `${viewport}: the hot key did not switch back`);

    // Nothing of the game window lets the browser zoom on a double tap, pan or scroll (headless
    // Chromium makes no such gestures of touches, so the page's own say is read): the canvas
    // and the caption take every touch themselves, and the page does not overflow the screen.
    const held = await game.page.evaluate(() => {
      const frame = document.getElementById("kolvane-window-102");
      const style = (element) => getComputedStyle(element).touchAction;
      return { window: style(frame), canvas: style(document.getElementById("kolvane-canvas")),
               caption: style(frame.querySelector(".kolvane-caption")), page: style(document.documentElement),
               overscroll: getComputedStyle(document.documentElement).overscrollBehaviorY,
               overflow: [document.scrollingElement.scrollWidth - innerWidth, document.scrollingElement.scrollHeight - innerHeight] };
    });
    check(held.window === "none" && held.canvas === "none" && held.caption === "none" && held.page === "manipulation" &&
          held.overscroll === "none" && held.overflow.join() === "0,0",
          `${viewport}: the browser may zoom, pan or scroll: ${JSON.stringify(held)}`);
    await requireCleanLog(game);
    await game.page.close();
  }
}

const SCENARIOS = {
  density: scenarioDensity,
  rescale: scenarioRescale,
  boxes: scenarioBoxes,
  "phone-game": scenarioPhoneGame,
  tiles: scenarioTiles,
};

async function main() {
  const args = parseScenarioArguments("test_phone.js", process.argv.slice(2), ["page", "resources", "artifacts"],
                                      SCENARIOS);
  args.url = pathToFileURL(path.resolve(args.page)).href;
  const art = new Art(args.resources);
  const session = new Session(`phone-${args.scenario}`, args.artifacts);
  try {
    await session.start();
    await SCENARIOS[args.scenario](args, art, session);
    console.log(`passed: phone ${args.scenario}`);
    return 0;
  } catch (error) {
    await session.keepEvidence().catch(() => {});
    console.error(`FAILED: phone ${args.scenario}: ${error instanceof TestFailure ? error.message : error.stack}`);
    return 1;
  } finally {
    await session.close();
  }
}

main().then((status) => process.exit(status));
