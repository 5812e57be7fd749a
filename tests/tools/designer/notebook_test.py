"""The example notebook in docs/ runs from top to bottom and draws its milestone chart, so that it
never falls behind the tools it shows."""
import contextlib
import importlib.util
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import designer_support as support

NOTEBOOK = support.REPO / "docs" / "sweep-example.ipynb"


def run_cells(notebook, sim):
    """Runs the code cells in order in one namespace, as a kernel would, without one: for a machine
    without nbconvert. The cells' own folder is the notebook's; what they print is kept."""
    saved_env, cwd = dict(os.environ), os.getcwd()
    os.environ.update(MPLBACKEND="Agg", FACTORY_SIM=sim)
    os.chdir(notebook.parent)
    namespace = {"__name__": "__main__"}
    try:
        with contextlib.redirect_stdout(io.StringIO()) as printed:
            for cell in json.loads(notebook.read_text())["cells"]:
                if cell["cell_type"] == "code":
                    exec(compile("".join(cell["source"]), str(notebook), "exec"), namespace)
    finally:
        os.chdir(cwd)
        os.environ.clear()
        os.environ.update(saved_env)
    return namespace, printed.getvalue()


class Notebook(unittest.TestCase):
    def test_the_example_notebook_runs_its_sweep_and_draws_the_chart(self):
        if importlib.util.find_spec("nbconvert") and importlib.util.find_spec("ipykernel"):
            self.with_nbconvert()
        else:
            self.test_its_cells_run_without_a_kernel_too()

    def test_its_cells_run_without_a_kernel_too(self):
        namespace, printed = run_cells(NOTEBOOK, support.SIM)
        self.assertIn("factory2_median", printed)
        self.assertEqual(list(namespace["sweep"][namespace["key"]]), list(range(2, 10)))
        self.assertTrue(namespace["plt"].get_fignums(), "the chart was drawn")

    def with_nbconvert(self):
        with tempfile.TemporaryDirectory() as folder:
            env = {**os.environ, "FACTORY_SIM": support.SIM, "PYDEVD_DISABLE_FILE_VALIDATION": "1"}
            done = subprocess.run([sys.executable, "-m", "nbconvert", "--to", "notebook", "--execute",
                                   "--ExecutePreprocessor.timeout=240", "--output-dir", folder, "--output", "run",
                                   str(NOTEBOOK)], capture_output=True, text=True, env=env, timeout=300)
            self.assertEqual(done.returncode, 0, done.stderr)
            outputs = [o for c in json.loads((Path(folder) / "run.ipynb").read_text())["cells"]
                       for o in c.get("outputs", [])]
        self.assertFalse([o for o in outputs if o["output_type"] == "error"])
        printed = "".join("".join(o.get("text", "")) for o in outputs if o["output_type"] == "stream")
        self.assertIn("sweep: 8 points in", printed)
        for step in range(2, 10):
            self.assertRegex(printed, rf"\n +{step} +\d+\.\d +\d+\.\d", f"the row of step {step}")
        self.assertTrue(any("image/png" in o.get("data", {}) for o in outputs), "the chart was drawn")


if __name__ == "__main__":
    support.main()
