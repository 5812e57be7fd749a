#!/usr/bin/env python3
"""The kill sweep of the browser build: the page plays with the bot on the real clock in headless
chromium, every process of that chromium is killed with SIGKILL at a set moment, and a new one on
the same profile reads the save the page left. Each save may lack at most OLDEST_SAVE_S game
seconds of play: from the first frame whose changes the page handed to storage after the frame
the save holds (the page lists them, window.factory.commits) to the page's game time read just
before the kill. Its floor and ledger must pass the desktop's save audit, and the page opened on
it must restore exactly what it holds.

Besides the moments of play: a kill just after a fixed-clock run wrote its summary (the save must
be the summary's state: "saved" means on disk), and a kill just after the tab was hidden (the
save must be the floor as the hide left it, its money included).

usage: web_kill_sweep.py WEB_BUILD_DIR --audit WEB_SAVE_AUDIT [--out FILE.json]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from web_browser import Browser, serve

KILL_MOMENTS_S = (2, 5, 20, 45)  # game seconds since the page started, on the real clock
HIDDEN_AT_S = 25  # the wallet then changes several times a second, so a hide that saves no money shows
OLDEST_SAVE_S = 2.0
HIDE = ("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
        "Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
        "document.dispatchEvent(new Event('visibilitychange'));")


def audit(tool, text, summary):
    """The desktop audit's verdict on a save's text: "ok" or its faults."""
    with tempfile.TemporaryDirectory(prefix="factory-web-audit-") as folder:
        save_file, summary_file = os.path.join(folder, "save.json"), os.path.join(folder, "summary.json")
        with open(save_file, "w") as f:
            f.write(text)
        with open(summary_file, "w") as f:
            f.write(json.dumps(summary))
        run = subprocess.run([tool, save_file, summary_file], capture_output=True, text=True)
        return run.stdout.strip() or run.stderr.strip()


def lost_play(reported, saved_at, commits):
    """Game seconds of play the save lacks: from the first frame whose changes went to storage
    after the frame the save holds, to the kill. A page that does not list its commits (an older
    build) is measured from the save's own frame, or from the start when there is no save."""
    if commits is None:
        return reported - (saved_at or 0)
    later = [c for c in commits if saved_at is None or c > saved_at]
    return reported - later[0] if later else 0.0


def kill_and_read(origin, tool, case, query, ready, before_kill=None, as_shown=None):
    """Plays the page with query until the expression ready holds, kills chromium, and reads and
    audits the save a new chromium on the profile finds: the page opened on it must restore what
    it holds, and with as_shown, it must hold the money of the summary the page kept there
    (window.factory's summary, or suspended: the floor as a hide saved it) before the kill."""
    profile = tempfile.mkdtemp(prefix="factory-web-kill-")
    browser = Browser(profile)
    try:
        browser.open(origin + "/index.html" + query)
        browser.wait_for(ready, 120)
        if before_kill:
            before_kill(browser)
        page = browser.evaluate("(({gameTime, commits, summary, suspended}) => ({gameTime, commits, summary,"
                                " suspended}))(window.factory)")
        browser.kill()
        browser = Browser(profile)
        found = browser.saved_texts(origin)
        text = found.get("indexedDB") or found.get("localStorage")
        save = json.loads(text) if text else {}
        saved_at = save.get("time") if isinstance(save.get("time"), (int, float)) else None
        row = {"case": case, "query": query, "played_s": round(page["gameTime"], 3), "saved_at_s": saved_at,
               "kept_in": ("indexedDB" if found.get("indexedDB") else "localStorage") if text else None,
               "lost_s": round(lost_play(page["gameTime"], saved_at, page.get("commits")), 3)}
        if text is None:
            row["audit"] = "no save"
            return row
        restored = browser.summary_of(origin + "/index.html?scene=MainScene&seconds=0.017")
        row["audit"] = audit(tool, text, restored)
        if as_shown:
            # The wallet is the one thing the game saves only when it stops (or a product spawns):
            # the save must hold the money the page showed. (Workers of a purchase still being
            # animated are saved before the floor shows them, so the floor is checked by restoring.)
            shown = json.loads(page[as_shown] or "{}")
            money = save.get("values", {}).get("MainMoney", [None, None])[1]
            if shown.get("money") != money:
                row["audit"] = (row["audit"] if row["audit"] != "ok" else "") + \
                    f"the save holds money {money}, the page showed {shown.get('money')} ({as_shown});"
        return row
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


def hide_and_settle(browser):
    browser.evaluate(HIDE)
    time.sleep(0.5)  # a phone may end a hidden app at any moment; half a second is generous


def sweep(folder, tool):
    server = serve(folder)
    origin = f"http://127.0.0.1:{server.server_address[1]}"
    rows = []
    try:
        for moment in KILL_MOMENTS_S:
            rows.append(kill_and_read(origin, tool, f"killed after {moment} s of play", "?autoplay=1",
                                      f"window.factory.gameTime >= {moment}"))
        # The summary says the run is saved: a kill right after it must find exactly that state.
        rows.append(kill_and_read(origin, tool, "killed as the summary shows", "?autoplay=1&seconds=30",
                                  "window.factory.summary", as_shown="summary"))
        # Hidden, the page saves the frame it stopped at, the floor's money included.
        rows.append(kill_and_read(origin, tool, f"hidden after {HIDDEN_AT_S} s, then killed", "?autoplay=1",
                                  f"window.factory.gameTime >= {HIDDEN_AT_S}", before_kill=hide_and_settle,
                                  as_shown="suspended"))
    finally:
        server.shutdown()
    return rows


def main():
    folder = os.path.abspath(sys.argv[1])
    tool = sys.argv[sys.argv.index("--audit") + 1] if "--audit" in sys.argv else None
    out = sys.argv[sys.argv.index("--out") + 1] if "--out" in sys.argv else None
    if not tool or not os.path.exists(tool):
        print("web_kill_sweep: --audit names the desktop build's tests/web_save_audit_child", file=sys.stderr)
        return 2
    started = time.monotonic()
    rows = sweep(folder, tool)
    failures = []
    for row in rows:
        ok = row["lost_s"] <= OLDEST_SAVE_S and row["audit"] in ("ok", "no save")
        if not ok:
            failures.append(row)
        print(("ok    " if ok else "FAIL  ") + f"{row['query']} {row['case']} (at {row['played_s']:.2f} s): the save "
              f"lacks {row['lost_s']:.2f} s of play (at most {OLDEST_SAVE_S}), holds the frame at "
              f"{row['saved_at_s']} s, kept in {row['kept_in']}; audit: {row['audit']}")
    figures = {"kills": len(rows), "worst_lost_s": max(r["lost_s"] for r in rows),
               "no_save": sum(1 for r in rows if r["audit"] == "no save"),
               "unbalanced": sum(1 for r in rows if r["audit"] not in ("ok", "no save")),
               "sweep_seconds": round(time.monotonic() - started), "rows": rows}
    print(json.dumps({k: v for k, v in figures.items() if k != "rows"}))
    if out:
        with open(out, "w") as f:
            json.dump(figures, f, indent=1)
    if failures:
        print(f"{len(failures)} kill(s) lost play or left a save that does not add up", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
