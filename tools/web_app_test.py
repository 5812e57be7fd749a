#!/usr/bin/env python3
"""The browser page as an installed app, in headless chromium over its DevTools pipe: its manifest
is found and valid and the browser has nothing against installing it; after one visit the game
starts and plays from its service worker with the server gone and the HTTP cache cleared; and a
later build waits for the player's tap on its update line, never reloading the game by itself,
and keeps the save when it takes over.

usage: web_app_test.py WEB_BUILD_DIR
"""
import json
import os
import re
import shutil
import struct
import sys
import tempfile
import time

import web_precache
from web_browser import Browser, read_save_script, serve

TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "web", "ServiceWorker.js")
# The save's keys that hold the floor: the factory shown, its stands and every slot's worker.
FLOOR_KEY = re.compile(r"^(FactoryValue|StandValue_\d+|S\d+_\d+_\d+)$")
WORKER_STATE = "navigator.serviceWorker.getRegistration().then((r) => r && r.active ? r.active.state : null)"


def worker_active(browser, seconds=30):
    """Whether the page's service worker has its files and serves, waiting up to seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if browser.evaluate(WORKER_STATE, wait=True) == "activated":
            return True
        time.sleep(0.2)
    return False


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


def manifest_checks(browser, folder, check):
    found = browser.page("Page.getAppManifest")
    check(found.get("url", "").endswith("/manifest.webmanifest") and not found.get("errors"),
          f"the page's manifest is found and parses ({found.get('url')}, errors {found.get('errors')})")
    manifest = json.loads(found.get("data") or "{}")
    check(manifest.get("name") and manifest.get("short_name") and
          manifest.get("display") in ("standalone", "fullscreen") and manifest.get("orientation") == "portrait" and
          manifest.get("theme_color") and manifest.get("background_color"),
          "it names the app, opens it full screen, upright, in the page's colours")
    icons = {}
    for icon in manifest.get("icons", []):
        size = png_size(os.path.join(folder, icon["src"]))
        if size and icon.get("sizes") == f"{size[0]}x{size[1]}":
            icons.setdefault(icon.get("purpose", "any"), set()).add(size[0])
    check({192, 512} <= icons.get("any", set()) and 512 in icons.get("maskable", set()),
          f"its icons are 192 and 512 pixels and a maskable 512, each the size it says ({icons})")
    errors = browser.page("Page.getInstallabilityErrors")["installabilityErrors"]
    check(errors == [], f"the browser finds nothing against installing the page ({errors})")


def offline_checks(browser, server, origin, check):
    """One visit, then no server and no HTTP cache: the worker alone starts the game."""
    server.shutdown()
    server.server_close()
    browser.page("Network.enable")
    browser.page("Network.clearBrowserCache")
    browser.page("Network.disable")
    played = browser.summary_of(origin + "/index.html?autoplay=1&seconds=20")
    check(sum(played.get("workers", [])) > 0 and played.get("saved") is True,
          f"with the server gone and the HTTP cache cleared the page starts from its worker and plays ({played})")
    check(browser.evaluate("navigator.serviceWorker.controller !== null"), "that page is the worker's")


def floor_of(browser):
    save = browser.evaluate(read_save_script(), wait=True)["indexedDB"]
    values = json.loads(save or "{}").get("values", {})
    return {k: v for k, v in values.items() if FLOOR_KEY.match(k)}


def update_checks(browser, folder, check):
    """A later build on the page's server: offered, taken on the player's tap only, save kept."""
    copy = tempfile.mkdtemp(prefix="factory-web-builds-")
    server = None
    try:
        names = [entry["url"] for entry in web_precache.precached(folder)]
        for name in names + [web_precache.WORKER]:
            os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
            shutil.copy(os.path.join(folder, name), os.path.join(copy, name))
        server = serve(copy)
        origin = f"http://127.0.0.1:{server.server_address[1]}"
        browser.summary_of(origin + "/index.html?autoplay=1&seconds=30")
        worker_active(browser)
        browser.open(origin + "/index.html")
        browser.wait_for("window.factory && window.factory.mainSceneMs", 30)
        before = floor_of(browser)
        browser.evaluate("window.sameVisit = true")

        page = os.path.join(copy, "index.html")
        with open(page, encoding="utf-8") as f:
            text = f.read()
        with open(page, "w", encoding="utf-8") as f:
            f.write(text.replace("</body>", "<!-- a later build -->\n</body>"))
        web_precache.write_worker(TEMPLATE, copy, names)
        browser.evaluate("navigator.serviceWorker.getRegistration().then((r) => r.update())", wait=True)
        browser.wait_for("window.factory.updateReady", 30)
        shown_at = browser.evaluate("window.factory.gameTime")
        time.sleep(1.5)
        check(browser.evaluate("window.sameVisit === true && !document.getElementById('update').hidden") and
              browser.evaluate("window.factory.gameTime") > shown_at,
              "a later build's files in, the page shows its update line and plays on without reloading")

        browser.evaluate("document.getElementById('update').click()")
        browser.wait_for("!window.sameVisit && window.factory && window.factory.mainSceneMs", 30)
        check(browser.evaluate("document.documentElement.outerHTML.includes('a later build')"),
              "the tap reloads the page as the later build")
        after = floor_of(browser)
        check(before and after == before, f"the save in IndexedDB lives through the update ({len(after)} floor keys)")
        kept = browser.evaluate("caches.open('factory-precache').then((c) => c.keys())"
                                ".then((keys) => keys.map((r) => new URL(r.url).pathname + new URL(r.url).search))",
                                wait=True)
        wanted = {"/" + e["url"] + "?revision=" + e["revision"] for e in web_precache.precached(copy)}
        check(set(kept) == wanted, f"the worker keeps the later build's files only ({len(kept)} kept)")
    finally:
        if server:
            server.shutdown()
            server.server_close()
        shutil.rmtree(copy, ignore_errors=True)


def main():
    folder = os.path.abspath(sys.argv[1])
    failures = []

    def check(ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if not ok:
            failures.append(what)

    server = serve(folder)
    origin = f"http://127.0.0.1:{server.server_address[1]}"
    profile = tempfile.mkdtemp(prefix="factory-web-app-")
    browser = Browser(profile)
    try:
        browser.open(origin + "/index.html")
        browser.wait_for("window.factory && window.factory.mainSceneMs", 30)
        check(worker_active(browser), "the page's service worker is installed and active")
        manifest_checks(browser, folder, check)
        offline_checks(browser, server, origin, check)
        update_checks(browser, folder, check)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    if failures:
        print(f"{len(failures)} app check(s) failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
