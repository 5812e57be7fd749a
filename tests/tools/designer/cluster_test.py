"""A sweep and a fit on a dask.distributed cluster on 127.0.0.1 give what they give on this machine,
also when a worker dies in the middle of its task."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

import designer_support as support


def dask(module, *args, cwd):
    # The temporary files of a worker killed in its task stay in the test's folder.
    return subprocess.Popen([sys.executable, "-m", f"distributed.cli.{module}", *args, "--no-dashboard"],
                            cwd=cwd, env={**os.environ, "TMPDIR": str(cwd)},
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class OnACluster(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from distributed import Client
        cls.folder = Path(tempfile.mkdtemp(prefix="cluster-test-"))
        # The workers run in a folder of their own: they need the simulator, not this repository.
        cls.work = cls.folder / "workers"
        cls.work.mkdir()
        address_file = cls.folder / "scheduler.json"
        cls.processes = [dask("dask_scheduler", "--host", "127.0.0.1", "--port", "0",
                              "--scheduler-file", str(address_file), cwd=cls.work)]
        deadline = time.monotonic() + 30
        while not address_file.exists() or not address_file.read_text().strip():
            if time.monotonic() > deadline:
                raise RuntimeError("the scheduler did not start")
            time.sleep(0.1)
        time.sleep(0.2)  # the file is written whole, but not in one step
        cls.address = json.loads(address_file.read_text())["address"]
        cls.client = Client(cls.address, timeout="30s")
        for _ in range(2):
            cls.add_worker()
        cls.client.wait_for_workers(2, timeout=60)

    @classmethod
    def add_worker(cls):
        process = dask("dask_worker", cls.address, "--nthreads", "2", "--no-nanny", "--host", "127.0.0.1",
                       "--local-directory", str(cls.work), cwd=cls.work)
        cls.processes.append(process)
        return process

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        for p in reversed(cls.processes):
            p.terminate()
        for p in cls.processes:
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(cls.folder)

    def write(self, name, data):
        path = self.folder / name
        path.write_text(json.dumps(data))
        return path

    def sweep_csv(self, plan, name, *args):
        out = self.folder / f"{name}.csv"
        done = support.run_tool("sweep", plan, "--out", out, *args)
        self.assertEqual(done.returncode, 0, done.stderr)
        return out.read_text()

    def test_a_sweep_writes_the_csv_the_local_pool_writes(self):
        plan = self.write("latin.json", {
            "minutes": 40, "runs": 2, "latin": {"samples": 10, "seed": 3, "ranges": {
                "EconomySettings0_opVar2": [2, 9], "EconomySettings0_paymentMultiplier": [0.8, 1.6],
                "EconomySettings0_speedDown": [1.5, 3.0]}}})
        local = self.sweep_csv(plan, "local", "--jobs", 4)
        cluster = self.sweep_csv(plan, "cluster", "--scheduler", self.address)
        self.assertEqual(cluster, local)
        self.assertEqual(len(local.splitlines()), 11)

    def test_a_fit_finds_the_document_the_local_pool_finds(self):
        targets = self.write("targets.json", {
            "minutes": 30, "vary": {"EconomySettings0_paymentMultiplier": [0.5, 3.0], "EconomySettings0_opVar2": [2, 9]},
            "targets": {"factory2": 15, "first_Hexa": {"minute": 7, "weight": 0.5}},
            "tolerance": 0, "budget": 12, "batch": 4})
        printed = []
        for name, args in (("local", ["--jobs", 4]), ("cluster", ["--scheduler", self.address])):
            out = self.folder / f"{name}.json"
            done = support.run_tool("fit", targets, "--out", out, *args)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("12 trials", done.stderr)
            printed.append((out.read_text(), done.stdout.replace(str(out), "OUT")))
        self.assertEqual(printed[1], printed[0])

    def test_a_sweep_survives_a_worker_that_dies_during_its_tasks(self):
        plan = self.write("long.json", {"minutes": 90, "runs": 2,
                                        "grid": {"EconomySettings0_opVar2": [2, 3, 4, 5, 6, 7],
                                                 "EconomySettings0_paymentMultiplier": [1.0, 1.25]}})
        local = self.sweep_csv(plan, "long-local", "--jobs", 4)
        before = set(self.client.nthreads())
        doomed = self.add_worker()
        self.client.wait_for_workers(len(before) + 1, timeout=60)
        doomed_address = (set(self.client.nthreads()) - before).pop()
        out = self.folder / "long-cluster.csv"
        sweep = subprocess.Popen([sys.executable, str(support.TOOLS / "sweep.py"), "--sim", support.SIM, str(plan),
                                  "--out", str(out), "--scheduler", self.address],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 60
        while not self.client.processing(workers=[doomed_address]).get(doomed_address):
            self.assertLess(time.monotonic(), deadline, "the new worker was never given a task")
            self.assertIsNone(sweep.poll(), "the sweep ended before the new worker took a task")
            time.sleep(0.01)
        doomed.send_signal(signal.SIGKILL)
        _, stderr = sweep.communicate(timeout=240)
        self.assertEqual(sweep.returncode, 0, stderr)
        self.assertEqual(out.read_text(), local)
        self.assertNotIn(doomed_address, self.client.nthreads(), "the scheduler let the dead worker go")


if __name__ == "__main__":
    support.main()
