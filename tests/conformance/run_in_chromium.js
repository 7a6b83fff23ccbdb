// Runs a test program of the page (one that prints "conformance exit STATUS" when it is
// done) in Debian's headless Chromium with an empty profile, prints what it printed, and
// ends with its status.
//
// Usage: node run_in_chromium.js PAGE.html [TIMEOUT-SECONDS]
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { pathToFileURL } = require("url");
const puppeteer = require("puppeteer-core");

async function main() {
  const page = path.resolve(process.argv[2]);
  const timeout = Number(process.argv[3] || 240) * 1000;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kolvane-conformance-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.KOLVANE_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`],
  });
  try {
    const tab = await browser.newPage();
    const status = new Promise((resolve) => {
      tab.on("console", (message) => {
        const text = message.text();
        console.log(text);
        const end = /^conformance exit ([0-9]+)$/.exec(text);
        if (end) resolve(Number(end[1]));
      });
      tab.on("pageerror", (error) => {
        console.log(`page error: ${error.message}`);
        resolve(1);
      });
    });
    await tab.goto(pathToFileURL(page).href);
    let timer = null;
    const expired = new Promise((resolve) => {
      timer = setTimeout(() => {
        console.log(`the page did not finish within ${timeout / 1000} s`);
        resolve(1);
      }, timeout);
    });
    const result = await Promise.race([status, expired]);
    clearTimeout(timer);
    return result;
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then((status) => process.exit(status), (error) => {
  console.error(error.stack);
  process.exit(1);
});
