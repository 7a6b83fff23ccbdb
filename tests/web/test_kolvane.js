// Scenarios of the page in headless Chromium, each in a Chromium of its own, played like a
// player by pixels and keys.
//
// Usage: node test_kolvane.js --page build/web/kolvane.html --resources res --artifacts DIR SCENARIO
//        [--probe build/web/storage_probe.html] [--step-probe build/web/record_step_probe.html]
//        [--site build/web/site --server tools/serve_site.py --python PYTHON3] [--rounds N]
//
// The storage probe serves the scenario storage; the record step's page, the site and its
// server the scenarios of the record between tabs over http (record-race, record-race-unlocked,
// record-lock-wait), whose rounds --rounds sets.
//
// Screenshots of each scenario are kept in DIR/SCENARIO/ for a person to look at, with the
// page's log when the scenario failed.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const readline = require("readline");
const { pathToFileURL } = require("url");
const {
  ABOUT_AREA, Art, BACKGROUND, EXIT_AREA, FIELD, FRAME, GRID, OFF_BOARD, RECORD_GROUP, REGISTRY, REPLAY_AREA,
  STORAGE_KEY, Session, TestFailure, areaCentre, cellCentre, check, countBalls, farMove, gameTexts, hasMarks,
  neighbours, parseScenarioArguments, playToTheEnd, poll, recordLineMatches, recordLineText, requireCleanLog,
  sameColour, scoreALine, seedRegistry, sleep,
} = require("./kolvane_page");

const TEXTS = {
  mainCaption: "Kolvane(Ulvetta 出品)",
  aboutCaption: "关于Kolvane",
  boxCaption: "提示",
  nameCaption: "请输入你的名字",
  confirmExit: "游戏还没有结束，您确认要退出吗？",
  confirmReplay: "游戏还没有结束，您确认要重新开始吗？",
  gameOver: "游戏已经结束，您确认要重新开始吗？",
  emptyName: "请您输入一个有效的名字。",
  aboutNote: "本游戏利用业余时间编写，送给喜欢动脑筋的朋友。",
};

function pixelCheck(frame, point, colour, what) {
  const shown = frame.rgb(...point);
  check(sameColour(shown, colour), `${what} at (${point}): ${shown}, expected ${colour}`);
}

// What keeps running in the page: nothing but what the scenario itself started.
async function requireIdle(game, what) {
  const before = await game.probe();
  await sleep(1200);
  const after = await game.probe();
  check(after.intervals === 0, `${what}: ${after.intervals} interval timers run`);
  check(after.timerCalls === before.timerCalls && after.frameCalls === before.frameCalls,
        `${what}: the page set ${after.timerCalls - before.timerCalls} timers and asked for ` +
        `${after.frameCalls - before.frameCalls} animation frames while the game was idle`);
}

// The game has ended: the page says so, and no timer and no listener of the page is left.
async function requireEnded(game, how) {
  await poll(() => game.ended(), 3000, `the page to show the end of the game after ${how}`);
  const left = await game.probe();
  check(left.intervals === 0 && left.timeouts === 0, `${how}: ${left.intervals} intervals and ` +
        `${left.timeouts} timeouts are left`);
  check(left.listeners === 0, `${how}: ${left.listeners} event listeners are left`);
}

// --- Scenarios ------------------------------------------------------------------------

async function scenarioWindow(args, art, session) {
  // The page asks for nothing but itself: every request it makes is noted.
  const game = await session.open(args.url);
  const requests = [];
  game.page.on("request", (request) => requests.push(request.url()));
  await game.page.reload();
  await game.waitForGame();
  check(await game.page.title() === TEXTS.mainCaption, `page title ${await game.page.title()}`);
  check(await game.fontAtFirstFrame(), "the first frame was drawn before the page's font was ready");
  const layout = await game.page.evaluate(() => {
    const canvas = document.getElementById("kolvane-canvas");
    const main = canvas.closest(".kolvane-window");
    return { css: [canvas.clientWidth, canvas.clientHeight], backing: [canvas.width, canvas.height],
             outer: [main.offsetWidth, main.offsetHeight], caption: main.querySelector(".kolvane-title").textContent };
  });
  check(layout.css.join() === "624,491" && layout.backing.join() === "624,491",
        `canvas ${layout.css} (backing ${layout.backing}), expected 624 x 491`);
  check(layout.outer.join() === "630,520", `the window measures ${layout.outer}, expected 630 x 520`);
  check(layout.caption === TEXTS.mainCaption, `caption ${layout.caption}`);

  await game.moveMouse(...OFF_BOARD);
  await sleep(100);
  const frame = await game.frame();
  await session.screenshot("new-game");
  // What the screen shows is the frame, pixel for pixel.
  const screen = await game.screenFrame();
  check(screen.width === 624 && screen.height === 491, `screenshot of ${screen.width} x ${screen.height}`);
  let differ = 0;
  for (let y = 0; y < 491; y += 3) {
    for (let x = 0; x < 624; x += 3) {
      if (!sameColour(screen.rgb(x, y), frame.rgb(x, y))) differ += 1;
    }
  }
  check(differ === 0, `${differ} pixels of the screen differ from the frame drawn on the canvas`);
  for (const [point, colour, what] of [[[5, 5], BACKGROUND, "background"], [[620, 487], BACKGROUND, "background"],
                                       [[33, 53], FRAME, "board frame"], [[445, 465], FRAME, "board frame"]])
    pixelCheck(frame, point, colour, what);
  for (const y of [70, 250, 450])
    check([39, 40, 41].some((x) => sameColour(frame.rgb(x, y), GRID)), `no vertical grid line at (40, ${y})`);
  for (const x of [50, 250, 430])
    check([59, 60, 61].some((y) => sameColour(frame.rgb(x, y), GRID)), `no horizontal grid line at (${x}, 60)`);
  for (const [area, bitmap, name] of [[REPLAY_AREA, art.replay, "Replay"], [EXIT_AREA, art.exit, "Exit"],
                                      [ABOUT_AREA, art.about, "About"]]) {
    for (const [dx, dy] of [[bitmap.width >> 1, bitmap.height >> 1], [bitmap.width >> 1, Math.floor(bitmap.height / 3)]])
      check(sameColour(frame.rgb(area[0] + dx, area[1] + dy), bitmap.rgb(dx, dy)), `the ${name} button is not drawn`);
  }
  const board = await game.board(art);
  check(!board.includes(-1), `cells that show neither the field nor a ball: ${board}`);
  check(countBalls(board) === 3, `a new game shows ${countBalls(board)} balls, expected 3`);
  // Three lines of black text on pale bands.
  for (const [left, top, width] of [[30, 20, 300], [460, 50, 100], [460, 90, 100]]) {
    let pale = 0, dark = 0;
    for (let x = left; x < left + width; ++x) {
      for (let y = top; y < top + 14; ++y) {
        const pixel = frame.rgb(x, y);
        if (sameColour(pixel, FIELD)) pale += 1;
        else if (Math.max(...pixel) < 90) dark += 1;
      }
    }
    check(pale > 100 && dark > 30, `no text line at (${left}, ${top})`);
  }

  // Hover marks follow the mouse over the board and go when it leaves.
  const empty = board.indexOf(0);
  await game.moveMouse(...cellCentre(empty % 10, Math.floor(empty / 10)));
  await poll(async () => hasMarks(await game.frame(), empty % 10, Math.floor(empty / 10)), 2000, "the hover frame");
  await game.moveMouse(...OFF_BOARD);
  await poll(async () => !hasMarks(await game.frame(), empty % 10, Math.floor(empty / 10)), 2000,
             "the hover frame to go");

  // The hand over the three buttons, the arrow elsewhere.
  const cursor = () => game.page.$eval("#kolvane-canvas", (canvas) => getComputedStyle(canvas).cursor);
  for (const area of [EXIT_AREA, REPLAY_AREA, ABOUT_AREA]) {
    await game.moveMouse(...areaCentre(area));
    await poll(async () => (await cursor()) === "pointer", 2000, "the hand cursor over a button");
    await game.moveMouse(100, 30);
    await poll(async () => (await cursor()) !== "pointer", 2000, "the arrow cursor off the buttons");
  }

  // F1 opens nothing: there is no help.
  await game.key("F1");
  await sleep(300);
  check((await game.openDialogs()).length === 0, "F1 opened a window");
  check((await game.board(art)).join() === board.join(), "F1 changed the board");

  // Idle, the page runs nothing: no timer, no animation frame.
  await requireIdle(game, "a new game");

  // The tab's icon comes from a data: address that the page makes; nothing else is asked for.
  const pageUrl = pathToFileURL(args.page).href;
  const elsewhere = requests.filter((url) => url !== pageUrl && !url.startsWith("data:"));
  check(requests.includes(pageUrl) && elsewhere.length === 0,
        `the page must load nothing but itself, it asked for:\n${elsewhere.map((url) => url.slice(0, 200)).join("\n")}`);
  await requireCleanLog(game);
}

async function scenarioClosing(args, art, session) {
  for (const how of ["Enter", "Escape", "close button", "Escape during a walk"]) {
    const game = await session.open(args.url);
    await game.waitForGame();
    if (how === "close button") {
      await game.clickSelector("#kolvane-window-102 .kolvane-close");
    } else if (how === "Escape during a walk") {
      const [start, target] = farMove(await game.stableBoard(art));
      await game.clickCell(start);
      await game.clickCell(target);
      await game.key("Escape");
    } else {
      await game.key(how);
    }
    await requireEnded(game, how);
    check((await game.openDialogs()).length === 0, `${how} asked a question`);
    await requireCleanLog(game);
    if (how === "Enter") {
      // The page's link starts the game again.
      await session.screenshot("ended");
      await Promise.all([game.page.waitForNavigation(), game.clickSelector("#kolvane-ended a")]);
      await game.waitForGame();
      check(countBalls(await game.stableBoard(art)) === 3, "the game started again shows three balls");
    }
    await game.page.close();
  }
}

async function scenarioQuestions(args, art, session) {
  const game = await session.open(args.url);
  await game.waitForGame();
  await game.moveMouse(...OFF_BOARD);
  const board = await game.stableBoard(art);

  // Exit: Esc and the close button keep the game; the game takes no click meanwhile.
  for (const [area, text] of [[EXIT_AREA, TEXTS.confirmExit], [REPLAY_AREA, TEXTS.confirmReplay]]) {
    for (const answer of ["Escape", "close button", "Cancel"]) {
      await game.click(...areaCentre(area));
      const box = await game.waitForDialog((open) => open.box, "the question");
      check(box.title === TEXTS.boxCaption && box.text === text, `box ${box.title}: ${box.text}`);
      check(box.buttons.join() === "确定,取消" && box.focused === "确定",
            `buttons ${box.buttons}, focus on ${box.focused}`);
      if (answer === "Escape") {
        await session.screenshot(area === EXIT_AREA ? "exit-question" : "replay-question");
        // Behind the box the game is disabled: a click on a ball does not select it.
        const ball = board.findIndex((code) => code > 0);
        await game.clickCell(ball);
        await sleep(200);
        check((await game.openDialogs()).length === 1, "a click behind the question closed it");
        await game.key("Escape");
        await game.waitForNoDialog();
        check(!hasMarks(await game.frame(), ball % 10, Math.floor(ball / 10)), "the game took a click behind the question");
      } else if (answer === "close button") {
        await game.clickSelector(`#${box.id} .kolvane-close`);
      } else {
        await game.clickSelector(`#${box.id} button[data-answer="2"]`);
      }
      await game.waitForNoDialog();
      check(!(await game.ended()), `${answer} on the question ended the game`);
      check((await game.stableBoard(art)).join() === board.join(), `${answer} on the question changed the board`);
    }
  }

  // Replay, answered OK: a new game of three balls.
  await game.click(...areaCentre(REPLAY_AREA));
  await game.waitForDialog((open) => open.box && open.text === TEXTS.confirmReplay, "the Replay question");
  await game.key("Enter");
  await game.waitForNoDialog();
  const replayed = await game.stableBoard(art);
  check(countBalls(replayed) === 3, `the new game shows ${countBalls(replayed)} balls`);
  check(replayed.join() !== board.join(), "Replay kept the old board");

  // Exit, answered OK with a click: the game ends.
  await game.click(...areaCentre(EXIT_AREA));
  const box = await game.waitForDialog((open) => open.box && open.text === TEXTS.confirmExit, "the Exit question");
  await game.clickSelector(`#${box.id} button[data-answer="1"]`);
  await requireEnded(game, "OK on the Exit question");
  await requireCleanLog(game);
}

async function scenarioWalk(args, art, session) {
  const game = await session.open(args.url);
  await game.waitForGame();
  for (const withHotKey of [false, true]) {
    await game.moveMouse(...OFF_BOARD);
    const board = await game.stableBoard(art);
    const [start, target, steps] = farMove(board);
    const colour = board[start];
    const other = board.findIndex((code, index) => code > 0 && index !== start);

    await game.clickCell(start);
    await game.moveMouse(...OFF_BOARD);
    await poll(async () => hasMarks(await game.frame(), start % 10, Math.floor(start / 10)), 2000,
               "the selection frame");
    await session.screenshot(`selected-${withHotKey ? "tiles" : "balls"}`);

    // The target, then at once a click on another ball (or the hot key) while the ball
    // walks, and every frame the page shows meanwhile.
    await game.clickCell(target);
    const recording = game.recordBoards(30 * steps + 500);
    await sleep(50);
    if (withHotKey) await game.hotKey();
    else await game.clickCell(other);
    await game.moveMouse(...OFF_BOARD);
    const frames = (await recording).map((centres) => art.readBoard(centres, withHotKey));

    // Frames during the walk show the ball on cells between the two.
    const walking = new Set();
    for (const shown of frames) {
      if (shown.includes(-1) || shown[start] !== 0 || shown[target] !== 0) continue;
      const moved = shown.map((code, index) => (code === colour && board[index] !== colour ? index : -1))
                         .filter((index) => index >= 0);
      if (countBalls(shown) === countBalls(board) && moved.length === 1) walking.add(moved[0]);
    }
    check(walking.size >= 2, `the ball was seen on ${walking.size} cells on its way, expected 2 or more`);

    // The turn has ended when the count changes: new balls dropped, or a line vanished.
    const after = await poll(async () => {
      const shown = await game.stableBoard(art, withHotKey);
      return countBalls(shown) !== countBalls(board) ? shown : null;
    }, 5000, "the turn to end");
    const balls = countBalls(after);
    // A new ball may drop onto the start cell, so only the target and the count tell.
    if (after[target] === colour)
      check(balls === countBalls(board) + 2, `${balls} balls after a turn without a line, expected ${countBalls(board) + 2}`);
    else
      check(balls < countBalls(board), "the ball is missing from its target and no line vanished");
    if (!withHotKey)
      check(!hasMarks(await game.frame(), other % 10, Math.floor(other / 10)), "a click during the walk selected a ball");
    await session.screenshot(`after-walk-${withHotKey ? "tiles" : "balls"}`);
    if (withHotKey) {
      await game.hotKey();
      const back = await game.stableBoard(art);
      check(back.join() === after.join(), "the board changed with the picture switch");
    }
  }
  await requireIdle(game, "after two walks");
  await requireCleanLog(game);
}

// The arrow keys that lead the keyboard's cell from one cell index to another.
function arrowsTo(here, there) {
  const dx = (there % 10) - (here % 10), dy = Math.floor(there / 10) - Math.floor(here / 10);
  return [...Array(Math.max(dx, 0)).fill("ArrowRight"), ...Array(Math.max(-dx, 0)).fill("ArrowLeft"),
          ...Array(Math.max(dy, 0)).fill("ArrowDown"), ...Array(Math.max(-dy, 0)).fill("ArrowUp")];
}

async function pressKeys(game, keys, withControl = false) {
  if (withControl) await game.page.keyboard.down("Control");
  for (const key of keys) await game.key(key);
  if (withControl) await game.page.keyboard.up("Control");
}

const marksAt = async (game, index) => hasMarks(await game.frame(), index % 10, Math.floor(index / 10));

// A whole move from the keyboard alone: the first arrow shows the keyboard's cell on the
// first cell, the arrows lead it to a ball, Space picks it up, the arrows lead on to a free
// cell, Space sends the ball there. Space during the walk picks nothing up; the page does not
// scroll with the keys; the mouse takes the marks back; N (and Ctrl+N where the browser lets
// the page have it) asks as Replay does, Q as Exit does, A opens the About box.
async function scenarioKeyboard(args, art, session) {
  const game = await session.open(args.url);
  await game.waitForGame();
  await game.moveMouse(...OFF_BOARD);
  const board = await game.stableBoard(art);
  const [start, target, steps] = farMove(board, 4);
  const colour = board[start];
  const other = board.findIndex((code, index) => code > 0 && index !== start);
  // Whether the page kept each key from the browser (a handler as a property, after the
  // page's own listeners, so that the page's count of its listeners stays its own).
  await game.page.evaluate(() => {
    window.keptKeys = [];
    window.onkeydown = (event) => window.keptKeys.push([event.key, event.defaultPrevented]);
  });

  await game.key("ArrowRight");
  await poll(() => marksAt(game, 0), 2000, "the keyboard's cell on the first cell");
  await pressKeys(game, arrowsTo(0, start));
  await poll(() => marksAt(game, start), 2000, "the keyboard's cell on the ball");
  await game.key("Space");
  await pressKeys(game, arrowsTo(start, target));
  await poll(() => marksAt(game, target), 2000, "the keyboard's cell on the target");
  check(await marksAt(game, start), "Space did not pick the ball up");
  await session.screenshot("picked-up");

  // Space sends the ball off; at once the cell goes onto another ball and Space again.
  const recording = game.recordBoards(30 * steps + 500);
  await game.key("Space");
  await pressKeys(game, [...arrowsTo(target, other), "Space"]);
  const frames = (await recording).map((centres) => art.readBoard(centres));
  check(frames.some((shown) => !shown.includes(-1) && shown[start] === 0 && shown[target] === 0),
        "no frame showed the ball on its way");
  const after = await poll(async () => {
    const shown = await game.stableBoard(art);
    return countBalls(shown) !== countBalls(board) ? shown : null;
  }, 5000, "the turn to end");
  check(after[target] === colour || countBalls(after) < countBalls(board), "the ball did not reach its cell");
  await session.screenshot("moved");
  await game.key(other % 10 > 0 ? "ArrowLeft" : "ArrowRight");
  await sleep(200);
  check(!(await marksAt(game, other)), "Space during the walk picked a ball up");
  const kept = await game.page.evaluate(() => window.keptKeys);
  check(kept.length >= 4 && kept.every(([, prevented]) => prevented),
        `the arrows and Space must not scroll the page: ${JSON.stringify(kept)}`);

  // The mouse over the board takes the marks back.
  const free = after.indexOf(0);
  await game.moveMouse(...cellCentre(free % 10, Math.floor(free / 10)));
  await poll(() => marksAt(game, free), 2000, "the marks under the mouse");
  await game.moveMouse(...OFF_BOARD);
  await poll(async () => !(await marksAt(game, free)), 2000, "the mouse's marks to go");

  // The buttons' keys ask as the buttons do; Esc on the question keeps the game.
  const shownBoard = await game.stableBoard(art);
  for (const [keys, withControl, text] of [[["KeyN"], false, TEXTS.confirmReplay], [["KeyQ"], false, TEXTS.confirmExit],
                                           [["KeyN"], true, TEXTS.confirmReplay], [["KeyQ"], true, TEXTS.confirmExit]]) {
    const name = `${withControl ? "Ctrl+" : ""}${keys[0].slice(3)}`;
    await pressKeys(game, keys, withControl);
    const box = await poll(async () => (await game.openDialogs()).find((open) => open.box) || null, 2000,
                           `the question of ${name}`).catch((error) => {
      // Browsers keep Ctrl+N and Ctrl+Q for themselves; where this one does, N and Q serve.
      if (withControl) return null;
      throw error;
    });
    if (box === null) {
      console.log(`${name}: the browser kept it`);
      continue;
    }
    check(box.text === text, `${name} asked ${box.text}, expected ${text}`);
    await game.key("Escape");
    await game.waitForNoDialog();
    check(!(await game.ended()), `Esc on the question of ${name} ended the game`);
    check((await game.stableBoard(art)).join() === shownBoard.join(), `Esc on the question of ${name} changed the board`);
  }
  await game.key("KeyA");
  await game.waitForDialog((open) => !open.box && open.title === TEXTS.aboutCaption, "the About box");
  await game.key("Escape");
  await game.waitForNoDialog();
  await game.key("KeyQ");
  await game.waitForDialog((open) => open.box && open.text === TEXTS.confirmExit, "the question of Q");
  await game.key("Enter");
  await requireEnded(game, "OK on the question of Q");
  await requireCleanLog(game);
}

async function scenarioAbout(args, art, session) {
  const game = await session.open(args.url);
  await game.waitForGame();
  await game.moveMouse(...OFF_BOARD);
  const board = await game.stableBoard(art);
  for (const [number, closeWith] of ["Escape", "close button", "OK button", "Enter"].entries()) {
    await game.click(...areaCentre(ABOUT_AREA));
    const about = await game.waitForDialog((open) => !open.box, "the About box");
    check(about.id === "kolvane-window-143" && about.title === TEXTS.aboutCaption, `About box ${about.id} ${about.title}`);
    check(about.text.includes(TEXTS.aboutNote) && about.text.includes("Kolvane是简单易玩的小游戏"),
          `the About box shows ${about.text}`);
    check(about.buttons.join() === "确定" && about.focused === "确定", `About box buttons ${about.buttons}`);
    const size = await game.page.$eval("#kolvane-window-143 .kolvane-client", (client) => [client.offsetWidth, client.offsetHeight]);
    check(size.join() === "416,167", `About box client area ${size}, expected 416 x 167`);
    if (number === 0) {
      await session.screenshot("about");
      // The game window behind the box takes no click...
      await game.clickCell(board.findIndex((code) => code > 0));
      await sleep(200);
      check((await game.openDialogs()).length === 1, "a click behind the About box closed it");
      // ...but the hot key reaches it.
      await game.hotKey();
      const tiles = await game.stableBoard(art, true);
      check(tiles.join() === board.join(), "the hot key behind the About box changed the board");
      await session.screenshot("about-with-tiles");
    }
    if (closeWith === "Escape") await game.key("Escape");
    else if (closeWith === "close button") await game.clickSelector("#kolvane-window-143 .kolvane-close");
    else if (closeWith === "OK button") await game.clickSelector("#kolvane-143-1");
    else await game.key("Enter");
    await game.waitForNoDialog();
    check(!(await game.ended()), `closing the About box with ${closeWith} ended the game`);
    if (number === 0) {
      check((await game.stableBoard(art, true)).join() === board.join(), "the pictures did not stay switched");
      await game.hotKey();
    }
  }
  check((await game.stableBoard(art)).join() === board.join(), "the About box changed the game");
  await requireIdle(game, "after the About box");
  await requireCleanLog(game);
}

// The value of name in the record's key-file text.
function recordValue(text, name) {
  const line = (text || "").split("\n").find((entry) => entry.startsWith(name + "="));
  return line ? line.slice(name.length + 1) : null;
}

async function scenarioFullGame(args, art, session) {
  const stored = `${RECORD_GROUP}\nScores=dword:fffffffb\n`;
  let game = await session.open(args.url, {
    beforeLoad: new Function(`if (!sessionStorage.getItem("seeded")) { sessionStorage.setItem("seeded", "1"); ` +
                             `localStorage.setItem(${JSON.stringify(STORAGE_KEY)}, ${JSON.stringify(stored)}); }`),
  });
  await game.waitForGame();
  await session.screenshot("record-of-minus-five");
  // A line first, so that the final score, and with it the new record, is above 0 and the
  // record line shows it; then moves that make no line until the board is full.
  const scoring = await scoreALine(game, art);
  const turns = await playToTheEnd(game, art);
  console.log(`a line vanished after ${scoring} turns, the board filled up after ${turns} more`);

  let dialog = await game.waitForDialog((open) => !open.box, "the name dialog");
  check(dialog.id === "kolvane-window-147" && dialog.title === TEXTS.nameCaption, `dialog ${dialog.id} ${dialog.title}`);
  check(dialog.focused === "确定", `the focus starts on ${dialog.focused}, expected the OK button`);
  await session.screenshot("name-dialog");

  // The hot key reaches the game window behind the dialog.
  const corner = cellCentre(0, 0);
  await game.hotKey();
  await poll(async () => art.photoCentres.has((await game.pixels([corner]))[0].join(",")), 2000, "the tiles behind the dialog");
  await game.hotKey();
  await poll(async () => art.ballCentres.has((await game.pixels([corner]))[0].join(",")), 2000, "the balls behind the dialog");

  // OK with nothing typed: the focus is on OK, so Enter presses it.
  await game.key("Enter");
  const empty = await game.waitForDialog((open) => open.box, "the empty-name box");
  check(empty.text === TEXTS.emptyName && empty.title === TEXTS.boxCaption, `box ${empty.title}: ${empty.text}`);
  await session.screenshot("empty-name");
  await game.key("Enter");
  dialog = await game.waitForDialog((open) => !open.box, "the name dialog again");
  check(dialog.focused === "确定", `after the box the focus is on ${dialog.focused}, expected the OK button`);

  // A Chinese name and more letters than the field takes: it keeps 32 UTF-16 units.
  await game.clickSelector("#kolvane-147-1000");
  await game.page.keyboard.type("张三");
  await game.page.keyboard.type("abcdefghij".repeat(4), { delay: 5 });
  const typed = await game.page.$eval("#kolvane-147-1000", (input) => input.value);
  const expectedName = "张三" + "abcdefghij".repeat(4).slice(0, 30);
  check(typed === expectedName, `the field shows ${typed}, expected ${expectedName}`);
  await session.screenshot("name-typed");
  await game.key("Enter");

  const question = await game.waitForDialog((open) => open.box && open.text === TEXTS.gameOver, "the restart question");
  check(question.title === TEXTS.boxCaption, `the restart question's caption ${question.title}`);
  const record = await game.storedRecord();
  check(recordValue(record, "username") === "expand_sz:" + expectedName,
        `stored name ${recordValue(record, "username")}, expected expand_sz:${expectedName}`);
  const scores = recordValue(record, "Scores");
  check(/^dword:[0-9a-f]{8}$/.test(scores || "") && parseInt(scores.slice(6), 16) > 0 &&
        parseInt(scores.slice(6), 16) < 500, `stored score ${scores}, expected the final score of one line`);
  const finalScore = parseInt(scores.slice(6), 16);
  await session.screenshot("restart-question");
  await game.key("Enter");
  await game.waitForNoDialog();
  check(countBalls(await game.stableBoard(art)) === 3, "the new game shows three balls");
  const recordLine = await game.frame();

  // The record line shows the new record at once, and again after a reload, which reads
  // it back from the storage.
  const line = await recordLineText(game, expectedName, finalScore);
  check(await recordLineMatches(game, recordLine, line), "the record line does not show the new record");
  await game.page.reload();
  await game.waitForGame();
  const reloaded = await game.frame();
  check(await recordLineMatches(game, reloaded, line),
        `after a reload the record line does not show the stored name; the storage holds ${await game.storedRecord()}`);
  await session.screenshot("reloaded");
  // The whole game ran under the page's Content-Security-Policy, which refused nothing.
  check(await game.page.$('meta[http-equiv="Content-Security-Policy"]') !== null, "the page has no policy");
  check(game.policyViolations().length === 0, `the policy refused:\n${game.policyViolations().join("\n")}`);
  await requireCleanLog(game);
}

// A game against a record of -5 in storage that is full: the name field takes an input
// method's text and a paste cut at 32 UTF-16 units without splitting a pair; the record is
// shown for the rest of the run but not kept, and nothing tells the player.
async function scenarioFullGameUnkept(args, art, session) {
  const stored = `${RECORD_GROUP}\nScores=dword:fffffffb\n`;
  const game = await session.open(args.url, {
    beforeLoad: new Function(`if (!sessionStorage.getItem("seeded")) { sessionStorage.setItem("seeded", "1"); ` +
                             `localStorage.setItem(${JSON.stringify(STORAGE_KEY)}, ${JSON.stringify(stored)}); } ` +
                             `(${fillStorage})();`),
  });
  await game.waitForGame();
  await scoreALine(game, art);
  await playToTheEnd(game, art);
  await game.waitForDialog((open) => !open.box, "the name dialog");

  // An input method composes a character, then commits it; then 20 characters beyond the
  // Basic Multilingual Plane are pasted, of which 15 fit (each takes two units).
  await game.clickSelector("#kolvane-147-1000");
  const cdp = await game.page.target().createCDPSession();
  await cdp.send("Input.imeSetComposition", { text: "zhang", selectionStart: 5, selectionEnd: 5 });
  await cdp.send("Input.insertText", { text: "张" });
  await cdp.send("Input.insertText", { text: "😀".repeat(20) });
  const expectedName = "张" + "😀".repeat(15);
  await poll(async () => (await game.page.$eval("#kolvane-147-1000", (input) => input.value)) === expectedName, 2000,
             `the field to show ${expectedName}`);
  await session.screenshot("name-pasted");
  await game.key("Enter");

  // The write fails unseen: the next thing the player sees is the restart question.
  const question = await game.waitForDialog((open) => open.box, "the restart question");
  check(question.text === TEXTS.gameOver, `after the name the player sees ${question.text}`);
  check(await game.storedRecord() === stored, "the stored record changed in full storage");
  await game.key("Escape");
  await game.waitForNoDialog();
  // From the next repaint on (the mouse off the board and then over a cell, so that the
  // hover cell changes wherever the mouse was), the record line shows the new holder, the
  // name shortened to fit the line; one line's score has two or three digits, and the line
  // up to the end of the name is the one of either length.
  await game.moveMouse(...OFF_BOARD);
  await game.moveMouse(...cellCentre(3, 3));
  const starts = [];
  for (const score of [99, 999]) {
    const line = await recordLineText(game, expectedName, score);
    starts.push(line.slice(0, line.indexOf(",分数：")));
  }
  await poll(async () => {
    const frame = await game.frame();
    for (const start of starts) {
      if (await recordLineMatches(game, frame, start, true)) return true;
    }
    return false;
  }, 2000, `the new record on the record line for the rest of the run (${starts.join(" or ")})`);
  await session.screenshot("record-not-kept");

  await game.page.reload();
  await game.waitForGame();
  check(await recordLineMatches(game, await game.frame(), "还没有最高纪录者，党把希望寄托在你身上了。"),
        "after a reload the record line must show no record: it was not kept");
  await requireCleanLog(game);
}

// A browser without Uint8Array.fromBase64 (older than 2025's) decodes the page's font and
// WebAssembly with atob instead; the game starts alike. One that cannot inflate the
// WebAssembly (no DecompressionStream) does not start it, and the page says so.
async function scenarioNoFromBase64(args, art, session) {
  const game = await session.open(args.url, { beforeLoad: () => { delete Uint8Array.fromBase64; } });
  await game.waitForGame();
  check(await game.page.evaluate(() => Uint8Array.fromBase64 === undefined), "the page still has Uint8Array.fromBase64");
  await game.moveMouse(...OFF_BOARD);
  check(countBalls(await game.stableBoard(art)) === 3, "the game does not start with three balls");
  check(await game.fontAtFirstFrame(), "the first frame was drawn before the page's font was ready");
  await requireCleanLog(game);

  const old = await session.open(args.url, { beforeLoad: () => { delete window.DecompressionStream; } });
  await old.page.waitForSelector("#kolvane-failed", { visible: true, timeout: 15000 });
  check(await old.page.$("#kolvane-canvas") === null, "a game window opened without the program");
}

// The page's Content-Security-Policy is in force (the other scenarios play under it and say
// that it refused nothing): a script and a style put into the page are refused, and said,
// while the game plays; without 'wasm-unsafe-eval' the program cannot start, and the page
// says so.
async function scenarioPolicy(args, art, session) {
  const original = fs.readFileSync(args.page, "latin1");
  const copy = (name, text) => {
    const file = path.join(session.artifacts, name);
    fs.writeFileSync(file, text, "latin1");
    return pathToFileURL(file).href;
  };
  const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(original);
  check(policy && policy[1].includes(" 'wasm-unsafe-eval'") && !policy[1].includes("unsafe-inline"),
        `the page's policy: ${policy && policy[1]}`);

  const injected = copy("injected.html", original.replace("</body>", '<script>window.kolvaneInjected = true;</script>\n' +
                        '<p id="kolvane-injected" style="color: rgb(255, 0, 0)">injected</p>\n</body>'));
  const game = await session.open(injected);
  await game.waitForGame();
  await game.moveMouse(...OFF_BOARD);
  check(countBalls(await game.stableBoard(art)) === 3, "the game does not start with three balls");
  check(await game.page.evaluate(() => window.kolvaneInjected === undefined), "a script put into the page ran");
  check(await game.page.$eval("#kolvane-injected", (element) => getComputedStyle(element).color) !== "rgb(255, 0, 0)",
        "a style attribute put into the page took effect");
  const refused = await poll(() => (game.policyViolations().length >= 2 ? game.policyViolations() : null), 3000,
                             "the page to report what its policy refused");
  check(refused.length === 2 && refused.some((line) => line.includes("inline (script-src-elem)")) &&
        refused.some((line) => line.includes("inline (style-src-attr)")), `the policy refused:\n${refused.join("\n")}`);

  const noWasm = await session.open(copy("no-wasm-unsafe-eval.html", original.replace(" 'wasm-unsafe-eval'", "")));
  await noWasm.page.waitForSelector("#kolvane-failed", { visible: true, timeout: 15000 });
  check(await noWasm.page.$("#kolvane-canvas") === null, "a game window opened without its program");
  check(noWasm.policyViolations().some((line) => line.includes("wasm-eval (script-src)")),
        `the policy refused:\n${noWasm.policyViolations().join("\n")}`);
}

async function scenarioScale(args, art, session) {
  // Two device pixels to a CSS pixel: every window pixel is a square of 2 × 2 device
  // pixels of one colour, never a blend of its neighbours.
  const sharp = await session.open(args.url, { viewport: [800, 600, 2] });
  await sharp.waitForGame();
  await sharp.moveMouse(...OFF_BOARD);
  const board = await sharp.stableBoard(art);
  const backing = await sharp.page.$eval("#kolvane-canvas", (canvas) => [canvas.width, canvas.height,
                                                                          canvas.clientWidth, canvas.clientHeight]);
  check(backing.join() === "1248,982,624,491", `canvas ${backing}, expected 1248 x 982 device pixels on 624 x 491`);
  const ball = board.findIndex((code) => code > 0);
  const [left, top] = cellCentre(ball % 10, Math.floor(ball / 10)).map((centre) => centre - 24);
  // Device pixels that differ from the others of their window pixel's square, over a
  // square of window pixels.
  const split = (left, top, size) => sharp.page.evaluate((left, top, size) => {
    const canvas = document.getElementById("kolvane-canvas");
    const data = canvas.getContext("2d").getImageData(left * 2, top * 2, size * 2, size * 2).data;
    let count = 0;
    for (let y = 0; y < size * 2; y += 2) {
      for (let x = 0; x < size * 2; x += 2) {
        const at = (y * size * 2 + x) * 4;
        for (const [dx, dy] of [[1, 0], [0, 1], [1, 1]]) {
          const other = ((y + dy) * size * 2 + x + dx) * 4;
          if (data[at] !== data[other] || data[at + 1] !== data[other + 1] || data[at + 2] !== data[other + 2]) count += 1;
        }
      }
    }
    return count;
  }, left, top, size);
  const blurred = await split(left, top, 48);
  check(blurred === 0, `${blurred} device pixels around a ball differ from the window pixel they show`);
  // The texts are drawn at the screen's resolution: their glyphs have edges finer than a
  // window pixel.
  const fine = await split(460, 50, 16);
  check(fine > 20, `the score line is a copy of its window pixels (${fine} finer device pixels)`);
  await session.screenshot("two-device-pixels");
  await requireCleanLog(sharp);
  await sharp.page.close();

  // A screen too small for the window: the whole window shrinks, and a click still lands on
  // the cell under it.
  const small = await session.open(args.url, { viewport: [360, 320, 1] });
  await small.waitForGame();
  const shown = await small.page.$eval("#kolvane-canvas", (canvas) => {
    const bounds = canvas.getBoundingClientRect();
    return [bounds.left, bounds.top, bounds.right, bounds.bottom];
  });
  check(shown[0] >= 0 && shown[1] >= 0 && shown[2] <= 360 && shown[3] <= 320,
        `the window does not fit the screen: its canvas covers ${shown.map(Math.round)}`);
  const smallBoard = await small.stableBoard(art);
  const target = smallBoard.findIndex((code) => code > 0);
  await small.clickCell(target);
  await small.moveMouse(...OFF_BOARD);
  await poll(async () => hasMarks(await small.frame(), target % 10, Math.floor(target / 10)), 2000,
             "the selection frame on the shrunk window");
  await session.screenshot("small-screen");
  await requireCleanLog(small);
}

// Storage that the browser refuses: reaching IndexedDB or local storage throws, as where
// storage is turned off.
function refuseStorage() {
  for (const name of ["indexedDB", "localStorage"]) {
    Object.defineProperty(window, name, {
      get() { throw new DOMException("The page may not use storage.", "SecurityError"); },
    });
  }
}

// A browser without IndexedDB (local storage it has).
function withoutIndexedDB() {
  Object.defineProperty(window, "indexedDB", { value: undefined });
}

// Full storage: every write throws, as when the quota is used up.
function fillStorage() {
  const full = function () {
    throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
  };
  IDBObjectStore.prototype.put = full;
  IDBObjectStore.prototype.add = full;
  Storage.prototype.setItem = full;
}

// A clock that stands at 2026-01-02 03:04:05, local time.
function stopClock() {
  const RealDate = Date;
  const fixed = new RealDate(2026, 0, 2, 3, 4, 5).getTime();
  Date = class extends RealDate {
    constructor(...args) { if (args.length === 0) super(fixed); else super(...args); }
    static now() { return fixed; }
  };
}

// Runs the storage probe once with the page's registry store holding entries and local
// storage holding earlier (each [key, value] pairs), and the given script run before the
// page's own; answers what it printed and what each holds after. The storage is set up,
// and read after, in the probe's own page: Chromium now and then gives a tab of a file://
// page a local storage apart from the other tabs', so a second tab could see another
// storage than the probe's.
async function probeStorage(session, args, entries, earlier, beforeLoad) {
  const setUp = new Function(`window.__kolvaneStorage = localStorage; window.__kolvaneDatabases = indexedDB;
    localStorage.clear();
    for (const [key, value] of ${JSON.stringify(earlier)}) localStorage.setItem(key, value);
    (${seedRegistry(entries)})();
    (${beforeLoad})();`);
  const probe = await session.open(pathToFileURL(path.resolve(args.probe)).href, { probe: false, beforeLoad: setUp });
  await poll(() => probe.logs.some((line) => line.endsWith("probe done")), 10000, "the probe to finish");
  const printed = {};
  for (const line of probe.logs) {
    const match = /^console\.log: (usable|state|text|replaced) ?(.*)$/.exec(line);
    if (match) printed[match[1]] = match[2];
  }
  // Through the storage taken before the case's script could hide it.
  const stored = await probe.page.evaluate((registry) => new Promise((resolve, reject) => {
    const local = window.__kolvaneStorage;
    const earlier = {};
    for (let index = 0; index < local.length; ++index) {
      const key = local.key(index);
      earlier[key] = local.getItem(key);
    }
    const open = window.__kolvaneDatabases.open(registry.database, registry.version);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const entries = {};
      const read = open.result.transaction(registry.store).objectStore(registry.store).openCursor();
      read.onsuccess = () => {
        if (!read.result) {
          open.result.close();
          resolve({ entries, earlier });
          return;
        }
        entries[read.result.key] = read.result.value;
        read.result.continue();
      };
    };
  }), REGISTRY);
  await probe.page.close();
  return { printed, stored: stored.entries, earlier: stored.earlier };
}

async function scenarioStorage(args, art, session) {
  check(args.probe, "the storage scenario needs --probe");
  const written = "[HKEY_LOCAL_MACHINE\\Software]\nnew=sz:值\n";
  const key = REGISTRY.key;
  const aside = `${key}.unreadable-20260102-030405`;
  const earlierRecord = `${RECORD_GROUP}\nusername=expand_sz:小明\nScores=dword:000004b0\n`;
  const cases = [
    { name: "nothing stored", entries: [], state: "missing", replaced: "1", after: { [key]: written } },
    { name: "a key file", entries: [[key, "[A]\nx=sz:y\n"]], state: "read", text: "[A]\\nx=sz:y\\n", replaced: "1",
      after: { [key]: written } },
    { name: "an unpaired surrogate", entries: [[key, "\uD800[A]"]], state: "unreadable", replaced: "1",
      after: { [key]: written, [aside]: "\uD800[A]" } },
    { name: "an unreadable text whose aside name is taken", entries: [[key, "\uDC00"], [aside, "older"]],
      state: "unreadable", replaced: "1", after: { [key]: written, [aside]: "older", [`${aside}-2`]: "\uDC00" } },
    { name: "more than a mebibyte", entries: [[key, "x".repeat((1 << 20) + 1)]], state: "too-large", replaced: "1",
      after: { [key]: written, [aside]: "x".repeat((1 << 20) + 1) } },
    { name: "a value that is not text", entries: [[key, 1200]], state: "unreadable", replaced: "1",
      after: { [key]: written, [aside]: 1200 } },
    { name: "full storage", entries: [[key, "\uD800"]], beforeLoad: fillStorage, state: "unreadable", replaced: "0",
      after: { [key]: "\uD800" } },
    { name: "refused storage", entries: [[key, "[A]\n"]], beforeLoad: refuseStorage, state: "unreadable", usable: "0",
      replaced: "0", after: { [key]: "[A]\n" } },
    { name: "a browser without IndexedDB", entries: [], earlier: [[STORAGE_KEY, earlierRecord]],
      beforeLoad: withoutIndexedDB, state: "unreadable", usable: "0", replaced: "0", after: {} },
    // An earlier build's record in local storage is read while the database holds none; a
    // text in the database hides it.
    { name: "an earlier build's record", entries: [], earlier: [[STORAGE_KEY, earlierRecord]], state: "read",
      text: earlierRecord.replace(/\\/g, "\\\\").replace(/\n/g, "\\n"), replaced: "1", after: { [key]: written } },
    { name: "an earlier build's record behind a newer one", entries: [[key, "[A]\n"]],
      earlier: [[STORAGE_KEY, earlierRecord]], state: "read", text: "[A]\\n", replaced: "1", after: { [key]: written } },
  ];
  for (const entry of cases) {
    const beforeLoad = entry.beforeLoad
      ? new Function(`(${stopClock})(); (${entry.beforeLoad})();`) : new Function(`(${stopClock})();`);
    const result = await probeStorage(session, args, entry.entries, entry.earlier || [], beforeLoad);
    check(result.printed.usable === (entry.usable || "1"), `${entry.name}: usable ${result.printed.usable}`);
    check(result.printed.state === entry.state, `${entry.name}: the store read ${result.printed.state}, expected ${entry.state}`);
    if (entry.text) check(result.printed.text === entry.text, `${entry.name}: the store read ${result.printed.text}`);
    check(result.printed.replaced === entry.replaced, `${entry.name}: replaced ${result.printed.replaced}`);
    const keys = Object.keys(result.stored).sort();
    check(keys.join() === Object.keys(entry.after).sort().join(), `${entry.name}: the storage holds ${keys}`);
    for (const [name, value] of Object.entries(entry.after))
      check(result.stored[name] === value, `${entry.name}: ${name} holds ${String(result.stored[name]).slice(0, 80)}`);
    // A text stored is copied to local storage, where earlier builds read it.
    const earlierAfter = Object.fromEntries(entry.earlier || []);
    if (entry.replaced === "1") earlierAfter[STORAGE_KEY] = written;
    check(JSON.stringify(result.earlier) === JSON.stringify(earlierAfter),
          `${entry.name}: local storage holds ${JSON.stringify(result.earlier).slice(0, 200)}`);
  }

  // A stored record shows on the record line; one that is not a key file, and storage that
  // the browser refuses, start the game as with no record, and it plays on.
  const noRecordLine = "还没有最高纪录者，党把希望寄托在你身上了。";
  const seed = (text) => seedRegistry([[REGISTRY.key, text]]);
  // The record's group lacks its closing bracket.
  const malformed = `${RECORD_GROUP.slice(0, -1)}\nScores=dword:00000064\n`;
  for (const [name, beforeLoad, lineFor] of [
    ["a stored record", seed(`${RECORD_GROUP}\nusername=expand_sz:小明 Ann\nScores=dword:000004b0\n`),
     (game) => recordLineText(game, "小明 Ann", 1200)],
    ["a malformed record", seed(malformed), async () => noRecordLine],
    ["refused storage", refuseStorage, async () => noRecordLine]]) {
    const game = await session.open(args.url, { beforeLoad });
    await game.waitForGame();
    await game.moveMouse(...OFF_BOARD);
    const board = await game.stableBoard(art);
    check(countBalls(board) === 3, `${name}: the game starts with ${countBalls(board)} balls`);
    const line = await lineFor(game);
    check(await recordLineMatches(game, await game.frame(), line), `${name}: the record line does not show ${line}`);
    const [start, target] = farMove(board, 1);
    await game.clickCell(start);
    await game.clickCell(target);
    await poll(async () => countBalls(await game.stableBoard(art)) !== 3, 5000, `${name}: a turn`);
    check((await game.openDialogs()).length === 0, `${name}: the game showed a box`);
    await session.screenshot(name.replace(/ /g, "-"));
    await requireCleanLog(game);
    await game.page.close();
  }
}

// Seeds the storage with a record of -5 unless another tab has stored something already.
function seedMinusFive() {
  return new Function(`if (localStorage.getItem(${JSON.stringify(STORAGE_KEY)}) === null) ` +
                      `localStorage.setItem(${JSON.stringify(STORAGE_KEY)}, ` +
                      `${JSON.stringify(`${RECORD_GROUP}\nScores=dword:fffffffb\n`)});`);
}

// Plays the game in tab to its end, with a line first when scoring, and waits for the name
// dialog, where it clicks into the name field; a tab behind another would wait a second for
// every timer tick. Tabs that play at once stay where they are (front false), and the field
// is left to the caller: a tab behind another draws no frame, which a click on an element
// waits for.
async function playToTheNameDialog(game, art, scoring, front = true) {
  if (front) await game.page.bringToFront();
  if (scoring) await scoreALine(game, art);
  await playToTheEnd(game, art);
  await game.waitForDialog((open) => !open.box, "the name dialog");
  if (front) await game.clickSelector("#kolvane-147-1000");
}

// The score of a stored key-file text.
function storedScore(text) {
  const scores = recordValue(text, "Scores");
  check(/^dword:[0-9a-f]{8}$/.test(scores || ""), `stored score ${scores}`);
  return parseInt(scores.slice(6), 16) | 0;
}

// Two tabs, both started against a record of -5: the first ends with 0 and asks for a
// name; before it is confirmed, the second ends with a line's score and stores it. The
// first tab's record line shows that record at once, and the name confirmed after it
// stores nothing: the better record stays. A record that a tab stores later shows too.
async function scenarioTwoTabs(args, art, session) {
  const first = await session.open(args.url, { beforeLoad: seedMinusFive() });
  await first.waitForGame();
  const second = await session.open(args.url, { beforeLoad: seedMinusFive() });
  await second.waitForGame();

  await playToTheNameDialog(first, art, false);
  await first.page.keyboard.type("甲");
  await playToTheNameDialog(second, art, true);
  await second.page.keyboard.type("乙");
  await second.key("Enter");
  await second.waitForDialog((open) => open.box && open.text === TEXTS.gameOver, "the second tab's restart question");
  const stored = await second.storedRecord();
  check(recordValue(stored, "username") === "expand_sz:乙", `the second tab stored ${stored}`);
  const score = storedScore(stored);
  check(score > 0, `the second tab's score ${score}`);
  await second.key("Escape");
  await second.waitForNoDialog();

  // The first tab, its name dialog still open, shows the second tab's record. Chromium
  // tells the other tab of a change a little later, later still on a busy machine.
  await first.page.bringToFront();
  const line = await recordLineText(first, "乙", score);
  await poll(async () => recordLineMatches(first, await first.frame(), line), 15000,
             "the first tab's record line to show the second tab's record")
    .catch(async (failure) => {
      throw new TestFailure(`${failure.message}; the first tab's storage holds ${await first.storedRecord()}`);
    });
  await session.screenshot("the-other-tabs-record");
  await first.key("Enter");
  await first.waitForDialog((open) => open.box && open.text === TEXTS.gameOver, "the first tab's restart question");
  check(await first.storedRecord() === stored, `the first tab's 0 replaced the better record: ${await first.storedRecord()}`);
  await first.key("Escape");
  await first.waitForNoDialog();
  check(await recordLineMatches(first, await first.frame(), line), "the first tab's record line lost the better record");

  // A record that a tab stores later shows in the other at once.
  const later = `${RECORD_GROUP}\nusername=expand_sz:丙\nScores=dword:77359400\n`;
  await second.storeRecord(later);
  const laterLine = await recordLineText(first, "丙", 2000000000);
  await poll(async () => recordLineMatches(first, await first.frame(), laterLine), 15000,
             "the first tab's record line to show the record stored later");
  await session.screenshot("a-later-record");
  await requireCleanLog(first);
  await requireCleanLog(second);
}

// While another tab holds the record's lock (navigator.locks), a game that ends above the
// record waits two seconds for it, then stores nothing and says so on the console; the
// player sees the restart question as always.
async function scenarioRecordLock(args, art, session) {
  const game = await session.open(args.url, { beforeLoad: seedMinusFive() });
  await game.waitForGame();
  const holder = await session.open(args.url, { beforeLoad: seedMinusFive() });
  await holder.waitForGame();
  await holder.page.evaluate(() => new Promise((taken) => {
    navigator.locks.request("kolvane/Ulvetta.Kolvane.TopUser", () => {
      taken();
      return new Promise((release) => { window.releaseRecordLock = release; });
    });
  }));
  const stored = await game.storedRecord();

  await playToTheNameDialog(game, art, false);
  await game.page.keyboard.type("甲");
  await game.key("Enter");
  await game.waitForDialog((open) => open.box && open.text === TEXTS.gameOver, "the restart question", 6000);
  check(await game.storedRecord() === stored, `a record was stored without the lock: ${await game.storedRecord()}`);
  // Standard error, which the page writes to the console.
  const said = game.logs.filter((line) => line.includes("kolvane: the new record was not stored"));
  check(said.length === 1 && said[0].endsWith("kolvane: the new record was not stored: another game kept the record locked"),
        "the console must say once that the record was not stored:\n" + game.logs.join("\n"));
  await requireCleanLog(game);
  await game.key("Escape");
  await game.waitForNoDialog();
  await holder.page.evaluate(() => window.releaseRecordLock());
  await requireCleanLog(holder);
}

// --- The record between tabs: games that store at once, the lock, an earlier build ------

const MINUS_FIVE = `${RECORD_GROUP}\nScores=dword:fffffffb\n`;
const RECORD_STEP_OVER = (open) => open.box && open.text === TEXTS.gameOver;

function recordText(name, score) {
  return `${RECORD_GROUP}\nusername=expand_sz:${name}\nScores=dword:${(score >>> 0).toString(16).padStart(8, "0")}\n`;
}

// tools/serve_site.py serving a copy of the installable site on 127.0.0.1, as a host
// serves it, with further pages beside it (extra: [file, name] pairs); answers the page's
// address, the folder's (root) and the server, which stop() ends.
async function servePage(args, extra = []) {
  check(args.server && args.python && args.site, `${args.scenario} needs --server, --python and --site`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kolvane-served-"));
  for (const name of fs.readdirSync(args.site)) fs.copyFileSync(path.join(args.site, name), path.join(folder, name));
  for (const [file, name] of extra) fs.copyFileSync(file, path.join(folder, name));
  const server = childProcess.spawn(args.python, [args.server, folder, "--port", "0"],
                                    { stdio: ["ignore", "pipe", "pipe"] });
  const log = [];
  readline.createInterface({ input: server.stderr }).on("line", (line) => log.push(line));
  const address = await new Promise((resolve, reject) => {
    readline.createInterface({ input: server.stdout }).once("line", resolve);
    server.once("exit", (status) => reject(new TestFailure(`the server ended (${status}): ${log}`)));
  });
  check(/^http:\/\/127\.0\.0\.1:[0-9]+\/$/.test(address), `the server printed ${address}`);
  return {
    url: `${address}index.html`,
    root: address,
    stop: async () => {
      if (server.exitCode === null) {
        const ended = new Promise((resolve) => server.once("exit", resolve));
        server.kill("SIGINT");
        await ended;
      }
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

// Rounds of a scenario: --rounds, or the scenario's own number.
function roundsOf(args, fallback) {
  const rounds = args.rounds ? Number(args.rounds) : fallback;
  check(Number.isInteger(rounds) && rounds > 0, `--rounds ${args.rounds}`);
  return rounds;
}

// Tabs, each started against the stored record of -5 and played at once to its name
// dialog, where the name is typed: scoring(index) says which make a line first (a score
// above 0); the others end with 0. Answers the tabs.
async function gamesAtTheirNameDialogs(session, url, art, names, scoring, beforeLoad = null) {
  const tabs = [];
  for (const name of names) {
    const game = await session.open(url, { beforeLoad, window: true });
    await game.waitForGame();
    game.playerName = name;
    tabs.push(game);
  }
  await Promise.all(tabs.map(async (game, index) => {
    if (scoring(index)) await scoreALineInSomeGame(game, art);
    await playToTheNameDialog(game, art, false, false);
    await game.clickSelector("#kolvane-147-1000");
    await game.page.keyboard.type(game.playerName);
    const typed = await game.page.$eval("#kolvane-147-1000", (field) => field.value);
    check(typed === game.playerName, `the name field shows ${typed}, expected ${game.playerName}`);
  }));
  return tabs;
}

// A record stored from game's tab where any build of the page keeps it (IndexedDB now,
// local storage before), so that a scenario also runs against an earlier build.
async function storeForAnyBuild(game, text) {
  await game.storeRecord(text);
  await game.page.evaluate((key, value) => localStorage.setItem(key, value), STORAGE_KEY, text);
}

// The stored text whose holder is name, wherever the build keeps it; fails, saying what is
// stored, when there is none.
async function requireStoredHolder(game, name, what) {
  const texts = [(await game.registryEntries())[REGISTRY.key],
                 await game.page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY)];
  const stored = texts.find((text) => recordValue(text, "username") === `expand_sz:${name}`);
  check(stored, `${what}: the better game's record was lost: the store holds ` +
        (texts.find((text) => recordValue(text, "username") !== null) || texts[0]));
  return stored;
}

// Plays until a line vanishes, as scoreALine; now and then the board fills up first, and the
// game, ended with 0, then is left without a name, and a new one is played.
async function scoreALineInSomeGame(game, art, gamesAllowed = 3) {
  for (let played = 1; ; ++played) {
    try {
      return await scoreALine(game, art);
    } catch (failure) {
      const dialogs = await game.openDialogs();
      if (!(failure instanceof TestFailure) || played === gamesAllowed || dialogs.length === 0) throw failure;
      await game.clickMiddle(`#${dialogs[dialogs.length - 1].id} .kolvane-close`);
      const question = await game.waitForDialog(RECORD_STEP_OVER, "the restart question");
      await game.clickMiddle(`#${question.id} button[data-answer="1"]`);
      await game.waitForNoDialog();
    }
  }
}

// The record that a tab of the page opened now shows: it must be the named holder's.
async function requireFreshTabShows(session, url, name, score, what) {
  const fresh = await session.open(url);
  await fresh.waitForGame();
  await fresh.moveMouse(...OFF_BOARD);
  const line = await recordLineText(fresh, name, score);
  const shown = await recordLineMatches(fresh, await fresh.frame(), line);
  if (!shown) await session.screenshot(`${what.replace(/[^a-z0-9]+/gi, "-")}-fresh-tab`);
  await fresh.page.close();
  check(shown, `${what}: a fresh tab does not show the better record, ${name} with ${score}`);
}

// The restart question declined, the record line of game, from its next repaint on (the
// mouse off the board and then over a cell, so that the hover cell changes), shows the named
// holder's record.
async function requireRecordLineShows(game, name, score, what) {
  const question = await game.waitForDialog(RECORD_STEP_OVER, `${what}: the restart question`, 8000);
  await game.clickMiddle(`#${question.id} button[data-answer="2"]`);
  await game.waitForNoDialog();
  await game.moveMouse(...OFF_BOARD);
  await game.moveMouse(...cellCentre(3, 3));
  const line = await recordLineText(game, name, score);
  await poll(async () => recordLineMatches(game, await game.frame(), line), 5000,
             `${what}: its record line to show the better record, ${name} with ${score}`);
}

// Pairs of tabs end their games at the same moment: both were started against a record of
// -5, one ends with 0 and the other with a line's score, and both players confirm their
// names at once. Whichever tab stores first, the better record stays: a fresh tab shows it,
// and so does the other tab's record line from its next repaint on. The tabs of a few
// rounds (each in a window of its own) are played to their name dialogs at once; before
// each round the stored record is set back to -5, as each of its tabs read it at its start.
// Without navigator.locks (unlocked), each game says once that it stores its record
// without the lock.
async function raceRounds(args, art, session, url, { rounds, unlocked = false }) {
  const beforeLoad = unlocked ? () => { delete Navigator.prototype.locks; } : null;
  const keeper = await session.open(url, { beforeLoad });
  await keeper.waitForGame();
  const batch = 4;
  for (let from = 0; from < rounds; from += batch) {
    const count = Math.min(batch, rounds - from);
    const names = [];
    for (let round = from; round < from + count; ++round) names.push(`甲${round}`, `乙${round}`);
    await storeForAnyBuild(keeper, MINUS_FIVE);
    const tabs = await gamesAtTheirNameDialogs(session, url, art, names, (index) => index % 2 === 1, beforeLoad);
    for (let pair = 0; pair < count; ++pair) {
      const round = from + pair;
      const [lower, better] = [tabs[2 * pair], tabs[2 * pair + 1]];
      await storeForAnyBuild(keeper, MINUS_FIVE);
      // Both at once; which of the two clicks goes first changes from round to round.
      const first = round % 2 === 0 ? lower : better;
      const second = first === lower ? better : lower;
      await Promise.all([first.clickMiddle("#kolvane-147-1"), second.clickMiddle("#kolvane-147-1")]);
      await Promise.all([lower, better].map((game) => game.waitForDialog(RECORD_STEP_OVER, "the restart question", 8000)));
      const stored = await requireStoredHolder(keeper, better.playerName, `round ${round + 1}`);
      const score = storedScore(stored);
      check(score > 0, `round ${round + 1}: the better game stored ${score}`);
      await requireFreshTabShows(session, url, better.playerName, score, `round ${round + 1}`);
      await requireRecordLineShows(lower, better.playerName, score, `round ${round + 1}: the lower game`);
      for (const game of [lower, better]) {
        if (unlocked) {
          const said = game.logs.filter((entry) => entry.includes("kolvane: the record's lock could not be taken"));
          check(said.length === 1, `round ${round + 1}: ${game.playerName} said ${said.length} times that ` +
                "it stored its record without the lock:\n" + game.logs.join("\n"));
        }
        await requireCleanLog(game);
        await game.page.close();
      }
    }
  }
  console.log(`${rounds} rounds of two games storing their records at once${unlocked ? " without the lock" : ""}: ` +
              "the better record stayed in every round");
  await requireCleanLog(keeper);
}

// Over http on 127.0.0.1, from disk, and over http without navigator.locks.
async function scenarioRecordRace(args, art, session) {
  const served = await servePage(args);
  try {
    await raceRounds(args, art, session, served.url, { rounds: roundsOf(args, 20) });
  } finally {
    await served.stop();
  }
}

async function scenarioRecordRaceFromDisk(args, art, session) {
  await raceRounds(args, art, session, args.url, { rounds: roundsOf(args, 20) });
}

async function scenarioRecordRaceUnlocked(args, art, session) {
  const served = await servePage(args);
  try {
    await raceRounds(args, art, session, served.url, { rounds: roundsOf(args, 12), unlocked: true });
  } finally {
    await served.stop();
  }
}

// In the page: the registry's text stored where any build of the page keeps it (this one's
// IndexedDB, earlier builds' local storage), and then the record's lock that the page holds
// (window.heldRecordLock) let go, as a game lets go of it once it has stored its record.
function storeAndLetGo(registry, storageKey, text) {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open(registry.database, registry.version);
    open.onupgradeneeded = () => open.result.createObjectStore(registry.store);
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const database = open.result;
      const transaction = database.transaction(registry.store, "readwrite");
      transaction.objectStore(registry.store).put(text, registry.key);
      transaction.onabort = () => reject(transaction.error);
      transaction.oncomplete = () => {
        database.close();
        localStorage.setItem(storageKey, text);
        window.heldRecordLock();
        resolve();
      };
    };
  });
}

// The lock itself, in pages that run the game's record step when asked (record_step_probe):
// the scenario's tab holds the record's lock while another tab's step, offering 0 over the
// stored -5, waits for it; the scenario's tab stores a better record and lets go. The step,
// which has the lock next, must read that record and keep it. The record of -5 is stored
// again before each round. The store is written where any build of the page keeps it, so
// that the scenario runs unchanged against an earlier build's pages, which kept the record
// in local storage and read it too early in some rounds, and lost it.
async function scenarioRecordLockWait(args, art, session) {
  check(args["step-probe"], "the scenario record-lock-wait needs --step-probe");
  const rounds = roundsOf(args, 100);
  // The step's page has no icon of its own: the browser asks for the site's favicon.ico.
  const served = await servePage(args, [[args["step-probe"], "record-step.html"],
                                        [path.join(args.site, "icon-192.png"), "favicon.ico"]]);
  try {
    const url = `${served.root}record-step.html`;
    const tabs = [];
    for (let index = 0; index < 2; ++index) {
      const tab = await session.open(url, { probe: false });
      await poll(() => tab.logs.some((line) => line.endsWith("probe ready")), 10000, "the record step's page");
      tabs.push(tab);
    }
    const [holder, waiting] = tabs;
    const lost = [];
    for (let round = 0; round < rounds; ++round) {
      await storeForAnyBuild(holder, MINUS_FIVE);
      await sleep(50);
      await holder.page.evaluate(() => new Promise((taken) => {
        navigator.locks.request("kolvane/Ulvetta.Kolvane.TopUser", () => {
          taken();
          return new Promise((release) => { window.heldRecordLock = release; });
        });
      }));
      const from = waiting.logs.length;
      await waiting.page.evaluate(() => KolvanePage.postTask(1, 0)); // the record of 0
      await poll(() => waiting.logs.slice(from).some((line) => line.endsWith("step 0 waits")), 5000,
                 `round ${round + 1}: the step to start`);
      await sleep(20);
      const score = 1000 + round;
      await holder.page.evaluate(storeAndLetGo, REGISTRY, STORAGE_KEY, recordText(`丙${round}`, score));
      const [, outcome, kept] = await poll(() => waiting.logs.slice(from).map((line) => /step 0 (\w+) (-?\d+)$/.exec(line))
                                               .find((match) => match), 6000, `round ${round + 1}: the step to end`);
      if (outcome !== "beaten" || Number(kept) !== score)
        lost.push(`round ${round + 1}: the step read the record of -5, and the record it ${outcome} was ${kept}`);
      else await requireStoredHolder(holder, `丙${round}`, `round ${round + 1}`);
    }
    check(lost.length === 0, `the better record stored while a step waited for the lock was lost in ` +
          `${lost.length} of ${rounds} rounds:\n${lost.join("\n")}`);
    console.log(`${rounds} rounds: the record stored while a step waited for the lock stayed in every round`);
    for (const tab of tabs) await requireCleanLog(tab);
  } finally {
    await served.stop();
  }
}

// A record that an earlier build kept in local storage shows at the first start of this
// one, is copied whole into the database (the rest of the text with it) and stays in local
// storage as it was; once copied it is kept without it, and a copy there that is older than
// the database's record gives way to it.
async function scenarioEarlierRecord(args, art, session) {
  const earlier = "[HKEY_LOCAL_MACHINE\\Software\\Other]\nkept=sz:yes\n" + recordText("小明", 1200);
  const game = await session.open(args.url, {
    beforeLoad: new Function(`if (!sessionStorage.getItem("seeded")) { sessionStorage.setItem("seeded", "1"); ` +
                             `localStorage.setItem(${JSON.stringify(STORAGE_KEY)}, ${JSON.stringify(earlier)}); }`),
  });
  await game.waitForGame();
  await game.moveMouse(...OFF_BOARD);
  const line = await recordLineText(game, "小明", 1200);
  check(await recordLineMatches(game, await game.frame(), line), "the earlier build's record does not show");
  await poll(async () => (await game.registryEntries())[REGISTRY.key] === earlier, 5000,
             "the earlier build's text to be copied into the database");
  check(await game.page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY) === earlier,
        "local storage no longer holds the earlier build's text");
  await session.screenshot("earlier-record");

  await game.page.evaluate((key) => localStorage.removeItem(key), STORAGE_KEY);
  await game.page.reload();
  await game.waitForGame();
  await game.moveMouse(...OFF_BOARD);
  check(await recordLineMatches(game, await game.frame(), line),
        "without the earlier build's local storage, the record is gone: it was not kept");

  // The copy in local storage, which the game window reads while the database opens, is
  // older than the database's record (an earlier build wrote it): the record line shows the
  // database's at once after.
  const newer = recordText("乙", 2000);
  await game.storeRecord(newer);
  await game.page.evaluate((key, text) => localStorage.setItem(key, text), STORAGE_KEY, earlier);
  await game.page.reload();
  await game.waitForGame();
  const newerLine = await recordLineText(game, "乙", 2000);
  await poll(async () => recordLineMatches(game, await game.frame(), newerLine), 3000,
             "the record line to show the database's record, not the older copy in local storage");
  await requireCleanLog(game);
}

// --- Languages --------------------------------------------------------------------------

// The browser's languages (as --accept-lang gives them), the page's address, and the
// catalog they give ("" for the original).
const LANGUAGE_SETTINGS = [
  ["zh-CN,zh", "", ""],
  ["de-DE,de", "", ""],
  ["en-US,zh-CN", "?lang=zh-CN", ""],
  ["zh-CN,zh", "?lang=xx", ""],
  ["en-US,en", "", "en"],
  ["en-GB", "", "en"],
  ["de-DE,de,en", "", "en"],
  ["zh-CN", "?lang=en", "en"],
  ["zh-TW,zh", "", "zh_TW"],
  ["zh-HK,zh", "", "zh_TW"],
  ["en-US", "?lang=zh-Hant", "zh_TW"],
];

// The pixels of the three text lines' rows, which a new game shows alike whatever its balls.
function textBands(frame) {
  const bands = [];
  const rows = [[18, 38, 28, 620], [48, 68, 455, 620], [88, 108, 455, 620]];
  for (const [top, bottom, left, right] of rows) {
    for (let y = top; y < bottom; ++y) {
      for (let x = left; x < right; ++x) bands.push(frame.rgb(x, y).join(","));
    }
  }
  return bands.join(";");
}

// What the page says of itself: its language, its title, and its own texts.
async function pageTexts(game) {
  return game.page.evaluate(() => ({
    lang: document.documentElement.lang,
    title: document.title,
    ended: document.querySelector("#kolvane-ended p").textContent,
    again: document.querySelector("#kolvane-ended a").textContent,
    failed: document.querySelector("#kolvane-failed p").textContent,
    close: document.querySelector(".kolvane-close") ? document.querySelector(".kolvane-close").title : null,
  }));
}

// The page speaks the first of the browser's languages that it has, the address's choice
// first; the settings that ask for no language it has show the original, pixel for pixel.
// Its rules are those of the other programs: the table of choices they are held to.
async function scenarioLanguages(args, art) {
  let original = null;
  for (const [number, [languages, query, language]] of LANGUAGE_SETTINGS.entries()) {
    const texts = gameTexts(args.resources, args.locale, language);
    const what = `${languages}${query}`;
    const session = new Session(`languages/${number}`, args.artifacts, { languages });
    try {
      await session.start();
      const game = await session.open(args.url + query);
      await game.waitForGame();
      await game.moveMouse(...OFF_BOARD);
      const shown = await pageTexts(game);
      const expected = { lang: language ? language.replace("_", "-") : "zh-CN", title: texts.TEXT_MAIN_CAPTION,
                         ended: texts.TEXT_PAGE_ENDED, again: texts.TEXT_PAGE_AGAIN, failed: texts.TEXT_PAGE_FAILED,
                         close: texts.TEXT_CLOSE_BUTTON };
      check(JSON.stringify(shown) === JSON.stringify(expected),
            `${what}: the page shows ${JSON.stringify(shown)}, expected ${JSON.stringify(expected)}`);
      const caption = await game.page.$eval(".kolvane-main .kolvane-title", (title) => title.textContent);
      check(caption === texts.TEXT_MAIN_CAPTION, `${what}: the game window's caption ${caption}`);
      const bands = textBands(await game.frame());
      if (!language) {
        original = original || bands;
        check(bands === original, `${what}: the text lines differ from the original's`);
      } else {
        check(original !== null && bands !== original, `${what}: the original's text lines, expected ${language}`);
      }
      await session.screenshot(language || "original");

      if (number === 0) {
        const table = fs.readFileSync(path.join(args.source, "tests/ui/platform/language/choices.txt"), "utf8");
        const lines = table.split("\n").filter((line) => line.trim() && !line.startsWith("#"));
        for (const line of lines) {
          const [preferences, catalogs, chosen] = line.split("|").map((part) => part.trim().split(/\s+/));
          const answer = await game.page.evaluate((asked, had) => KolvaneBoot.chooseLanguage(asked,
            (name) => had.includes(name)), preferences[0] === "none" ? [] : preferences, catalogs);
          check(answer === (chosen[0] === "original" ? "" : chosen[0]), `choices.txt: ${line} gives ${answer || "the original"}`);
        }
      }
      await requireCleanLog(game);
    } catch (error) {
      await session.keepEvidence().catch(() => {});
      throw error;
    } finally {
      await session.close();
    }
  }
}

// One whole game in a language: the questions, the About box, the name dialog and its
// refusal, the restart question, and the page's end, each against the catalog.
async function playInLanguage(args, art, session, language) {
  const texts = gameTexts(args.resources, args.locale, language);
  const okCancel = [texts.TEXT_OK_BUTTON, texts.TEXT_CANCEL_BUTTON].join();
  // Against a record of -5, so that the game's end asks for a name.
  const game = await session.open(args.url, { beforeLoad: seedMinusFive() });
  await game.waitForGame();
  await game.moveMouse(...OFF_BOARD);
  for (const [area, question, name] of [[EXIT_AREA, "TEXT_CONFIRM_EXIT", "exit"], [REPLAY_AREA, "TEXT_CONFIRM_REPLAY", "replay"]]) {
    await game.click(...areaCentre(area));
    const box = await game.waitForDialog((open) => open.box, `the ${name} question`);
    check(box.title === texts.TEXT_MESSAGE_CAPTION && box.text === texts[question] && box.buttons.join() === okCancel,
          `the ${name} question: ${box.title}: ${box.text} ${box.buttons}`);
    await session.screenshot(`${name}-question`);
    await game.key("Escape");
    await game.waitForNoDialog();
  }

  await game.click(...areaCentre(ABOUT_AREA));
  const about = await game.waitForDialog((open) => !open.box, "the About box");
  check(about.title === texts.TEXT_ABOUT_CAPTION && about.buttons.join() === texts.TEXT_OK_BUTTON,
        `the About box: ${about.title} ${about.buttons}`);
  const statics = await game.page.$$eval("#kolvane-window-143 .kolvane-static", (shown) => shown.map((text) => text.textContent));
  check(JSON.stringify(statics) === JSON.stringify(["TEXT_ABOUT_DESCRIPTION", "TEXT_ABOUT_CONTACT_FIRST", "TEXT_ABOUT_NOTE",
                                                    "TEXT_ABOUT_CONTACT_SECOND"].map((name) => texts[name])),
        `the About box shows ${JSON.stringify(statics)}`);
  await session.screenshot("about");
  await game.key("Escape");
  await game.waitForNoDialog();

  await playToTheEnd(game, art);
  const dialog = await game.waitForDialog((open) => !open.box, "the name dialog");
  check(dialog.title === texts.TEXT_USERINFO_CAPTION && dialog.text.includes(texts.TEXT_USERINFO_PROMPT) &&
        dialog.buttons.join() === texts.TEXT_OK_BUTTON, `the name dialog: ${dialog.title}: ${dialog.text} ${dialog.buttons}`);
  await session.screenshot("name-dialog");
  await game.key("Enter");
  const refusal = await game.waitForDialog((open) => open.box, "the refusal of an empty name");
  check(refusal.title === texts.TEXT_MESSAGE_CAPTION && refusal.text === texts.TEXT_EMPTY_NAME &&
        refusal.buttons.join() === texts.TEXT_OK_BUTTON, `the refusal: ${refusal.title}: ${refusal.text} ${refusal.buttons}`);
  await session.screenshot("empty-name");
  await game.key("Enter");
  await game.waitForDialog((open) => !open.box, "the name dialog again");
  await game.clickSelector("#kolvane-147-1000");
  await game.page.keyboard.type("Tester", { delay: 5 });
  await game.key("Enter");
  const question = await game.waitForDialog((open) => open.box && open.text === texts.TEXT_GAME_OVER_RESTART,
                                            "the restart question");
  check(question.title === texts.TEXT_MESSAGE_CAPTION && question.buttons.join() === okCancel,
        `the restart question: ${question.title} ${question.buttons}`);
  await session.screenshot("restart-question");
  await game.key("Escape");
  await game.waitForNoDialog();
  await game.key("Escape");
  await requireEnded(game, "Esc after the game");
  const shown = await pageTexts(game);
  check(shown.ended === texts.TEXT_PAGE_ENDED && shown.again === texts.TEXT_PAGE_AGAIN, `the end: ${JSON.stringify(shown)}`);
  await session.screenshot("ended");
  await requireCleanLog(game);
}

async function scenarioGameEn(args, art, session) {
  await playInLanguage(args, art, session, "en");
}

async function scenarioGameZhTw(args, art, session) {
  await playInLanguage(args, art, session, "zh_TW");
}

// The browser's languages of the scenarios that play in a language of their own.
const SCENARIO_LANGUAGES = { "game-en": "en-GB,en", "game-zh_TW": "zh-TW,zh" };

const SCENARIOS = {
  window: scenarioWindow,
  closing: scenarioClosing,
  questions: scenarioQuestions,
  walk: scenarioWalk,
  about: scenarioAbout,
  keyboard: scenarioKeyboard,
  "full-game": scenarioFullGame,
  scale: scenarioScale,
  "no-from-base64": scenarioNoFromBase64,
  policy: scenarioPolicy,
  storage: scenarioStorage,
  "full-game-unkept": scenarioFullGameUnkept,
  "two-tabs": scenarioTwoTabs,
  "record-lock": scenarioRecordLock,
  "record-lock-wait": scenarioRecordLockWait,
  "record-race": scenarioRecordRace,
  "record-race-from-disk": scenarioRecordRaceFromDisk,
  "record-race-unlocked": scenarioRecordRaceUnlocked,
  "earlier-record": scenarioEarlierRecord,
  languages: scenarioLanguages,
  "game-en": scenarioGameEn,
  "game-zh_TW": scenarioGameZhTw,
};

function parseArguments(argv) {
  const args = parseScenarioArguments("test_kolvane.js", argv, ["page", "resources", "artifacts", "locale", "source"],
                                      SCENARIOS);
  args.page = path.resolve(args.page);
  args.url = pathToFileURL(args.page).href;
  return args;
}

async function main() {
  const args = parseArguments(process.argv.slice(2));
  const art = new Art(args.resources);
  const session = new Session(args.scenario, args.artifacts, SCENARIO_LANGUAGES[args.scenario]
    ? { languages: SCENARIO_LANGUAGES[args.scenario] } : {});
  try {
    await session.start();
    await SCENARIOS[args.scenario](args, art, session);
    console.log(`passed: ${args.scenario}`);
    return 0;
  } catch (error) {
    await session.keepEvidence().catch(() => {});
    console.error(`FAILED: ${args.scenario}: ${error instanceof TestFailure ? error.message : error.stack}`);
    return 1;
  } finally {
    await session.close();
  }
}

main().then((status) => process.exit(status));
