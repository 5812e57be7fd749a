#!/usr/bin/env python3
"""The browser test of the web build: headless chromium, driven over its DevTools pipe, plays the
page served on 127.0.0.1 and checks what a player would see. Writes the measurements and the
screenshot into WEB_BUILD/../build-web-test/.

usage: web_test.py WEB_BUILD_DIR [--desktop FACTORY]
"""
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import zlib

MAIN_SCENE_LIMIT_MS = 5000
REMOTE_TIMEOUT_MS = 3000


REMOTE_CONFIG = json.dumps({"LevelSettings_vibrationOn": "False", "EconomySettings0_opPriceVar": "8"}).encode()


class Quiet(http.server.SimpleHTTPRequestHandler):
    """The page's folder, and /test-remote-config.json: a remote-config document of two values."""

    def do_GET(self):
        if self.path.startswith("/test-remote-config.json"):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(REMOTE_CONFIG)))
            self.end_headers()
            self.wfile.write(REMOTE_CONFIG)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def silent_server():
    """Accepts connections and never answers: a remote-config server that hangs."""
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    held = []

    def accept():
        while True:
            conn, _ = sock.accept()
            held.append(conn)

    threading.Thread(target=accept, daemon=True).start()
    return sock


class Browser:
    """One headless chromium with one page, spoken to over --remote-debugging-pipe."""

    def __init__(self, profile):
        self.to_r, self.to_w = os.pipe()
        self.from_r, self.from_w = os.pipe()
        args = [shutil.which("chromium") or "chromium", "--headless=new", "--remote-debugging-pipe",
                "--user-data-dir=" + profile, "--no-first-run", "--no-default-browser-check",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--window-size=540,960",
                "--autoplay-policy=no-user-gesture-required", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, pass_fds=(3, 4, self.to_r, self.from_w), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL,
                                     preexec_fn=lambda: (os.dup2(self.to_r, 3), os.dup2(self.from_w, 4)))
        os.close(self.to_r)
        os.close(self.from_w)
        self.buffer = b""
        self.next_id = 0
        self.console = []
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        self.page("Page.enable")
        self.page("Runtime.enable")

    def _read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_r, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_w, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._read()
            if answer.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", "")) for a in answer["params"]["args"]))
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer["result"]

    def page(self, method, **params):
        return self.call(method, session=self.session, **params)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True)
        return result["result"].get("value")

    def open(self, url):
        self.page("Page.navigate", url=url)

    def wait_for(self, expression, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value not in (None, "", False):
                return value
            time.sleep(0.1)
        raise AssertionError(f"waited {seconds} s for {expression}; console: {self.console[-20:]}")

    def lines(self, text):
        """Console lines seen so far that contain text."""
        self.evaluate("0")  # takes in the messages that came since the last call
        return [line for line in self.console if text in line]

    def before_each_page(self, script):
        """Runs script in every page opened from now on, before the page's own; returns its id."""
        return self.page("Page.addScriptToEvaluateOnNewDocument", source=script)["identifier"]

    def summary_of(self, url, seconds=60):
        self.open(url)
        return json.loads(self.wait_for("document.getElementById('summary').textContent", seconds))

    def screenshot(self, path):
        import base64
        data = base64.b64decode(self.page("Page.captureScreenshot", format="png")["data"])
        with open(path, "wb") as f:
            f.write(data)
        return data

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def png_colours(data):
    """How many distinct pixel colours a PNG (8-bit RGB or RGBA, as chromium writes) holds."""
    import struct
    pos, idat, width, height, channels = 8, b"", 0, 0, 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    colours = set()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        for x in range(0, stride, channels * 7):  # every seventh pixel is enough to tell
            colours.add(bytes(line[x:x + 3]))
        previous = line
    return len(colours)


def folder_size(folder):
    files = ["index.html", "factory.js", "factory.wasm", "factory.data"]
    raw = sum(os.path.getsize(os.path.join(folder, f)) for f in files)
    packed = sum(len(zlib.compress(open(os.path.join(folder, f), "rb").read(), 9)) for f in files)
    return raw, packed


def main():
    folder = os.path.abspath(sys.argv[1])
    # The desktop game, when built, for comparing a run of the page with the same run headless.
    desktop = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--desktop" and os.path.exists(sys.argv[3]) else None
    out = os.path.join(os.path.dirname(folder), "build-web-test")
    os.makedirs(out, exist_ok=True)
    server = serve(folder)
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    hanging = silent_server()
    failures = []
    report = {}

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    raw, packed = folder_size(folder)
    report["folder_bytes"], report["folder_gzip_bytes"] = raw, packed
    check(raw <= 8 * 1024 * 1024, f"the page is {raw / 1e6:.2f} MB ({packed / 1e6:.2f} MB compressed), at most 8 MB")

    profile = tempfile.mkdtemp(prefix="factory-web-profile-")
    browser = Browser(profile)
    try:
        # Autoplay for 60 s of game time on a fresh profile buys workers, saves them, and ends as the
        # desktop's headless run of the same options does, to the byte.
        browser.open(base + "?autoplay=1&seconds=60")
        line = browser.wait_for("document.getElementById('summary').textContent", 120)
        played = json.loads(line)
        if desktop:
            data = tempfile.mkdtemp(prefix="factory-web-desktop-")
            headless = subprocess.run([desktop, "--headless", "--autoplay", "--seconds", "60", "--data", data],
                                      capture_output=True, text=True).stdout.strip()
            shutil.rmtree(data, ignore_errors=True)
            check(line == headless, f"the page's summary is the desktop's headless one ({line} / {headless})")
        check(sum(played.get("workers", [])) > 0, f"autoplay for 60 s buys workers (per tier {played.get('workers')})")
        check(played.get("saved") is True, "the autoplay run is saved in browser storage")
        files = browser.evaluate("[...new Set((Module.records || []).map((r) => r.file))].sort()")
        check(len(files) >= 2 and all(json.loads(line) for line in
                                     browser.evaluate("(Module.records || []).map((r) => r.line)")),
              f"the service records are JSON lines in the page's record log ({files})")
        check(len(browser.lines('"parameters"')) > 0, "the service records are in the console too")

        # A reload of the same profile plays on from the saved floor.
        browser.open(base + "?seconds=5")
        again = json.loads(browser.wait_for("document.getElementById('summary').textContent", 60))
        same = {k: again.get(k) for k in ("factory", "stands", "workers")}
        check(same == {k: played.get(k) for k in same}, f"a reload restores the saved floor ({same})")

        # A closed browser keeps it too: a new one on the same profile finds the same floor.
        browser.close()
        browser = Browser(profile)
        reopened = browser.summary_of(base + "?seconds=5")
        same = {k: reopened.get(k) for k in ("factory", "stands", "workers")}
        check(same == {k: played.get(k) for k in same}, f"a closed and reopened browser restores the saved floor ({same})")

        # The page reaches the main scene on the real clock; a picture of it.
        browser.open(base)
        main_ms = browser.wait_for("window.factory && window.factory.mainSceneMs", 30)
        report["main_scene_ms"] = round(main_ms)
        check(main_ms <= MAIN_SCENE_LIMIT_MS, f"the main scene shows {main_ms:.0f} ms after the page starts (at most {MAIN_SCENE_LIMIT_MS})")
        browser.wait_for("window.factory.frameMs.length >= 2", 30)
        shot = browser.screenshot(os.path.join(out, "screenshot.png"))
        colours = png_colours(shot)
        check(colours >= 40, f"the screenshot is a picture ({colours} colours sampled)")
        frames = browser.evaluate("window.factory.frameMs")
        report["render_ms_per_frame"] = round(sorted(frames)[len(frames) // 2], 2)

        # On a high-density phone screen the canvas draws at the device's pixels, in portrait.
        browser.page("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=3, mobile=True)
        browser.open(base)
        browser.wait_for("window.factory && window.factory.mainSceneMs", 30)
        browser.wait_for("window.factory.frameMs.length >= 1", 30)
        size = browser.evaluate("(() => { const c = document.getElementById('canvas');"
                                " return [c.width, c.height, c.clientWidth, c.clientHeight]; })()")
        check(size[0] == size[2] * 3 and size[1] == size[3] * 3 and size[1] > size[0],
              f"the canvas fills its box at the device pixel ratio, portrait ({size[0]}x{size[1]} pixels)")
        browser.screenshot(os.path.join(out, "phone.png"))
        browser.page("Emulation.clearDeviceMetricsOverride")

        # A save that cannot be read is kept aside; the game starts fresh with one log line.
        browser.evaluate("localStorage.setItem('factory.prefs', '{\"format\":1,\"values\":{')")
        fresh = browser.summary_of(base + "?seconds=5")
        check(fresh.get("stands") == 1 and sum(fresh.get("workers", [9])) <= 1 and fresh.get("saved") is True,
              f"an unreadable save starts a fresh floor that is saved ({fresh})")
        kept = browser.evaluate("localStorage.getItem('factory.prefs.unreadable')")
        check(kept == '{"format":1,"values":{', "the unreadable save is kept aside as it was")
        check(len(browser.lines("cannot be read (it is not JSON)")) == 1, "the unreadable save costs one log line")

        # Storage the browser refuses (private mode): the game plays in memory and says so.
        denied = browser.before_each_page(
            "Object.defineProperty(window, 'localStorage', {get() { throw new DOMException('no', 'SecurityError'); }});")
        unsaved = browser.summary_of(base + "?autoplay=1&seconds=20")
        check(unsaved.get("saved") is False and sum(unsaved.get("workers", [])) > 0,
              f"with storage refused the game plays on, unsaved ({unsaved})")
        check(len(browser.lines("refuses storage")) == 1, "refused storage costs one log line")
        browser.page("Page.removeScriptToEvaluateOnNewDocument", identifier=denied)

        # A full quota: writes are refused, the run goes on, the player is told, one log line.
        full = browser.before_each_page(
            "Storage.prototype.setItem = function() { throw new DOMException('full', 'QuotaExceededError'); };")
        refused = browser.summary_of(base + "?autoplay=1&seconds=20")
        check(refused.get("saved") is False, f"a full quota is reported as not saved ({refused})")
        check(len(browser.lines("refused to store the game")) == 1, "a full quota costs one log line, not one a frame")
        browser.page("Page.removeScriptToEvaluateOnNewDocument", identifier=full)

        # A remote config on the page's server is fetched and activated.
        browser.open(base + "?remoteConfig=/test-remote-config.json")
        browser.wait_for("window.factory && window.factory.mainSceneMs", 30)
        check(len(browser.lines("Remote config fetched 2 values from /test-remote-config.json")) == 1,
              "a remote config on the page's server is fetched through the browser")

        # A remote config on a server that never answers holds the boot no longer than its time-out.
        silent = f"http://127.0.0.1:{hanging.getsockname()[1]}/config.json"
        browser.open(base + "?remoteConfig=" + silent)
        held_ms = browser.wait_for("window.factory && window.factory.mainSceneMs", 30)
        report["main_scene_ms_remote_hangs"] = round(held_ms)
        check(held_ms <= main_ms + REMOTE_TIMEOUT_MS + 1500,
              f"a silent remote config holds the boot {held_ms - main_ms:.0f} ms (time-out {REMOTE_TIMEOUT_MS} ms)")
        browser.wait_for(f"window.factory.gameTime > {REMOTE_TIMEOUT_MS / 1000 + 1}", 30)
        check(len(browser.lines(f"no answer within {REMOTE_TIMEOUT_MS} ms")) == 1,
              "the silent server's fetch ends at the time-out with one log line")

        # A hidden tab pauses the game; shown again, the clock goes on without the time away.
        hide = ("Object.defineProperty(document, 'hidden', {value: %s, configurable: true});"
                "document.dispatchEvent(new Event('visibilitychange'));")
        browser.evaluate(hide % "true")
        time.sleep(0.3)
        hidden_at = browser.evaluate("window.factory.gameTime")
        time.sleep(2)
        still = browser.evaluate("window.factory.gameTime")
        browser.evaluate(hide % "false")
        time.sleep(0.5)
        shown = browser.evaluate("window.factory.gameTime")
        check(still == hidden_at, f"a hidden tab stops the game clock ({hidden_at:.2f} s then {still:.2f} s)")
        check(0 < shown - still < 1.2, f"shown again, the clock goes on without a jump (+{shown - still:.2f} s in 0.5 s)")

        # The full factory: the frame time of drawing it, at the desktop benchmark's 1080x1920.
        browser.page("Emulation.setDeviceMetricsOverride", width=360, height=640, deviceScaleFactor=3, mobile=True)
        browser.open(base + "?fullFactory=1")
        browser.wait_for("window.factory && window.factory.frameMs.length >= 4", 60)
        frames = browser.evaluate("window.factory.frameMs")
        report["full_factory_render_ms"] = round(sorted(frames)[len(frames) // 2], 2)
        browser.screenshot(os.path.join(out, "full-factory.png"))
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
        server.shutdown()
    with open(os.path.join(out, "report.json"), "w") as f:
        json.dump(report, f, indent=1)
    print(json.dumps(report))
    if failures:
        print(f"{len(failures)} browser check(s) failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
