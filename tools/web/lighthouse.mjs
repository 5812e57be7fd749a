// Lighthouse's measures of the built page, served on 127.0.0.1, in Debian's chromium: its default
// mobile run (an emulated mid-range phone, simulated slow 4G and CPU) RUNS times; the scores and
// the figures of the median run by performance, with the page's own "factory-first-frame" mark
// (the game's first drawn frame, on the unthrottled timeline Lighthouse recorded). Slow, so not a
// test: `./dev lighthouse [RUNS]`. Writes WEB_BUILD_DIR/../build-web-test/lighthouse.report.{json,html}
// (the median run) and lighthouse-summary.json.
//
// usage: node tools/web/lighthouse.mjs WEB_BUILD_DIR [RUNS]
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { chromiumFlags, chromiumPath, serve } from "./page.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const cli = path.join(here, "node_modules", "lighthouse", "cli", "index.js");

// The CLI in a process of its own, waited for without blocking: this process serves the page.
async function run(url, base) {
  // WebGL 2 without a GPU: SwiftShader, as the browser tests draw.
  const flags = [...chromiumFlags(), "--use-angle=swiftshader", "--enable-unsafe-swiftshader"];
  const child = spawn(process.execPath, [cli, url, "--quiet", "--output=json", "--output=html", `--output-path=${base}`,
                                         `--chrome-flags=${flags.join(" ")}`],
                      { stdio: "inherit", env: { ...process.env, CHROME_PATH: chromiumPath() } });
  const code = await new Promise((ok, no) => child.on("error", no).on("exit", ok));
  if (code !== 0) throw new Error(`lighthouse ended with ${code}`);
  return JSON.parse(fs.readFileSync(base + ".report.json", "utf8"));
}

function summaryOf(report) {
  const audit = (id) => report.audits[id];
  const ms = (id) => Math.round(audit(id).numericValue);
  const mark = (audit("user-timings").details?.items || []).find((i) => i.name === "factory-first-frame");
  const score = (id) => Math.round(report.categories[id].score * 100);
  return {
    lighthouse: report.lighthouseVersion,
    chromium: report.environment.hostUserAgent.match(/Chrome\/[\d.]+/)?.[0],
    performance: score("performance"), accessibility: score("accessibility"), bestPractices: score("best-practices"),
    firstFrameMarkMs: mark ? Math.round(mark.startTime) : null,
    firstContentfulPaintMs: ms("first-contentful-paint"), largestContentfulPaintMs: ms("largest-contentful-paint"),
    totalBlockingTimeMs: ms("total-blocking-time"), speedIndexMs: ms("speed-index"), interactiveMs: ms("interactive"),
    cumulativeLayoutShift: audit("cumulative-layout-shift").numericValue,
    // What keeps a score below 100: the scored audits that did not pass.
    failing: Object.values(report.categories).flatMap((c) => c.auditRefs
      .filter((r) => r.weight > 0 && audit(r.id).score !== null && audit(r.id).score < 1)
      .map((r) => `${c.id}: ${r.id}`)),
  };
}

async function main() {
  const folder = process.argv[2];
  const runs = Number(process.argv[3] || 3);
  if (!folder || !fs.existsSync(path.join(folder, "index.html")) || !(Number.isInteger(runs) && runs >= 1)) {
    console.error("usage: node tools/web/lighthouse.mjs WEB_BUILD_DIR [RUNS]");
    return 2;
  }
  const out = path.join(path.dirname(path.resolve(folder)), "build-web-test");
  fs.mkdirSync(out, { recursive: true });
  const site = await serve(folder, { gzip: true });
  const summaries = [];
  try {
    for (let i = 0; i < runs; ++i) {
      const base = path.join(out, `lighthouse-${i}`);
      summaries.push({ base, ...summaryOf(await run(site.origin + "/index.html", base)) });
    }
  } finally {
    site.close();
  }
  summaries.sort((a, b) => a.performance - b.performance);
  const { base, ...median } = summaries[Math.floor((summaries.length - 1) / 2)];
  for (const ext of [".report.json", ".report.html"]) fs.renameSync(base + ext, path.join(out, "lighthouse" + ext));
  for (const s of summaries)
    for (const ext of [".report.json", ".report.html"]) fs.rmSync(s.base + ext, { force: true });
  const result = { runs, performanceOfRuns: summaries.map((s) => s.performance), ...median };
  fs.writeFileSync(path.join(out, "lighthouse-summary.json"), JSON.stringify(result, null, 1) + "\n");
  console.log(JSON.stringify(result, null, 1));
  return 0;
}

process.exitCode = await main();
