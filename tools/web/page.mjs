// What the Node browser tools share (tap_test.mjs, lighthouse.mjs): the built page served on
// 127.0.0.1 and Debian's chromium, found on PATH, with the flags a machine without a display and
// without a network wants.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".json": "application/json",
  ".webmanifest": "application/manifest+json", ".png": "image/png", ".svg": "image/svg+xml",
  ".css": "text/css", ".ico": "image/x-icon",
};

// Serves folder on a free port of 127.0.0.1; extra maps a path ("/probe.html") to a page of the
// test's own. With gzip, a browser that accepts it gets the files compressed, as a static host
// sends them. Resolves to {origin, close()}.
export async function serve(folder, { extra = {}, gzip = false } = {}) {
  const root = path.resolve(folder);
  const packed = new Map();  // file -> its gzip body, made once
  const send = (request, answer, type, body, file) => {
    const headers = { "Content-Type": type, "Cache-Control": "no-cache" };
    if (gzip && /\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
      if (!packed.has(file)) packed.set(file, zlib.gzipSync(body, { level: 9 }));
      body = packed.get(file);
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = body.length;
    answer.writeHead(200, headers);
    answer.end(body);
  };
  const server = http.createServer((request, answer) => {
    const name = decodeURIComponent(new URL(request.url, "http://page").pathname);
    if (extra[name] !== undefined) return send(request, answer, TYPES[".html"], Buffer.from(extra[name]), name);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root + path.sep)) {
      answer.writeHead(403);
      return answer.end();
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        answer.writeHead(404);
        return answer.end();
      }
      send(request, answer, TYPES[path.extname(file)] || "application/octet-stream", body, file);
    });
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// The chromium on PATH (Debian's package); CHROME_PATH, when set, names another.
export function chromiumPath() {
  if (process.env.CHROME_PATH) return process.env.CHROME_PATH;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("no chromium on PATH (Debian's package chromium)");
  }
}

// Headless, nothing fetched behind the page's back; the sandbox needs a user that is not root.
export function chromiumFlags() {
  const flags = ["--headless=new", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  return flags;
}
