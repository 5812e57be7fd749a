"""What the browser tests share: the page's server on 127.0.0.1 and one headless chromium driven
over its DevTools pipe (tools/web_test.py, tools/web_kill_sweep.py)."""
import functools
import http.server
import json
import os
import shutil
import signal
import socket
import subprocess
import threading
import time

REMOTE_CONFIG = json.dumps({"LevelSettings_vibrationOn": "False", "EconomySettings0_opPriceVar": "8"}).encode()
# The save's place in the page's storage (platform/web/SaveStorage.js), for reading it from the probe page.
SAVE_DB, SAVE_STORE, SAVE_KEY = "factory", "saves", "factory.prefs"
HANG_SECONDS = 20


def read_save_script(key=SAVE_KEY):
    """A probe-page script giving what the page's next start would find under key: the IndexedDB
    record, and the localStorage copy an earlier build kept. It never makes the database."""
    return """(async () => {
  let local = null;
  try { local = localStorage.getItem(%(key)r); } catch (e) {}
  let kept = null;
  const names = (await indexedDB.databases()).map((d) => d.name);
  if (names.includes(%(db)r)) {
    const db = await new Promise((ok, no) => {
      const r = indexedDB.open(%(db)r); r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
    if (db.objectStoreNames.contains(%(store)r))
      kept = await new Promise((ok, no) => {
        const g = db.transaction(%(store)r).objectStore(%(store)r).get(%(key)r);
        g.onsuccess = () => ok(g.result === undefined ? null : g.result); g.onerror = () => no(g.error); });
    db.close();
  }
  return {indexedDB: kept, localStorage: local};
})()""" % {"db": SAVE_DB, "store": SAVE_STORE, "key": key}


def write_save_script(key, text):
    """A probe-page script that puts text under key in the page's IndexedDB save store (None deletes)."""
    value = "undefined" if text is None else json.dumps(text)
    return """(async () => {
  const db = await new Promise((ok, no) => {
    const r = indexedDB.open(%(db)r, 1);
    r.onupgradeneeded = () => r.result.createObjectStore(%(store)r);
    r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error); });
  await new Promise((ok, no) => {
    const t = db.transaction(%(store)r, "readwrite", {durability: "strict"});
    const s = t.objectStore(%(store)r);
    const value = %(value)s;
    if (value === undefined) s.delete(%(key)r); else s.put(value, %(key)r);
    t.oncomplete = ok; t.onabort = () => no(t.error); });
  db.close();
  return true;
})()""" % {"db": SAVE_DB, "store": SAVE_STORE, "key": key, "value": value}


class Quiet(http.server.SimpleHTTPRequestHandler):
    """The page's folder; /test-remote-config.json, a remote-config document of two values;
    /hang-remote-config.json, a remote-config server that never answers in time; /probe.html, an
    empty page of the same origin, to read the save without starting the game."""

    def do_GET(self):
        if self.path.startswith("/test-remote-config.json"):
            return self.answer(REMOTE_CONFIG, "application/json")
        if self.path.startswith("/hang-remote-config.json"):
            time.sleep(HANG_SECONDS)
            return self.answer(b"{}", "application/json")
        if self.path.startswith("/probe.html"):
            return self.answer(b"<!doctype html><title>probe</title>", "text/html")
        super().do_GET()

    def answer(self, body, kind):
        try:
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except OSError:
            pass  # the page gave up on it

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    server.daemon_threads = True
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
    """One headless chromium with one page, spoken to over --remote-debugging-pipe. It runs in a
    session of its own, so that kill() ends all its processes at once, as a phone ends an app."""

    def __init__(self, profile):
        self.to_r, self.to_w = os.pipe()
        self.from_r, self.from_w = os.pipe()
        args = [shutil.which("chromium") or "chromium", "--headless=new", "--remote-debugging-pipe",
                "--user-data-dir=" + profile, "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--window-size=540,960",
                "--autoplay-policy=no-user-gesture-required", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.proc = subprocess.Popen(args, pass_fds=(3, 4, self.to_r, self.from_w), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True,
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

    def evaluate(self, expression, wait=False):
        """The value of expression in the page (None when it throws); with wait, of the promise it
        gives, whose failure is an error."""
        result = self.page("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=wait)
        if wait and "exceptionDetails" in result:
            raise RuntimeError(f"{expression[:60]}...: {result['exceptionDetails'].get('exception', {}).get('description')}")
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

    def probe(self, origin):
        """Opens an empty page of origin, where the save can be read and written with the game stopped."""
        if self.evaluate("location.href") != origin + "/probe.html":
            self.open(origin + "/probe.html")
            self.wait_for("document.title === 'probe' && document.readyState === 'complete'", 10)

    def saved_texts(self, origin, key=SAVE_KEY):
        """What origin's storage holds under key, read on the probe page: {indexedDB, localStorage}."""
        self.probe(origin)
        return self.evaluate(read_save_script(key), wait=True)

    def keep_save(self, origin, text, local=None, key=SAVE_KEY):
        """Puts text (None: nothing) under key in origin's IndexedDB, and local in its localStorage."""
        self.probe(origin)
        self.evaluate(write_save_script(key, text), wait=True)
        self.evaluate("localStorage.removeItem(%r)" % key if local is None else
                      "localStorage.setItem(%r, %s)" % (key, json.dumps(local)))

    def screenshot(self, path):
        import base64
        data = base64.b64decode(self.page("Page.captureScreenshot", format="png")["data"])
        with open(path, "wb") as f:
            f.write(data)
        return data

    def kill(self):
        """SIGKILL to every process of this chromium at once: nothing it holds in memory survives."""
        os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()
        self._close_pipes()

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        self._close_pipes()

    def _close_pipes(self):
        for fd in (self.to_w, self.from_r):
            try:
                os.close(fd)
            except OSError:
                pass
