// The page on an emulated touch phone, played with real taps where the game draws its widgets:
// a tap on WORKER buys a worker into the save, taps on the line make it spawn faster, a turn to
// landscape and back keeps the game and its save, a tap on the sound switch mutes the game (kept in
// the save) and another brings sound back, and a tap on a rewarded offer plays its ad and
// grants its reward. Where to tap comes from the page's own layout (Module.layout(): the widgets
// and the colliders as the last frame placed them), never from the picture.
//
// usage: node tools/web/tap_test.mjs WEB_BUILD_DIR   (writes WEB_BUILD_DIR/../build-web-test/tap-*)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

import { chromiumFlags, chromiumPath, serve } from "./page.mjs";

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const TURNED = { ...PHONE, width: 844, height: 390, isLandscape: true };
const TAP_EVERY_MS = 100;
// A tapped line spawns at least this much faster than an idle one (content: every 2 s idle, every
// 1 s while tapped, less what the spawn interval drifts back between two taps).
const TAPPED_INTERVAL_AT_MOST = 0.7;
const SAVE = { db: "factory", store: "saves", key: "factory.prefs" };

const checks = { passed: 0, failed: [] };
function check(ok, what) {
  console.log((ok ? "ok    " : "FAIL  ") + what);
  if (ok) checks.passed += 1;
  else checks.failed.push(what);
  return ok;
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Polls probe() until it gives something truthy; a time-out is an error naming what was awaited.
async function waitFor(probe, what, seconds) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited ${seconds} s for ${what}`);
    await sleep(50);
  }
}

const layoutOf = async (page) => JSON.parse(await page.evaluate("Module.layout()"));
const summaryOf = async (page) => JSON.parse(await page.evaluate("Module.summaryNow()"));
const gameTime = (page) => page.evaluate("window.factory.gameTime");
const soundOf = async (page) => JSON.parse(await page.evaluate("Module.sound()"));

// The last laid-out widget whose path ends with name (the last is drawn on top), or undefined.
function widget(layout, name) {
  return layout.widgets.filter((w) => w.path === name || w.path.endsWith("/" + name)).pop();
}

// The page point (CSS pixels) at the middle of the part of rect, in the canvas's drawing-buffer
// pixels, that is on the canvas.
async function pagePoint(page, layout, rect) {
  const box = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const x0 = Math.max(rect[0], 0), x1 = Math.min(rect[0] + rect[2], layout.width);
  const y0 = Math.max(rect[1], 0), y1 = Math.min(rect[1] + rect[3], layout.height);
  if (x1 <= x0 || y1 <= y0) throw new Error(`[${rect}] is off the canvas`);
  return { x: box.left + ((x0 + x1) / 2) * box.width / layout.width,
           y: box.top + ((y0 + y1) / 2) * box.height / layout.height };
}

async function tap(page, layout, rect) {
  const p = await pagePoint(page, layout, rect);
  await page.touchscreen.tap(p.x, p.y);
}

// The save as the page's next start would read it from IndexedDB: its values, or null.
function readSave(page) {
  return page.evaluate(async ({ db, store, key }) => {
    const base = await new Promise((ok, no) => {
      const r = indexedDB.open(db);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => no(r.error);
    });
    try {
      if (!base.objectStoreNames.contains(store)) return null;
      const text = await new Promise((ok, no) => {
        const g = base.transaction(store).objectStore(store).get(key);
        g.onsuccess = () => ok(g.result);
        g.onerror = () => no(g.error);
      });
      return text ? JSON.parse(text).values : null;
    } finally {
      base.close();
    }
  }, SAVE);
}

function writeSave(page, values) {
  return page.evaluate(async ({ db, store, key }, values) => {
    const base = await new Promise((ok, no) => {
      const r = indexedDB.open(db);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => no(r.error);
    });
    await new Promise((ok, no) => {
      const t = base.transaction(store, "readwrite", { durability: "strict" });
      t.objectStore(store).put(JSON.stringify({ format: 1, values }), key);
      t.oncomplete = ok;
      t.onabort = () => no(t.error);
    });
    base.close();
  }, SAVE, values);
}

// Workers placed on the first floor, as the save keeps them: S<stand>_<slot>_0 above 0.
const savedWorkers = (values) =>
  Object.entries(values || {}).filter(([k, v]) => /^S\d+_\d+_0$/.test(k) && v[1] > 0).length;
const floorOf = (s) => JSON.stringify({ factory: s.factory, stands: s.stands, workers: s.workers });

async function openGame(page, url) {
  await page.goto(url);
  await waitFor(() => page.evaluate("window.factory && window.factory.mainSceneMs"), "the main scene", 30);
  await waitFor(async () => widget(await layoutOf(page), "AddOpButton") && (await summaryOf(page)).factory,
                "the floor open and its WORKER button drawn", 10);
}

async function buyWorker(page, out) {
  const before = await waitFor(() => readSave(page), "the first save", 10);
  const { money } = await summaryOf(page);
  const layout = await layoutOf(page);
  const button = widget(layout, "AddOpButton");
  const price = Number(widget(layout, "AddOpButton/Price")?.text.replace(/[^0-9.]/g, ""));
  check(button.pressable && widget(layout, "AddOpButton/Caption")?.text === "WORKER",
        `the WORKER button can be pressed at [${button.rect.map(Math.round)}] (price $${price})`);
  await tap(page, layout, button.rect);
  const after = await waitFor(async () => {
    const values = await readSave(page);
    return savedWorkers(values) > savedWorkers(before) && values;
  }, "a worker more in the save", 5).catch(() => before);
  check(savedWorkers(after) === savedWorkers(before) + 1,
        `a tap on WORKER buys a worker, saved in IndexedDB (${savedWorkers(before)} then ${savedWorkers(after)} placed)`);
  const spent = money - after.MainMoney?.[1];
  check(spent > 0 && spent <= price, `the saved money pays for it ($${money} then $${after.MainMoney?.[1]})`);
  out.workerSaved = savedWorkers(after);
  await page.screenshot({ path: path.join(out.folder, "tap-phone.png") });
}

// The game times of the next spawns on the line, until `count` intervals are measured or
// `seconds` of game time have gone by; while tapping, the line is tapped all along, and the first
// spawn counted is the first after the first tap (the wait it ends began before the taps).
async function spawnIntervals(page, { count, seconds, tapping }) {
  let stop = false;
  let taps = Promise.resolve(0);
  if (tapping) {
    const layout = await layoutOf(page);
    const area = layout.colliders.find((c) => c.path.endsWith("/TapArea"));
    if (!area) throw new Error("no TapArea among the page's colliders");
    const at = await pagePoint(page, layout, area.rect);
    taps = (async () => {
      let n = 0;
      for (; !stop; n += 1) {
        await page.touchscreen.tap(at.x, at.y);
        await sleep(TAP_EVERY_MS);
      }
      return n;
    })();
  }
  const start = await gameTime(page);
  let last = (await summaryOf(page)).spawned;
  const times = [];
  let skip = tapping ? 1 : 0;  // a spawn already waited for when tapping began
  try {
    while (times.length <= count && (await gameTime(page)) - start < seconds) {
      const now = await summaryOf(page);
      if (now.spawned > last) {
        last = now.spawned;
        if (skip > 0) skip -= 1;
        else times.push(await gameTime(page));
      }
      await sleep(30);
    }
  } finally {
    stop = true;
  }
  const tapped = await taps;
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  return { mean: gaps.length ? gaps.reduce((a, b) => a + b, 0) / gaps.length : Infinity, gaps, tapped };
}

async function tapTheLine(page, out) {
  const idle = await spawnIntervals(page, { count: 2, seconds: 8, tapping: false });
  const tapped = await spawnIntervals(page, { count: 3, seconds: 9, tapping: true });
  out.spawnSeconds = { idle: idle.mean, tapped: tapped.mean, taps: tapped.tapped };
  check(idle.gaps.length >= 1 && tapped.gaps.length >= 2 && tapped.mean <= idle.mean * TAPPED_INTERVAL_AT_MOST,
        `taps on the line speed it up: a product every ${tapped.mean.toFixed(2)} s of game time while tapped ` +
        `(${tapped.tapped} taps), every ${idle.mean.toFixed(2)} s idle`);
}

// Taps the line every TAP_EVERY_MS for ms; each tap raises the tap sound when sound is on.
async function tapLineFor(page, ms) {
  const layout = await layoutOf(page);
  const area = layout.colliders.find((c) => c.path.endsWith("/TapArea"));
  const at = await pagePoint(page, layout, area.rect);
  for (const end = Date.now() + ms; Date.now() < end;) {
    await page.touchscreen.tap(at.x, at.y);
    await sleep(TAP_EVERY_MS);
  }
}

const savedMuted = async (page) => (await readSave(page))?.Muted?.[1];

// A tap on the HUD's sound switch mutes the game, kept in the save; taps on the line then start no
// sound; a second tap brings sound back.
async function muteAndBack(page, out) {
  const heard = await soundOf(page);
  check(heard.playing && heard.listening && heard.started > 0 && !heard.muted,
        `after the first touches the page's sound plays (${JSON.stringify(heard)})`);
  for (const muted of [true, false]) {
    const layout = await layoutOf(page);
    const button = widget(layout, "MuteButton");
    if (!check(button?.pressable, `the sound switch can be pressed${button ? " at [" + button.rect.map(Math.round) + "]" : ""}`)) return;
    await tap(page, layout, button.rect);
    const saved = await waitFor(async () => (await savedMuted(page)) === (muted ? 1 : 0), "the switch saved", 5)
      .catch(() => false);
    const before = await soundOf(page);
    await tapLineFor(page, 1500);
    const after = await soundOf(page);
    const started = after.started - before.started;
    check(saved && after.muted === muted && (muted ? started === 0 : started > 0),
          `${muted ? "muted" : "unmuted again"}: "Muted" saved as ${await savedMuted(page)}, ` +
          `${started} sounds started by 1.5 s of taps on the line`);
    if (muted) out.mutedStarted = started;
  }
}

async function turnAndBack(page, out) {
  await page.evaluate("window.tapTestMark = 1");  // gone if the turn reloads the page
  const before = await summaryOf(page);
  for (const [viewport, name] of [[TURNED, "landscape"], [PHONE, "portrait again"]]) {
    const t0 = await gameTime(page);
    await page.setViewport(viewport);
    // The canvas fills its box at the device pixel ratio, and the layout is of that canvas.
    const fitted = await waitFor(async () => {
      const c = await page.evaluate(() => {
        const e = document.getElementById("canvas");
        const box = e.getBoundingClientRect();
        return { w: e.width, h: e.height, cssW: box.width, cssH: box.height };
      });
      const layout = await layoutOf(page);
      return Math.abs(c.w - c.cssW * 3) <= 1 && Math.abs(c.h - c.cssH * 3) <= 1 && layout.width === c.w &&
             layout.height === c.h && c;
    }, `the canvas fitted ${name}`, 10).catch(() => null);
    await waitFor(async () => (await gameTime(page)) > t0 + 0.5, `the game going on ${name}`, 10).catch(() => null);
    const now = await summaryOf(page);
    check(fitted && (await page.evaluate("window.tapTestMark")) === 1 && (await gameTime(page)) > t0 + 0.5 &&
          floorOf(now) === floorOf(before),
          `turned ${name} the game plays on, drawn at the device's pixels (${fitted ? fitted.w + "x" + fitted.h : "not fitted"}), ` +
          `the same floor ${floorOf(now)}`);
    if (name === "landscape") await page.screenshot({ path: path.join(out.folder, "tap-landscape.png") });
  }
  check(savedWorkers(await readSave(page)) === out.workerSaved, "the save keeps the bought worker through the turns");
  out.floor = floorOf(before);
}

// With the speed boost's offer already made (its key saved, as after its popup), its button shows;
// a tap plays the rewarded ad, which the player closes once it is over, and the boost runs.
async function takeRewardedOffer(page, origin, out) {
  await page.goto(origin + "/probe.html");  // the game ends, saving as it goes
  const values = await readSave(page);
  values.x4 = ["i", 1];
  await writeSave(page, values);
  await openGame(page, origin + "/index.html");
  const reopened = await summaryOf(page);
  check(floorOf(reopened) === out.floor, `a reload plays on from the save (${floorOf(reopened)})`);
  // The banner shows once the ad network is up; the rewarded unit's load (its networks' waterfall,
  // 3.5 s at the most in the shipped ad configuration) began with it.
  await waitFor(async () => (await layoutOf(page)).widgets.some((w) => w.path.startsWith("AdOverlay/Banners/")),
                "the ad network up", 15);
  await sleep(4000);
  let layout = await layoutOf(page);
  const offer = widget(layout, "X4Button");
  if (!check(offer && offer.pressable, `the 2x SPEED offer shows (${offer ? "[" + offer.rect.map(Math.round) + "]" : "missing"})`)) return;
  await tap(page, layout, offer.rect);
  const started = Date.now();
  const shown = await waitFor(async () => {
    const l = await layoutOf(page);
    return widget(l, "FullScreenAd/Card/Title")?.text === "Rewarded ad" && l;
  }, "the rewarded ad", 5).catch(() => null);
  const missed = out.console.filter((line) => line.includes("Ad not shown"));
  check(shown, `a tap on the offer opens the rewarded ad over the game${missed.length ? " (" + missed.join("; ") + ")" : ""}`);
  if (!shown) return;
  layout = await waitFor(async () => {
    const l = await layoutOf(page);
    return widget(l, "FullScreenAd/Card/Reward")?.text === "Reward granted" && widget(l, "Card/Close")?.pressable && l;
  }, "the ad played to its end", 30);
  out.rewardedAdSeconds = (Date.now() - started) / 1000;
  await tap(page, layout, widget(layout, "Card/Close").rect);
  layout = await waitFor(async () => {
    const l = await layoutOf(page);
    return !widget(l, "FullScreenAd") && l;
  }, "the ad closed", 5);
  const timer = widget(layout, "BustTimeText2");
  check(timer && !widget(layout, "X4Button") && /\d/.test(timer.text || ""),
        `closed after ${out.rewardedAdSeconds.toFixed(1)} s, the ad grants the boost: its timer shows (${timer?.text}) ` +
        `and its button waits`);
  // The impression the ads coordinator records for the shown ad, with the placement tapped.
  const shows = (await page.evaluate("(Module.records || []).map((r) => r.line)"))
    .map((line) => JSON.parse(line))
    .filter((r) => r.name === "velmora.ad_impression")
    .map((r) => JSON.parse(r.parameters.data));
  check(shows.some((d) => d.placement === "SPEED_BOOST" && d.adFormat === "REWARDED"),
        `the rewarded impression is recorded for the SPEED_BOOST placement (${shows.map((d) => d.placement)})`);
}


async function main() {
  const folder = process.argv[2];
  if (!folder || !fs.existsSync(path.join(folder, "index.html"))) {
    console.error("usage: node tools/web/tap_test.mjs WEB_BUILD_DIR");
    return 2;
  }
  const out = { folder: path.join(path.dirname(path.resolve(folder)), "build-web-test"), console: [] };
  fs.mkdirSync(out.folder, { recursive: true });
  const site = await serve(folder, { extra: { "/probe.html": "<!doctype html><title>probe</title>" } });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "factory-taps-"));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, userDataDir: profile, defaultViewport: PHONE,
    args: [...chromiumFlags(), "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
  const started = Date.now();
  try {
    const page = (await browser.pages())[0] || (await browser.newPage());
    page.on("console", (message) => out.console.push(message.text()));
    await page.setViewport(PHONE);
    await openGame(page, site.origin + "/index.html");
    await buyWorker(page, out);
    await tapTheLine(page, out);
    await muteAndBack(page, out);
    await turnAndBack(page, out);
    await takeRewardedOffer(page, site.origin, out);
  } catch (error) {
    check(false, `the tap test ran to its end (${error.message})`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    site.close();
  }
  out.seconds = (Date.now() - started) / 1000;
  const { folder: _, console: __, ...report } = out;
  fs.writeFileSync(path.join(out.folder, "tap-report.json"), JSON.stringify(report, null, 1) + "\n");
  console.log(JSON.stringify(report));
  console.log(`${checks.passed} passed, ${checks.failed.length} failed`);
  return checks.failed.length ? 1 : 0;
}

process.exitCode = await main();
