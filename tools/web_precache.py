#!/usr/bin/env python3
"""Writes the browser page's service worker: platform/web/ServiceWorker.js with the list of the
page's files and each one's revision (the first 16 hex digits of its SHA-256), so that a build's
worker differs from the last one's exactly when one of its files does, and a new worker fetches
only the files that changed.

usage: web_precache.py TEMPLATE FOLDER FILE...
    Writes FOLDER/service-worker.js; each FILE is named as the page's address names it, from FOLDER.

Run at build time (platform/web/WebPage.cmake); the browser test uses it to make a later build.
"""
import hashlib
import json
import os
import re
import sys

WORKER = "service-worker.js"
PLACE = "@PRECACHE@"
LIST = re.compile(r"const PRECACHE = (\[.*?\]);", re.S)


def revision(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:16]


def write_worker(template, folder, names):
    with open(template, encoding="utf-8") as f:
        text = f.read()
    if PLACE not in text:
        raise SystemExit(f"web_precache: {template} has no {PLACE} to put the list of files in")
    entries = ",\n".join("  " + json.dumps({"url": n, "revision": revision(os.path.join(folder, n))}) for n in names)
    path = os.path.join(folder, WORKER)
    with open(path + ".part", "w", encoding="utf-8") as f:
        f.write(text.replace(PLACE, "[\n" + entries + "\n]"))
    os.replace(path + ".part", path)


def precached(folder):
    """The files the worker in folder keeps, as {url, revision} entries."""
    with open(os.path.join(folder, WORKER), encoding="utf-8") as f:
        return json.loads(LIST.search(f.read()).group(1))


def main(argv):
    if len(argv) < 4:
        print("usage: web_precache.py TEMPLATE FOLDER FILE...", file=sys.stderr)
        return 2
    write_worker(argv[1], argv[2], argv[3:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
