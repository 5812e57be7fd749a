"""The sensitivity table: each key moved by each step around the current settings, and what every
milestone does, the key that moves it most first."""
import csv
import json
import re
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import designer_support as support

PAYMENT = "EconomySettings0_paymentMultiplier"
STEP = "EconomySettings0_opVar2"


def section(printed, title):
    """The rows of one milestone's table: {key: [cell per step]}."""
    lines = printed.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith(title + ":"))
    rows = {}
    for line in lines[start + 2:]:
        if not line.strip():
            break
        key, *cells = line.split()
        rows[key] = cells
    return list(rows), rows


class Sensitivity(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="sensitivity-test-"))
        self.addCleanup(shutil.rmtree, self.folder)

    def sensitivity(self, *args):
        out = self.folder / "points.csv"
        done = support.run_tool("sweep", "--sensitivity", PAYMENT, STEP, "--minutes", 30, "--runs", 1,
                                "--out", out, "--jobs", 4, *args)
        self.assertEqual(done.returncode, 0, done.stderr)
        with out.open() as f:
            return done.stdout, list(csv.DictReader(f))

    def test_each_key_moves_by_each_step_and_the_table_ranks_the_changes_it_makes(self):
        printed, points = self.sensitivity("--steps", -20, 10)
        self.assertRegex(printed, rf"{PAYMENT} +1\.0 now; -20% 0\.8, \+10% 1\.1")
        self.assertRegex(printed, rf"{STEP} +6 now; -20% 5, \+10% 7", "a whole-number field to the nearest integer")
        self.assertEqual([(p[PAYMENT], p[STEP]) for p in points],
                         [("", ""), ("0.8", ""), ("1.1", ""), ("", "5"), ("", "7")])
        order, rows = section(printed, "factory 2 unlocked")
        self.assertEqual(order, [PAYMENT, STEP], "pay moves factory 2 more than the worker price step")
        # Each cell is the point's minute less the current settings' minute, from the same runs.
        minute = [float(p["factory2_median"]) for p in points]
        expected = {PAYMENT: [minute[1] - minute[0], minute[2] - minute[0]],
                    STEP: [minute[3] - minute[0], minute[4] - minute[0]]}
        for key, cells in rows.items():
            self.assertEqual(cells, [f"{d:+.1f}" for d in expected[key]], key)
        self.assertGreater(float(rows[PAYMENT][0]), 0, "less pay: factory 2 later")
        self.assertLess(float(rows[PAYMENT][1]), 0, "more pay: sooner")

    def test_the_current_settings_are_the_base_document_s_where_it_has_the_key(self):
        base = self.folder / "base.json"
        base.write_text(json.dumps({PAYMENT: "1.5"}))
        printed, points = self.sensitivity("--base", base)
        self.assertRegex(printed, rf"{PAYMENT} +1\.5 now; -10% 1\.35, \+10% 1\.65")
        self.assertRegex(printed, rf"{STEP} +6 now; -10% 5, \+10% 7")
        self.assertLess(float(points[0]["factory2_median"]), 16, "the base document plays under every point")

    def test_an_installed_simulator_moves_the_keys_around_the_content_beside_it(self):
        prefix = self.folder / "prefix"
        build = Path(support.SIM).parents[1]
        subprocess.run([shutil.which("cmake"), "--install", str(build), "--prefix", str(prefix)],
                       check=True, capture_output=True)
        group = prefix / "share" / "factory" / "settings" / "EconomySettings0.json"
        values = json.loads(group.read_text())
        values["opVar2"] = 9
        group.write_text(json.dumps(values))
        printed, points = self.sensitivity("--sim", prefix / "bin" / "factory-sim")
        self.assertRegex(printed, rf"{STEP} +9 now; -10% 8, \+10% 10")
        self.assertGreater(float(points[0]["factory2_median"]), 19, "the installed content plays, price step 9")

    def test_a_milestone_a_step_loses_ranks_that_key_first(self):
        printed, _ = self.sensitivity("--minutes", 19, "--steps", -10)
        order, rows = section(printed, "factory 2 unlocked")
        self.assertEqual(rows[PAYMENT], ["never"], "less pay brings factory 2 past minute 19")
        self.assertEqual(order[0], PAYMENT)
        self.assertTrue(re.search(r"Moved by none of the keys .*first Termal", printed))


if __name__ == "__main__":
    support.main()
