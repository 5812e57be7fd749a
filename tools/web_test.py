#!/usr/bin/env python3
"""The browser test of the web build: headless chromium, driven over its DevTools pipe, plays the
page served on 127.0.0.1 and checks what a player would see. Writes the measurements and the
screenshot into WEB_BUILD/../build-web-test/.

usage: web_test.py WEB_BUILD_DIR [--desktop FACTORY]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

import web_precache
from web_browser import SAVE_KEY, Browser, serve

MAIN_SCENE_LIMIT_MS = 5000
REMOTE_TIMEOUT_MS = 3000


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
    """The bytes of the page's files (its service worker and every file it keeps), and compressed."""
    files = [web_precache.WORKER] + [entry["url"] for entry in web_precache.precached(folder)]
    raw = sum(os.path.getsize(os.path.join(folder, f)) for f in files)
    packed = sum(len(zlib.compress(open(os.path.join(folder, f), "rb").read(), 9)) for f in files)
    return raw, packed

# Makes every IndexedDB write of the page fail as a full disk does: its transaction aborts.
FULL_QUOTA = """(() => {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    const request = put.apply(this, args);
    this.transaction.abort();
    return request;
  };
})();"""
# Storage refused altogether (a private window that allows none).
REFUSED = """for (const name of ['indexedDB', 'localStorage'])
  Object.defineProperty(window, name, {get() { throw new DOMException('no', 'SecurityError'); }});"""


def storage_checks(browser, origin, played_save, played, check):
    """The save's fallbacks: an unreadable save, a save an earlier build kept in localStorage,
    refused storage and a full quota."""
    base = origin + "/index.html"
    floor = lambda summary: {k: summary.get(k) for k in ("factory", "stands", "workers")}
    broken = '{"format":1,"values":{'

    # A save that cannot be read is kept aside; the game starts fresh with one log line.
    browser.keep_save(origin, broken)
    fresh = browser.summary_of(base + "?seconds=5")
    check(fresh.get("stands") == 1 and sum(fresh.get("workers", [9])) <= 1 and fresh.get("saved") is True,
          f"an unreadable save starts a fresh floor that is saved ({fresh})")
    kept = browser.saved_texts(origin, SAVE_KEY + ".unreadable")["indexedDB"]
    check(kept == broken, "the unreadable save is kept aside in IndexedDB as it was")
    check(len(browser.lines("cannot be read (it is not JSON)")) == 1, "the unreadable save costs one log line")

    # An unreadable save an earlier build left in localStorage goes aside there, once.
    browser.keep_save(origin, None, local=broken)
    browser.summary_of(base + "?seconds=5")
    found = browser.saved_texts(origin, SAVE_KEY + ".unreadable")
    check(found["localStorage"] == broken and browser.saved_texts(origin)["localStorage"] is None,
          "an unreadable localStorage save is moved aside there")

    # An earlier build's save in localStorage, while writes fail: played, and kept where it is.
    earlier = json.loads(played_save)
    del earlier["time"]
    earlier = json.dumps(earlier)
    browser.keep_save(origin, None, local=earlier)
    full = browser.before_each_page(FULL_QUOTA)
    refused = browser.summary_of(base + "?autoplay=1&seconds=20")
    check(refused.get("saved") is False, f"a full quota is reported as not saved ({refused})")
    check(len(browser.lines("refused to store the game")) == 1, "a full quota costs one log line, not one a frame")
    browser.page("Page.removeScriptToEvaluateOnNewDocument", identifier=full)
    found = browser.saved_texts(origin)
    check(found == {"indexedDB": None, "localStorage": earlier},
          "the localStorage save stays until its IndexedDB copy is written")

    # With writes working, it is taken over: played, written into IndexedDB, then gone from localStorage.
    moved = browser.summary_of(base + "?seconds=5")
    check(floor(moved) == floor(played) and moved.get("saved") is True,
          f"a save an earlier build kept in localStorage plays on ({floor(moved)})")
    found = browser.saved_texts(origin)
    check(found["localStorage"] is None and found["indexedDB"] and
          json.loads(found["indexedDB"])["values"].get("StandValue_0") == json.loads(earlier)["values"].get("StandValue_0"),
          "it is moved into IndexedDB and out of localStorage")
    check(len(browser.lines("moved from localStorage to IndexedDB")) == 1, "the move costs one log line")

    # Storage the browser refuses: the game plays in memory and says so.
    denied = browser.before_each_page(REFUSED)
    unsaved = browser.summary_of(base + "?autoplay=1&seconds=20")
    check(unsaved.get("saved") is False and sum(unsaved.get("workers", [])) > 0,
          f"with storage refused the game plays on, unsaved ({unsaved})")
    check(len(browser.lines("refuses storage")) == 1, "refused storage costs one log line")
    browser.page("Page.removeScriptToEvaluateOnNewDocument", identifier=denied)


def remote_source_checks(browser, origin, check):
    """remoteConfig reads only from the page's origin (and the build's listed ones): anything else
    is refused with one line, and values kept from such a source are not played on a later visit."""
    from urllib.parse import quote
    base = origin + "/index.html"
    zero = 'data:application/json,{"EconomySettings0_opPriceVar":"0"}'
    for source, said in ((zero, "it is a data: URL"), ("//example.invalid/rc.json", "it is on http://example.invalid,")):
        browser.open(base + "?remoteConfig=" + quote(source, safe=""))
        browser.wait_for("window.factory && window.factory.mainSceneMs", 30)
        check(len(browser.lines(f"is refused ({said}")) == 1 and not browser.lines(f"fetched 1 values from {source}"),
              f"the remote config source {source} is refused with one log line")
    check(not browser.lines("are dropped"), "values kept from the page's own server play on")

    # An earlier build fetched from a data: URL and kept its values: they are dropped, not played.
    kept = {"format": 1, "values": {
        "services.remote_config.active_values": ["s", '{"EconomySettings0_opPriceVar":"0"}'],
        "services.remote_config.last_fetch_source": ["s", zero]}}
    browser.keep_save(origin, json.dumps(kept))
    fresh = browser.summary_of(base + "?scene=MainScene&seconds=1")
    check(fresh.get("prices", {}).get("worker") == 10,
          f"values kept from a data: URL are not played (the first worker costs {fresh.get('prices', {}).get('worker')})")
    check(len(browser.lines("Remote config values kept from data:")) == 1, "dropping them costs one log line")
    left = json.loads(browser.saved_texts(origin)["indexedDB"])["values"]
    check(not any(k.startswith("services.remote_config.") and "instance" not in k for k in left),
          "they are gone from the save")


def hud_of(layout):
    """The widgets a player reads or presses, by path: the game canvas's own (not the shaded bands
    or the buttons' backs, which reach under the edges by design) and the ad banner."""
    hud = {}
    for w in layout["widgets"]:
        path = w["path"]
        own = path.startswith("GameCanvas/") and path.count("/") == 1 and \
            not path.endswith(("Back", "/TopBar", "/BottomTray"))
        if own or (path.startswith("AdOverlay/Banners/") and path.count("/") == 2):
            hud[path] = w["rect"]
    return hud


def layout_now(browser):
    browser.evaluate("window.factory.layout = null; Module._WebLayoutReport()")
    return browser.wait_for("window.factory.layout", 5)


# Which of the page's own texts show over the canvas (a point of theirs on it where the canvas is
# not on top), the canvas's size, the window's and the page's backdrop.
PAGE_OVER_CANVAS = """(() => {
  const canvas = document.getElementById('canvas'), c = canvas.getBoundingClientRect();
  const over = [];
  for (const id of ['status', 'summary', 'side', 'report']) {
    const e = document.getElementById(id);
    const r = e ? e.getBoundingClientRect() : null;
    if (!r || r.width === 0 || r.height === 0) continue;
    const x0 = Math.max(r.left, c.left), x1 = Math.min(r.right, c.right);
    const y0 = Math.max(r.top, c.top), y1 = Math.min(r.bottom, c.bottom);
    if (x1 - x0 < 1 || y1 - y0 < 1) continue;
    if (document.elementFromPoint((x0 + x1) / 2, (y0 + y1) / 2) !== canvas) over.push(id);
  }
  return {over, canvas: [c.width, c.height], window: [innerWidth, innerHeight],
          backdrop: getComputedStyle(document.body).backgroundImage};
})()"""


def page_shell_checks(browser, base, check):
    """The page around the game: its texts (the summary of a fixed-clock run included) never cover
    the canvas, on a phone or a wide window, and a wide window shows the game as tall as the window
    on a backdrop of the page's own."""
    for width, height, mobile in ((390, 844, True), (1600, 900, False)):
        browser.page("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=mobile)
        browser.open(base + "?autoplay=1&seconds=5")
        browser.wait_for("document.getElementById('summary').textContent", 60)
        page = browser.evaluate(PAGE_OVER_CANVAS)
        check(not page["over"], f"at {width}x{height} no text of the page covers the game ({page['over']})")
        if not mobile:
            cw, ch = page["canvas"]
            check(abs(ch - height) <= 1 and abs(cw - height * 9 / 16) <= 2,
                  f"a wide window shows the game upright as tall as the window ({cw:.0f}x{ch:.0f} in {width}x{height})")
            check("gradient" in page["backdrop"], f"the page beside the game is a backdrop, not bare ({page['backdrop'][:40]})")
    browser.page("Emulation.clearDeviceMetricsOverride")


def notch_checks(browser, base, out, check):
    """A phone's notch and home bar (the page's env(safe-area-inset-*), as a browser that draws
    under them reports): the HUD keeps off both; without them it uses the whole screen."""
    plain = hud_of(layout_now(browser))
    top, bottom = 47, 34  # CSS pixels, at a pixel ratio of 3
    browser.page("Emulation.setSafeAreaInsetsOverride", insets={"top": top, "bottom": bottom, "left": 0, "right": 0})
    try:
        browser.open(base)
        browser.wait_for("window.factory && window.factory.mainSceneMs", 30)
        browser.wait_for("window.factory.frameMs.length >= 1", 30)
        layout = layout_now(browser)
        browser.screenshot(os.path.join(out, "notch.png"))
    finally:
        browser.page("Emulation.setSafeAreaInsetsOverride", insets={})
    height = layout["height"]
    safe = layout["safe"]
    check(safe[1] >= top * 3 and height - safe[1] - safe[3] >= bottom * 3,
          f"the page's notch and home bar become the game's safe area {safe} (insets {top * 3} and {bottom * 3} px)")
    hud = hud_of(layout)
    over = [p for p, r in hud.items() if r[1] < top * 3 or r[1] + r[3] > height - bottom * 3]
    check(hud and not over, f"the HUD keeps off the notch and the home bar ({len(hud)} widgets; over them: {over})")
    money = "GameCanvas/MoneyPanel"
    check(money in plain and plain[money][1] < top * 3 <= hud.get(money, [0, 0])[1],
          f"without insets the money sits higher, in the whole screen ({plain.get(money)} / {hud.get(money)})")


def main():
    folder = os.path.abspath(sys.argv[1])
    # The desktop game, when built, for comparing a run of the page with the same run headless.
    desktop = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--desktop" and os.path.exists(sys.argv[3]) else None
    out = os.path.join(os.path.dirname(folder), "build-web-test")
    os.makedirs(out, exist_ok=True)
    server = serve(folder)
    origin = f"http://127.0.0.1:{server.server_address[1]}"
    base = origin + "/index.html"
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
        played_save = browser.saved_texts(origin)["indexedDB"]
        money = json.loads(played_save or "{}").get("values", {}).get("MainMoney", [None, None])[1]
        check(money == played.get("money"), f"the save in IndexedDB holds the money the run ended with ({money})")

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
        notch_checks(browser, base, out, check)
        browser.page("Emulation.clearDeviceMetricsOverride")
        page_shell_checks(browser, base, check)

        storage_checks(browser, origin, played_save, played, check)

        # A remote config on the page's server is fetched and activated.
        browser.open(base + "?remoteConfig=/test-remote-config.json")
        browser.wait_for("window.factory && window.factory.mainSceneMs", 30)
        check(len(browser.lines("Remote config fetched 2 values from /test-remote-config.json")) == 1,
              "a remote config on the page's server is fetched through the browser")
        remote_source_checks(browser, origin, check)

        # A remote config on a server that never answers holds the boot no longer than its time-out.
        silent = "/hang-remote-config.json"
        browser.open(base + "?remoteConfig=" + silent)
        held_ms = browser.wait_for("window.factory && window.factory.mainSceneMs", 30)
        report["main_scene_ms_remote_hangs"] = round(held_ms)
        check(held_ms <= main_ms + REMOTE_TIMEOUT_MS + 1500,
              f"a silent remote config holds the boot {held_ms - main_ms:.0f} ms (time-out {REMOTE_TIMEOUT_MS} ms)")
        browser.wait_for(f"window.factory.gameTime > {REMOTE_TIMEOUT_MS / 1000 + 1}", 30)
        check(len(browser.lines(f"no answer within {REMOTE_TIMEOUT_MS} ms")) == 1,
              "the silent server's fetch ends at the time-out with one log line")

        # A page hide saves the floor at once (the world is suspended), where a hidden tab might not be told.
        browser.evaluate("window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: true}))")
        suspended = json.loads(browser.evaluate("window.factory.suspended") or "{}")
        check(suspended.get("factory") == 1, f"pagehide suspends the game, which saves its floor ({suspended})")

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
