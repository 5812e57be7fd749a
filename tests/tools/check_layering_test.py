#!/usr/bin/env python3
"""The layering check on small made-up trees: it names each wrong-way include and passes the rest,
and the circle check holds the allow-list to the circles that exist."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "tools" / "check_layering.py"

# Headers every made-up tree has, so that includes of them resolve to files of the tree.
TREE_HEADERS = ["platform/engine/Math.h", "platform/desktop/Gl.h", "platform/headless/Runner.h",
                "framework/ads/Ads.h", "game/line/Slot.h", "game/control/Manager.h", "app/Setup.h"]


def make_tree(root, files):
    for path in TREE_HEADERS:
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).touch()
    for path, text in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text)


def run(*args):
    done = subprocess.run([sys.executable, str(SCRIPT), *args], capture_output=True, text=True)
    return done.returncode, done.stdout


class LayersCheck(unittest.TestCase):
    # (file, its text, the start of the reason when it must fail or None when it must pass)
    CASES = [
        ("platform/engine/World.cpp", '#include "game/line/Slot.h"\n', "platform must not depend on game"),
        ("platform/engine/World.cpp", '#include "framework/ads/Ads.h"\n', "platform must not depend on framework"),
        ("framework/ads/Ads.cpp", '#include "game/control/Manager.h"\n', "framework must not depend on game"),
        ("framework/ads/Ads.cpp", '  #  include "app/Setup.h"\n', "framework must not depend on app"),
        ("game/line/Slot.cpp", '#include "app/Setup.h"\n', "game must not depend on app"),
        ("game/line/Slot.cpp", '#include "platform/engine/Math.h"\n#include "framework/ads/Ads.h"\n', None),
        ("app/Setup.cpp", '#include "game/line/Slot.h"\n#include "platform/desktop/Gl.h"\n', None),
        ("game/line/Slot.cpp", '// #include "app/Setup.h" would pull the app in\n', None),
        # Outside libraries stay in their backends.
        ("game/line/Slot.cpp", "#include <SDL2/SDL.h>\n", "SDL is a backend's business"),
        ("framework/ads/Ads.cpp", '#include "SDL_ttf.h"\n', "SDL is a backend's business"),
        ("platform/desktop/Host.cpp", "#include <SDL2/SDL.h>\n#include <GL/glcorearb.h>\n", None),
        ("platform/engine/Render.cpp", "#include <GL/gl.h>\n", "OpenGL is a backend's business"),
        ("platform/engine/Render.cpp", "#include <glm/glm.hpp>\n", None),
        ("platform/engine/PreferenceFile.cpp", "#include <sqlite3.h>\n", None),
        ("platform/engine/Resources.cpp", "#include <sqlite3.h>\n", "SQLite is a backend's business"),
        ("platform/desktop/Host.cpp", "#include <sqlite3.h>\n", "SQLite is a backend's business"),
        ("platform/services/RemoteDocumentFetch.cpp", "#include <httplib.h>\n", None),
        ("platform/services/RemoteConfigClient.cpp", "#include <httplib.h>\n", "HTTP is a backend's business"),
        # Only the app (and other backends) pick a backend.
        ("game/line/Slot.cpp", '#include "platform/desktop/Gl.h"\n', "only app/ and the backends"),
        ("platform/engine/World.cpp", '#include "platform/headless/Runner.h"\n', "only app/ and the backends"),
        ("platform/desktop/Host.cpp", '#include "platform/headless/Runner.h"\n', None),
        # Tests follow the layer they mirror, and may look at a backend's files directly.
        ("tests/platform/engine/world_test.cpp", '#include "game/line/Slot.h"\n', "platform must not depend on game"),
        ("tests/app/crash_test.cpp", '#include <sqlite3.h>\n#include "platform/desktop/Gl.h"\n', None),
        ("tests/support/Fixture.h", '#include "app/Setup.h"\n', None),
        ("bench/bench_floor.cpp", '#include "app/Setup.h"\n', None),
    ]

    def test_each_case_passes_or_names_the_line_and_why(self):
        for path, text, reason in self.CASES:
            with self.subTest(path=path, text=text), tempfile.TemporaryDirectory() as tmp:
                make_tree(Path(tmp), {path: text})
                code, out = run("layers", tmp)
                if reason is None:
                    self.assertEqual(code, 0, out)
                else:
                    self.assertEqual(code, 1, out)
                    self.assertIn(f"{path}:1: #include", out)
                    self.assertIn(reason, out)

    def test_reports_every_offending_line(self):
        with tempfile.TemporaryDirectory() as tmp:
            make_tree(Path(tmp), {"game/line/Slot.cpp": '#include "app/Setup.h"\n#include <sqlite3.h>\n'})
            code, out = run("layers", tmp)
            self.assertEqual(code, 1)
            self.assertIn("game/line/Slot.cpp:1:", out)
            self.assertIn("game/line/Slot.cpp:2:", out)
            self.assertIn("2 include(s)", out)


class CyclesCheck(unittest.TestCase):
    CIRCLE = {"game/line/Slot.cpp": '#include "game/control/Manager.h"\n',
              "game/control/Manager.cpp": '#include "game/line/Slot.h"\n'}
    BOTH_EDGES = "game/control -> game/line\ngame/line -> game/control   # points up\n"

    def check(self, files, allowlist):
        with tempfile.TemporaryDirectory() as tmp:
            make_tree(Path(tmp), files)
            (Path(tmp) / "allow.txt").write_text(allowlist)
            return run("cycles", tmp, str(Path(tmp) / "allow.txt"))

    def test_a_circle_not_in_the_list_fails_and_shows_its_includes(self):
        code, out = self.check(self.CIRCLE, "")
        self.assertEqual(code, 1)
        self.assertIn("circle between game/control, game/line", out)
        self.assertIn("game/line/Slot.cpp:1: #include game/control/Manager.h", out)
        self.assertIn("game/line -> game/control (NEW", out)

    def test_a_listed_circle_passes_but_is_still_shown(self):
        code, out = self.check(self.CIRCLE, "# known\n" + self.BOTH_EDGES)
        self.assertEqual(code, 0, out)
        self.assertIn("circle between game/control, game/line", out)

    def test_a_folder_joining_a_listed_circle_fails(self):
        files = dict(self.CIRCLE)
        files["game/guidance/Hint.cpp"] = '#include "game/line/Slot.h"\n'
        files["game/line/Slot.h"] = '#include "game/guidance/Hint.h"\n'
        files["game/guidance/Hint.h"] = ""
        code, out = self.check(files, self.BOTH_EDGES)
        self.assertEqual(code, 1)
        self.assertIn("game/guidance -> game/line (NEW", out)

    def test_a_listed_edge_that_no_longer_closes_a_circle_must_be_removed(self):
        files = {"game/line/Slot.cpp": '#include "game/control/Manager.h"\n'}
        code, out = self.check(files, self.BOTH_EDGES)
        self.assertEqual(code, 1)
        self.assertIn("game/line -> game/control no longer closes a circle", out)
        self.assertIn("game/control -> game/line no longer closes a circle", out)

    def test_includes_that_point_one_way_pass(self):
        files = {"game/control/Manager.cpp": '#include "game/line/Slot.h"\n#include "platform/engine/Math.h"\n',
                 "platform/tween.h": '#include "platform/engine/Math.h"\n',
                 "platform/engine/Tween.cpp": '#include "platform/tween.h"\n'}
        code, out = self.check(files, "")
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
