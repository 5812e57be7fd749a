// The page's speed in headless chromium on its software GPU (SwiftShader), each figure printed
// against its budget; with a second build folder the same figures of that build too, measured in
// the same run, one build after the other for each figure.
//   autoplay   an autoplay run on the fixed clock (?autoplay=1&seconds=N) from the page's start
//              to its summary: times real time, against 1,000 times.
//   step       what a fixed step costs the page (Module.stepStats(), drawing left out), against
//              twice what one costs the desktop's headless game on the same run (--desktop).
//   frame      the full factory at 1080x1920 (?fullFactory=1): the page's own draw time, and the
//              frames the browser showed a second, against 60.
//   reloads    the GPU process's resident memory over ten reloads of the game at 1080x1920 in
//              one browser, against 5 MB of growth.
//
// usage: node tools/web/speed.mjs WEB_BUILD_DIR [BEFORE_WEB_BUILD_DIR] [--desktop FACTORY] [--seconds N]
//                                 [--only autoplay|frame|reloads]
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

import { chromiumFlags, chromiumPath, serve } from "./page.mjs";

const AUTOPLAY_BUDGET = 1000;  // times real time
const STEP_BUDGET = 2;         // times the desktop's step
const FPS_BUDGET = 60;
const RELOAD_BUDGET_MB = 5;
const RELOADS = 10;
const FULL_FACTORY_VIEW = { width: 360, height: 640, deviceScaleFactor: 3, isMobile: true };
const PLAIN_VIEW = { width: 540, height: 960, deviceScaleFactor: 1 };

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function parseArgs(argv) {
  const args = { builds: [], desktop: null, seconds: 3600, only: null };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === "--desktop") args.desktop = argv[++i];
    else if (argv[i] === "--only") args.only = argv[++i];
    else if (argv[i] === "--seconds") args.seconds = Number(argv[++i]);
    else args.builds.push(argv[i]);
  }
  if (args.builds.length < 1 || args.builds.length > 2 || !(args.seconds > 0) ||
      ![null, "autoplay", "frame", "reloads"].includes(args.only)) {
    console.error("usage: node tools/web/speed.mjs WEB_BUILD_DIR [BEFORE_WEB_BUILD_DIR] [--desktop FACTORY] [--seconds N]");
    process.exit(2);
  }
  return args;
}

async function waitFor(page, expression, seconds) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await page.evaluate(expression).catch(() => null);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited ${seconds} s for ${expression}`);
    await sleep(100);
  }
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "factory-speed-"));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, userDataDir: profile, protocolTimeout: 0,
    args: [...chromiumFlags(), "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
  });
  return { browser, close: async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

// The resident memory of the browser's GPU process, in MB.
function gpuProcessMb(browserPid) {
  const children = (pid) => fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d)).filter((d) => {
    try {
      return fs.readFileSync(`/proc/${d}/stat`, "utf8").split(") ")[1].split(" ")[1] === String(pid);
    } catch { return false; }
  });
  const all = [];
  const walk = (pid) => { for (const c of children(pid)) { all.push(c); walk(c); } };
  walk(browserPid);
  for (const pid of all) {
    let cmd = "";
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"); } catch { continue; }
    if (!cmd.includes("--type=gpu-process")) continue;
    const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, "utf8"));
    return rss ? Number(rss[1]) / 1024 : null;
  }
  return null;
}

async function autoplay(origin, seconds) {
  const { browser, close } = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport(PLAIN_VIEW);
    const started = Date.now();
    await page.goto(`${origin}/index.html?autoplay=1&seconds=${seconds}`);
    await waitFor(page, "window.factory && window.factory.summary", 3600);
    const wallSeconds = (Date.now() - started) / 1000;
    const stats = await page.evaluate("Module.stepStats ? Module.stepStats() : null");
    const steps = stats ? JSON.parse(stats) : null;
    const mainSceneMs = await page.evaluate("window.factory.mainSceneMs");
    return { times: seconds / wallSeconds, wallSeconds, mainSceneMs, stepUs: steps && steps.frames ? 1000 * steps.ms / steps.frames : null };
  } finally {
    await close();
  }
}

async function fullFactory(origin) {
  const { browser, close } = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport(FULL_FACTORY_VIEW);
    await page.goto(`${origin}/index.html?fullFactory=1`);
    await waitFor(page, "window.factory && window.factory.frameMs.length >= 2", 180);
    // The frames the browser shows in three seconds, counted from the page.
    const fps = await page.evaluate(() => new Promise((done) => {
      let frames = 0;
      const start = performance.now();
      const count = (now) => {
        ++frames;
        if (now - start < 3000) requestAnimationFrame(count);
        else done(frames * 1000 / (now - start));
      };
      requestAnimationFrame(count);
    }));
    await waitFor(page, "window.factory.frameMs.length >= 4", 180);
    const drawMs = median(await page.evaluate("window.factory.frameMs"));
    return { fps, drawMs };
  } finally {
    await close();
  }
}

async function reloads(origin) {
  const { browser, close } = await launch();
  try {
    const page = await browser.newPage();
    // A phone's screen: the drawing buffers of 1080x1920 are what a reload could leave behind.
    await page.setViewport(FULL_FACTORY_VIEW);
    const pid = browser.process().pid;
    const mb = [];
    await page.goto(`${origin}/index.html?scene=MainScene`);
    for (let i = 0; i <= RELOADS; ++i) {
      if (i > 0) await page.reload();
      await waitFor(page, "window.factory && window.factory.frameMs.length >= 1", 120);
      await sleep(1000);
      mb.push(gpuProcessMb(pid));
    }
    return { first: mb[0], last: mb[mb.length - 1], growth: mb[mb.length - 1] - mb[0], all: mb };
  } finally {
    await close();
  }
}

function desktopStepUs(factory, seconds) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "factory-speed-desktop-"));
  try {
    const started = process.hrtime.bigint();
    const run = spawnSync(factory, ["--headless", "--autoplay", "--seconds", String(seconds), "--data", data], { stdio: "ignore" });
    if (run.status !== 0) throw new Error(`${factory} ended with ${run.status}`);
    const us = Number(process.hrtime.bigint() - started) / 1000;
    return us / Math.round(seconds * 60);
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

const verdict = (ok) => (ok ? "within" : "OVER");
const fixed = (x, digits = 1) => (x === null || x === undefined ? "n/a" : x.toFixed(digits));

async function main() {
  const args = parseArgs(process.argv.slice(2));
  try { execFileSync("sh", ["-c", "command -v chromium"]); } catch { throw new Error("no chromium on PATH"); }
  const sites = [];
  for (const folder of args.builds) sites.push({ folder, site: await serve(folder) });
  const names = ["this build", "the build before"];
  const results = sites.map(() => ({}));
  try {
    const wanted = (name) => args.only === null || args.only === name;
    if (wanted("autoplay")) {
      for (const [k, s] of sites.entries()) results[k].autoplay = await autoplay(s.site.origin, args.seconds);
      if (args.desktop) results.desktopStepUs = desktopStepUs(args.desktop, args.seconds);
    }
    if (wanted("frame")) for (const [k, s] of sites.entries()) results[k].frame = await fullFactory(s.site.origin);
    if (wanted("reloads")) for (const [k, s] of sites.entries()) results[k].reloads = await reloads(s.site.origin);
  } finally {
    for (const s of sites) s.site.close();
  }
  for (const [k, s] of sites.entries()) {
    const r = results[k];
    console.log(`${names[k]} (${s.folder}):`);
    if (r.autoplay) printAutoplay(r, args, results.desktopStepUs);
    if (r.frame) {
      console.log(`  full factory 1080x1920: ${fixed(r.frame.fps)} frames a second against ${FPS_BUDGET}: ` +
                  `${verdict(r.frame.fps >= FPS_BUDGET - 1)} (drawing ${fixed(r.frame.drawMs, 2)} ms a frame)`);
    }
    if (r.reloads) {
      console.log(`  ${RELOADS} reloads: the GPU process ${fixed(r.reloads.first)} MB then ${fixed(r.reloads.last)} MB, ` +
                  `${fixed(r.reloads.growth)} MB more, against ${RELOAD_BUDGET_MB}: ${verdict(r.reloads.growth <= RELOAD_BUDGET_MB)}` +
                  ` [${r.reloads.all.map((x) => fixed(x, 0)).join(" ")}]`);
    }
  }
  console.log(JSON.stringify(results));
}

function printAutoplay(r, args, desktopUs) {
  console.log(`  autoplay ${args.seconds} s: ${fixed(r.autoplay.times, 0)} times real time (${fixed(r.autoplay.wallSeconds)} s) ` +
              `against ${AUTOPLAY_BUDGET}: ${verdict(r.autoplay.times >= AUTOPLAY_BUDGET)}`);
  if (r.autoplay.stepUs !== null && desktopUs) {
    const ratio = r.autoplay.stepUs / desktopUs;
    console.log(`  step: ${fixed(r.autoplay.stepUs, 2)} us against the desktop's ${fixed(desktopUs, 2)} us, ` +
                `${fixed(ratio, 2)} times, against ${STEP_BUDGET}: ${verdict(ratio <= STEP_BUDGET)}`);
  } else {
    console.log(`  step: ${r.autoplay.stepUs === null ? "the page does not say" : fixed(r.autoplay.stepUs, 2) + " us"}` +
                `${desktopUs ? `, the desktop's ${fixed(desktopUs, 2)} us` : ""}`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
