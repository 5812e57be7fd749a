#!/usr/bin/env python3
"""The installed game, as cmake --install and the Debian package lay it out.

  install_test.py prefix BUILD_DIR CMAKE      installs into a temporary prefix, moves the prefix
                                              elsewhere and plays the moved game on its own content
  install_test.py deb BUILD_DIR CPACK VERSION makes the .deb, reads its file list and fields, and
                                              plays the game unpacked from it

The build's executables know the source tree's content folder, which stays where it is. So a run
that succeeds proves little alone: the checks also take a file out of the installed content and
expect the run to fail naming the installed path, which it only does if it reads the prefix.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

FAILURES = []
SOURCE_CONTENT = Path(__file__).resolve().parents[2] / "content"


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        FAILURES.append(what)
    return ok


def run(args, cwd):
    return subprocess.run([str(a) for a in args], cwd=cwd, capture_output=True, text=True, timeout=120)


def summary(stdout):
    """The JSON summary line a headless run ends with, or None."""
    lines = [line for line in stdout.splitlines() if line.startswith("{")]
    try:
        return json.loads(lines[-1]) if lines else None
    except json.JSONDecodeError:
        return None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


def check_layout(root):
    """root: the folder holding bin/ and share/ (a prefix, or usr/ of the package)."""
    for exe in ("factory", "factory-sim"):
        check(os.access(root / "bin" / exe, os.X_OK), f"bin/{exe} is installed and executable")
    content = root / "share" / "factory"
    for name in ("settings/Settings.json", "levels/Workshop.json", "scenes/MainScene.json", "sprites/coin.png",
                 "sounds/tap.wav"):
        check((content / name).is_file(), f"share/factory/{name} is installed")
    tools = [str(p.relative_to(content)) for p in content.rglob("*")
             if p.suffix == ".py" or p.name == "remote-config.example.json"]
    check(not tools, f"share/factory holds only what the game reads (found {tools})")
    desktop = root / "share" / "applications" / "factory.desktop"
    entry = desktop.read_text().splitlines() if desktop.is_file() else []
    check("Exec=factory" in entry and "Icon=factory" in entry and "Categories=Game;" in entry,
          "share/applications/factory.desktop starts factory with its icon, in Games")
    for size in (256, 64):
        icon = root / "share" / "icons" / "hicolor" / f"{size}x{size}" / "apps" / "factory.png"
        check(icon.is_file() and png_size(icon) == (size, size), f"the {size} px icon is a {size}x{size} PNG")


def check_plays_its_own_content(root, work):
    """Plays the game and the simulator at root from another folder, then without one content file."""
    data = work / "data"
    game = run([root / "bin" / "factory", "--headless", "--seconds", "8", "--data", data], cwd=work)
    line = summary(game.stdout)
    check(game.returncode == 0 and line is not None and line.get("factory") == 1,
          f"the installed game plays into the first factory ({game.returncode}: {game.stdout[-300:]} {game.stderr[-300:]})")
    sim = run([root / "bin" / "factory-sim", "--minutes", "1", "--json"], cwd=work)
    check(sim.returncode == 0 and sim.stdout.startswith("{"), f"the installed simulator reports ({sim.stderr[-300:]})")

    removed = root / "share" / "factory" / "scenes" / "MainScene.json"
    removed.unlink()
    for exe, args in (("factory", ["--headless", "--seconds", "8", "--data", data]), ("factory-sim", ["--minutes", "1"])):
        done = run([root / "bin" / exe] + args, cwd=work)
        check(done.returncode == 1 and str(removed) in done.stderr,
              f"{exe} reads the installed content, not the source tree's ({done.returncode}: {done.stderr[-300:]})")
    done = run([root / "bin" / "factory", "--headless", "--seconds", "8", "--data", data, "--content", SOURCE_CONTENT],
               cwd=work)
    check(done.returncode == 0 and summary(done.stdout) is not None, "--content wins over the installed content")


def test_install(build, cmake):
    with tempfile.TemporaryDirectory(prefix="factory-install-") as tmp:
        work = Path(tmp)
        done = run([cmake, "--install", build, "--prefix", work / "prefix"], cwd=work)
        if not check(done.returncode == 0, f"cmake --install succeeds ({done.stderr[-500:]})"):
            return
        # Moved after installing: the game finds its content from where its executable is now.
        shutil.move(work / "prefix", work / "moved")
        check_layout(work / "moved")
        check_plays_its_own_content(work / "moved", work)


def test_deb(build, cpack, version):
    with tempfile.TemporaryDirectory(prefix="factory-deb-") as tmp:
        work = Path(tmp)
        done = run([cpack, "-G", "DEB", "--config", build / "CPackConfig.cmake", "-B", work / "out"], cwd=work)
        debs = sorted((work / "out").glob("*.deb"))
        if not check(done.returncode == 0 and len(debs) == 1, f"cpack -G DEB makes one package ({done.stdout[-500:]}{done.stderr[-500:]})"):
            return
        deb = debs[0]
        listing = run(["dpkg-deb", "-c", deb], cwd=work).stdout
        for path in ("./usr/bin/factory", "./usr/bin/factory-sim", "./usr/share/applications/factory.desktop",
                     "./usr/share/icons/hicolor/256x256/apps/factory.png", "./usr/share/factory/settings/Settings.json"):
            check(f" {path}\n" in listing + "\n", f"the package holds {path}")
        fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Maintainer", "Depends"], cwd=work).stdout
        field = dict(line.split(": ", 1) for line in fields.splitlines() if ": " in line)
        check(field.get("Package") == "factory" and field.get("Version") == version,
              f"the package is factory {version} ({fields.strip()})")
        depends = field.get("Depends", "")
        check(all(lib in depends for lib in ("libsdl2", "libsqlite3", "fonts-dejavu-core")),
              f"the package depends on its libraries and the font ({depends})")
        check("@" in field.get("Maintainer", ""), "the package names a maintainer address")
        # What the package installs into /usr, unpacked elsewhere, plays as an install does.
        run(["dpkg-deb", "-x", deb, work / "root"], cwd=work)
        check_layout(work / "root" / "usr")
        check_plays_its_own_content(work / "root" / "usr", work)


if __name__ == "__main__":
    mode, build = sys.argv[1], Path(sys.argv[2])
    if mode == "prefix":
        test_install(build, sys.argv[3])
    else:
        test_deb(build, sys.argv[3], sys.argv[4])
    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed")
        sys.exit(1)
