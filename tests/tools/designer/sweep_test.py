"""A sweep's points, its checks before anything plays, and its CSV."""
import csv
import io
import json
import os
import shutil
import stat
import tempfile
import unittest
from pathlib import Path

import designer_support as support
import report
import settings
import plan as plans


def spread(v, reached=1):
    return {"median": v, "min": v, "max": v, "reached": reached if v is not None else 0}


def fixture_report(stands, income_at_5=40.0):
    """The shape of a factory-sim --json report, with only the figures the CSV reads."""
    return {"unlockMinutes": {"factory2": spread(18.0), "factory3": spread(None)},
            "firstTierMinutes": {"Operator": spread(0.1), "Laser": spread(2.5)},
            "standMinutes": {s: spread(m) for s, m in stands.items()},
            "longestWaitFirstHourMinutes": spread(3.25), "longestWaitEndedAtMinute": spread(18.2),
            "checkpoints": [{"minute": 1.0, "incomePerSecond": spread(7)},
                            {"minute": 5.0, "incomePerSecond": spread(income_at_5)}]}


class Points(unittest.TestCase):
    def whole(self, key):
        return key.endswith("_opVar2")

    def test_a_grid_is_every_combination_with_the_first_key_slowest(self):
        pts = plans.points({"grid": {"A_x": [1, 2], "B_y": [True, False], "C_z": [[1, 2]]}}, self.whole)
        self.assertEqual(pts, [{"A_x": 1, "B_y": True, "C_z": [1, 2]}, {"A_x": 1, "B_y": False, "C_z": [1, 2]},
                               {"A_x": 2, "B_y": True, "C_z": [1, 2]}, {"A_x": 2, "B_y": False, "C_z": [1, 2]}])

    def test_listed_points_keep_their_keys_in_the_order_they_first_appear(self):
        pts = plans.points({"points": [{"B_y": 1}, {"A_x": 2, "B_y": 3}]}, self.whole)
        self.assertEqual(plans.keys_of(pts), ["B_y", "A_x"])

    def test_a_latin_hypercube_takes_every_stratum_of_every_range_once(self):
        body = {"samples": 10, "seed": 4, "ranges": {"E0_paymentMultiplier": [1.0, 2.0], "E0_speedUp": [0.0, 50.0]}}
        pts = plans.points({"latin": body}, self.whole)
        for key, (low, high) in body["ranges"].items():
            strata = sorted(int((p[key] - low) / (high - low) * 10) for p in pts)
            self.assertEqual(strata, list(range(10)), key)
        self.assertEqual(pts, plans.points({"latin": body}, self.whole), "the same seed, the same points")
        self.assertNotEqual(pts, plans.points({"latin": {**body, "seed": 5}}, self.whole))

    def test_a_sampled_whole_number_field_takes_the_nearest_integer_and_others_six_digits(self):
        for mode in ("random", "latin"):
            pts = plans.points({mode: {"samples": 40, "ranges": {"E0_opVar2": [2, 9], "E0_turnTime": [0.1, 0.7]}}},
                               self.whole)
            whole = {p["E0_opVar2"] for p in pts}
            self.assertTrue(all(isinstance(v, int) for v in whole), mode)
            self.assertTrue(whole <= set(range(2, 10)) and len(whole) > 4, (mode, whole))
            for p in pts:
                self.assertTrue(0.1 <= p["E0_turnTime"] <= 0.7)
                self.assertEqual(p["E0_turnTime"], float(f"{p['E0_turnTime']:.6g}"))

    def test_a_spec_that_cannot_be_played_is_refused_with_what_is_wrong(self):
        rows = [({"grid": {"A_x": [1]}, "points": [{"A_x": 1}]}, "exactly one of"),
                ({}, "exactly one of"),
                ({"grid": {"A_x": []}}, "at least one value"),
                ({"latin": {"samples": 0, "ranges": {"A_x": [0, 1]}}}, "samples"),
                ({"random": {"samples": 3, "ranges": {"A_x": [2, 1]}}}, "low <= high"),
                ({"random": {"samples": 3, "ranges": {"A_x": ["a", 1]}}}, "low <= high")]
        for plan, why in rows:
            with self.assertRaises(plans.PlanError, msg=plan) as caught:
                plans.points(plan, self.whole)
            self.assertIn(why, str(caught.exception))
        for plan, why in [({"grid": {}}, "minutes"), ({"minutes": 0}, "above 0"), ({"minutes": 5, "runs": 1.5}, "runs"),
                          ({"minutes": 5, "seed": -1}, "seed"), ({"minutes": 5, "bot": 3}, "bot")]:
            with self.assertRaises(plans.PlanError, msg=plan) as caught:
                plans.common(plan, ".")
            self.assertIn(why, str(caught.exception))


class Csv(unittest.TestCase):
    def rows(self, points, reports, keys):
        out = io.StringIO()
        report.write_csv(out, keys, points, reports)
        return list(csv.reader(io.StringIO(out.getvalue())))

    def test_every_point_has_every_column_and_a_stand_it_did_not_reach_counts_none(self):
        reports = [fixture_report({"f1s2": 0.6, "f2s2": 21.0}), fixture_report({"f1s2": 0.5, "f1s3": 14.0, "f2s2": 20.0})]
        header, first, second = self.rows([{"A_x": "3"}, {"A_x": "[1,2]"}], reports, ["A_x"])
        stands = [h[:-len("_median")] for h in header if h.startswith("stand_") and h.endswith("_median")]
        self.assertEqual(stands, ["stand_f1s2", "stand_f1s3", "stand_f2s2"], "the stands in their order")
        self.assertEqual(header[:2], ["point", "A_x"])
        self.assertEqual(len(first), len(header))
        self.assertEqual(first[1], "3")
        self.assertEqual(second[1], "[1,2]")
        at = {h: i for i, h in enumerate(header)}
        self.assertEqual(first[at["stand_f1s3_median"]], "")
        self.assertEqual(first[at["stand_f1s3_reached"]], "0")
        self.assertEqual(second[at["stand_f1s3_median"]], "14.0")
        self.assertEqual(first[at["factory3_median"]], "", "a milestone no run reached")
        self.assertEqual(first[at["factory3_reached"]], "0")

    def test_figures_are_written_in_full_and_incomes_follow_the_milestones_by_minute(self):
        header, row = self.rows([{}], [fixture_report({}, income_at_5=26784540.44585958)], [])
        at = {h: i for i, h in enumerate(header)}
        self.assertEqual(row[at["income_at_5_median"]], "26784540.44585958")
        self.assertEqual(row[at["income_at_1_median"]], "7", "a whole number as the simulator wrote it")
        self.assertEqual(row[at["longest_wait_median"]], "3.25")
        names = [h[:-len("_median")] for h in header if h.endswith("_median")]
        self.assertEqual(names, ["factory2", "factory3", "first_Operator", "first_Laser", "longest_wait",
                                 "longest_wait_ended_at", "income_at_1", "income_at_5"])


class WithTheSimulator(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="sweep-test-"))
        self.addCleanup(shutil.rmtree, self.folder)

    def write(self, name, data):
        path = self.folder / name
        path.write_text(json.dumps(data))
        return path

    def sweep(self, data, *args):
        out = self.folder / "out.csv"
        done = support.run_tool("sweep", self.write("plan.json", data), "--out", out, "--jobs", 4, *args)
        if not out.exists():
            return done, None
        with out.open() as f:
            return done, list(csv.DictReader(f))

    def test_whole_number_fields_are_told_apart_by_the_simulator_s_own_check(self):
        rows = [("EconomySettings0_opVar2", True), ("EconomySettings0_opPriceVar", False),
                ("EconomySettings0_paymentMultiplier", False), ("LevelSettings_vibrationOn", False)]
        for key, whole in rows:
            self.assertEqual(settings.is_integer(support.SIM, key), whole, key)
        with self.assertRaises(plans.PlanError):
            settings.is_integer(support.SIM, "EconomySettings0_noSuchField")

    def test_a_refused_value_stops_the_sweep_with_its_reason_before_any_point_plays(self):
        # A simulator that notes every command line it is given, then plays as the real one.
        log = self.folder / "calls.txt"
        wrapper = self.folder / "factory-sim"
        wrapper.write_text(f"#!/bin/sh\necho \"$*\" >> {log}\nexec {support.SIM} \"$@\"\n")
        wrapper.chmod(wrapper.stat().st_mode | stat.S_IEXEC)
        plan = {"minutes": 5, "points": [{"EconomySettings0_opVar2": 3}, {"EconomySettings0_opVar2": -3}]}
        done = support.run_tool("sweep", self.write("plan.json", plan), "--sim", wrapper,
                                "--out", self.folder / "out.csv")
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertIn("point 1 is refused: --set: the value of EconomySettings0_opVar2 is -3, below the lowest accepted 0",
                      done.stderr)
        self.assertFalse((self.folder / "out.csv").exists())
        played = [line for line in log.read_text().splitlines() if "--runs" in line]
        self.assertEqual(played, [], "no point was played")

    def test_a_bad_spec_is_one_line_and_exit_code_2(self):
        done, rows = self.sweep({"minutes": 5, "grid": {"EconomySettings0_opVar2": [3]}, "latin": {}})
        self.assertEqual(done.returncode, 2)
        self.assertIn("sweep: a plan takes exactly one of", done.stderr)
        self.assertIsNone(rows)

    def test_each_point_plays_its_values_over_the_base_document_on_every_seed(self):
        self.write("base.json", {"EconomySettings0_paymentMultiplier": "1.5"})
        done, based = self.sweep({"minutes": 25, "runs": 2, "seed": 3, "base": "base.json",
                                  "grid": {"EconomySettings0_opVar2": [3, 6]}})
        self.assertEqual(done.returncode, 0, done.stderr)
        done, plain = self.sweep({"minutes": 25, "runs": 2, "seed": 3,
                                  "grid": {"EconomySettings0_opVar2": [3, 6],
                                           "EconomySettings0_paymentMultiplier": [1.5, 1.0]}})
        self.assertEqual(done.returncode, 0, done.stderr)
        by_point = {(r["EconomySettings0_opVar2"], r["EconomySettings0_paymentMultiplier"]): r for r in plain}
        for row in based:
            same = by_point[(row["EconomySettings0_opVar2"], "1.5")]
            self.assertEqual(row["factory2_median"], same["factory2_median"])
            self.assertEqual(row["first_Hexa_max"], same["first_Hexa_max"])
            self.assertEqual(row["factory2_reached"], "2")
        self.assertLess(float(by_point[("3", "1.0")]["factory2_median"]), float(by_point[("6", "1.0")]["factory2_median"]),
                        "a cheaper worker price step reaches factory 2 sooner")
        self.assertNotEqual(by_point[("3", "1.0")]["factory2_min"], by_point[("3", "1.0")]["factory2_max"],
                            "the spread spans the seeds")

    def test_a_base_document_value_the_checks_refuse_stops_the_sweep(self):
        self.write("base.json", {"EconomySettings0_paymentMultiplier": "true"})
        done, rows = self.sweep({"minutes": 5, "base": "base.json", "grid": {"EconomySettings0_opVar2": [3]}})
        self.assertEqual(done.returncode, 2)
        self.assertIn("the base document is refused: --set: the value of EconomySettings0_paymentMultiplier", done.stderr)


class ContentFolder(unittest.TestCase):
    def test_the_current_values_come_from_the_content_the_simulator_reads(self):
        with tempfile.TemporaryDirectory() as root:
            root = Path(root).resolve()
            (root / "prefix" / "bin").mkdir(parents=True)
            (root / "prefix" / "share" / "factory").mkdir(parents=True)
            (root / "build" / "app").mkdir(parents=True)
            (root / "build" / "CMakeCache.txt").write_text("CMAKE_HOME_DIRECTORY:INTERNAL=/src/tree\n")
            (root / "lone").mkdir()
            for exe in ("prefix/bin", "build/app", "lone"):
                (root / exe / "factory-sim").touch()
            rows = [("prefix/bin", root / "prefix" / "share" / "factory"),
                    ("build/app", Path("/src/tree/content")),
                    ("lone", support.REPO / "content")]
            for exe, folder in rows:
                self.assertEqual(settings.content_folder(root / exe / "factory-sim"), folder, exe)
        self.assertEqual(settings.current_value(support.SIM, "EconomySettings0_opVar2"), 6)
        self.assertEqual(settings.current_value(support.SIM, "EconomySettings0_opVar2", {"EconomySettings0_opVar2": " 4 "}), 4)


if __name__ == "__main__":
    os.environ.pop("FACTORY_SIM", None)
    support.main()
