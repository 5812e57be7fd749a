"""One task of a sweep or a fit: a setting point played by factory-sim, and the checks of its values.

A task is a plain dict, so that a process pool and a dask worker take it alike:
  sim      the factory-sim to run (an absolute path; an installed one finds its content beside itself)
  minutes, bot, seed, runs   as factory-sim's options
  sets     [[KEY, LITERAL], ...], each given as --set KEY=LITERAL
  base     a remote-config document (a dict) played under the sets, or None

This module uses nothing beyond the standard library: a cluster's workers receive it with the task
(pickled by value), so they need the simulator but not this repository.
"""
import json
import os
import subprocess
import tempfile

# The shortest run factory-sim accepts is above 0 minutes; a check plays this long, a few frames.
CHECK_MINUTES = "0.001"


class SimError(RuntimeError):
    """factory-sim refused a task or failed; the message is its reason."""


def reason(stderr, code):
    """The first line factory-sim wrote on stderr, without its name, or the exit code."""
    for line in stderr.splitlines():
        line = line.strip()
        if line:
            return line[len("factory-sim: "):] if line.startswith("factory-sim: ") else line
    return f"factory-sim ended with exit code {code} and said nothing"


def set_args(sets):
    args = []
    for key, literal in sets:
        args += ["--set", f"{key}={literal}"]
    return args


def check_sets(sim, sets):
    """None when factory-sim accepts every KEY=LITERAL of sets, else its reason for the first it refuses.

    factory-sim checks every --set when it reads its options, as a remote value is checked, so a
    run of a few frames with all of them answers for each one.
    """
    if not sets:
        return None
    done = subprocess.run([sim, "--minutes", CHECK_MINUTES, "--json", *set_args(sets)],
                          capture_output=True, text=True)
    return None if done.returncode == 0 else reason(done.stderr, done.returncode)


def command(task, base_file=None):
    args = [task["sim"], "--minutes", str(task["minutes"]), "--bot", task["bot"],
            "--seed", str(task["seed"]), "--runs", str(task["runs"]), "--jobs", "1", "--json"]
    if base_file:
        args += ["--remote-config", base_file]
    return args + set_args(task["sets"])


def _play(task, base_file=None):
    try:
        return subprocess.run(command(task, base_file), capture_output=True, text=True)
    except OSError as e:
        raise SimError(f"cannot run {task['sim']}: {e.strerror}") from None


def run_task(task):
    """Plays the task's runs in one factory-sim (one after another) and returns its JSON report."""
    if task.get("base"):
        with tempfile.TemporaryDirectory(prefix="factory-designer-") as folder:
            base_file = os.path.join(folder, "base.json")
            with open(base_file, "w") as f:
                json.dump(task["base"], f)
            done = _play(task, base_file)
    else:
        done = _play(task)
    if done.returncode != 0:
        raise SimError(reason(done.stderr, done.returncode))
    report = json.loads(done.stdout)
    report.pop("speedup", None)  # wall-clock speed of this machine, not the game's behaviour
    return report
