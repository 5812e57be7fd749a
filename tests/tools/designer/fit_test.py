"""A fit finds settings whose milestones come at the target minutes, and writes them as a document
that factory-sim plays as it is."""
import json
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import designer_support as support

PAYMENT = "EconomySettings0_paymentMultiplier"


class Fit(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="fit-test-"))
        self.addCleanup(shutil.rmtree, self.folder)

    def fit(self, targets, *args):
        path = self.folder / "targets.json"
        path.write_text(json.dumps(targets))
        out = self.folder / "fitted.json"
        done = support.run_tool("fit", path, "--out", out, "--jobs", 4, *args)
        return done, out

    def played(self, document, minutes):
        done = subprocess.run([support.SIM, "--minutes", str(minutes), "--remote-config", str(document), "--json"],
                              capture_output=True, text=True, check=True)
        return json.loads(done.stdout)

    def test_the_payment_multiplier_fitted_for_greedy_factory_2_at_14_minutes_plays_it_there(self):
        done, out = self.fit({"minutes": 30, "vary": {PAYMENT: [0.5, 3.0]}, "targets": {"factory2": 14},
                              "tolerance": 0.25, "budget": 40})
        self.assertEqual(done.returncode, 0, done.stderr)
        document = json.loads(out.read_text())
        self.assertEqual(list(document), [PAYMENT])
        self.assertIsInstance(document[PAYMENT], str, "every value is a JSON literal in a string")
        fitted = json.loads(document[PAYMENT])
        self.assertGreater(fitted, 1.0, "factory 2 at 14 minutes takes more pay than the content's 18")
        factory2 = self.played(out, 30)["unlockMinutes"]["factory2"]["median"]
        self.assertLess(abs(factory2 - 14), 1, factory2)
        self.assertRegex(done.stdout, rf"factory 2 unlocked +14\.0 +{factory2:.1f} ")

    def test_the_document_keeps_the_base_document_under_the_fitted_values(self):
        base = self.folder / "base.json"
        base.write_text(json.dumps({"EconomySettings0_opVar2": "4", PAYMENT: "2"}))
        done, out = self.fit({"minutes": 30, "base": "base.json", "vary": {PAYMENT: [0.5, 3.0]},
                              "targets": {"factory2": 14, "first_Hexa": {"minute": 6, "weight": 2}},
                              "budget": 1})
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("fit: 1 trial in", done.stderr)
        document = json.loads(out.read_text())
        self.assertEqual(document["EconomySettings0_opVar2"], "4")
        self.assertEqual(document[PAYMENT], "2.0", "the first trial plays the values the settings have")
        played = self.played(out, 30)
        self.assertRegex(done.stdout, rf"first Hexa +6\.0 +{played['firstTierMinutes']['Hexa']['median']:.1f} ")

    def test_a_search_that_cannot_be_played_is_refused_before_any_trial(self):
        rows = [({PAYMENT: [-1.0, 2.0]}, {"factory2": 14},
                 f"the range of {PAYMENT} reaches a value the simulator refuses: --set: the value of {PAYMENT} is -1.0"),
                ({"EconomySettings0_opVar2": [2.2, 2.8]}, {"factory2": 14}, "holds no whole number"),
                ({PAYMENT: [1.0, 2.0]}, {"factory9": 14}, "the target factory9 is no milestone; these are: factory2"),
                ({PAYMENT: [1.0, 2.0]}, {"factory3": 45}, "lies past the 30 minutes of play"),
                ({PAYMENT: [1.0, 2.0]}, {"factory2": {"minute": 14, "weight": 0}}, "a weight above 0")]
        for vary, targets, why in rows:
            done, out = self.fit({"minutes": 30, "vary": vary, "targets": targets})
            self.assertEqual(done.returncode, 2, (vary, targets, done.stderr))
            self.assertIn(why, done.stderr)
            self.assertNotIn("trials", done.stderr)
            self.assertFalse(out.exists())


if __name__ == "__main__":
    support.main()
