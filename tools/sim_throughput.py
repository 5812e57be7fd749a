#!/usr/bin/env python3
"""How many runs a second factory-sim plays on several threads against one run alone.

  sim_throughput.py SIM [--minutes M] [--runs N] [--repeats K] [--goal G]

Times `SIM --minutes M --runs 1` and `SIM --minutes M --runs N --jobs N` K times each (3 unless
told), alternating, and takes the median wall time of each. The throughput is N runs in the
batch's time against one run in its time; the goal (6 unless told) is for N = 8 on 8 free cores.
The machine's load average is printed before and after: other work on the machine takes cores
from the batch, and the figure is only worth as much as the cores it had. Beside it, the CPU time
of a run in the batch against one alone (medians too): near 1 the threads do not slow each other,
and on N free cores the batch would give about N over that. Exit code 0 whether or not the goal
is met: a measurement, not a test.
"""

import argparse
import os
import resource
import statistics
import subprocess
import sys
import time


def cpu_of_children():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


def timed(command):
    """Wall and CPU seconds of one command."""
    cpu = cpu_of_children()
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, cpu_of_children() - cpu


def load():
    one, five, _ = os.getloadavg()
    return f"load average {one:.1f} (1 min), {five:.1f} (5 min) on {os.cpu_count()} cores"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sim")
    parser.add_argument("--minutes", type=float, default=240)
    parser.add_argument("--runs", type=int, default=8)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--goal", type=float, default=6)
    a = parser.parse_args()
    base = [a.sim, "--minutes", str(a.minutes), "--json"]
    one_run = base + ["--runs", "1", "--jobs", "1"]
    batch = base + ["--runs", str(a.runs), "--jobs", str(a.runs)]
    print("before:", load())
    ones, batches = [], []
    for _ in range(a.repeats):
        ones.append(timed(one_run))
        batches.append(timed(batch))
    print("after: ", load())
    one, many = statistics.median(t for t, _ in ones), statistics.median(t for t, _ in batches)
    throughput = a.runs * one / many
    cpu_ratio = statistics.median(c for _, c in batches) / a.runs / statistics.median(c for _, c in ones)
    print(f"--runs 1: median {one:.2f} s of {', '.join(f'{t:.2f}' for t, _ in ones)}")
    print(f"--runs {a.runs} --jobs {a.runs}: median {many:.2f} s of {', '.join(f'{t:.2f}' for t, _ in batches)}")
    print(f"CPU time of a run in the batch: {cpu_ratio:.2f}x that of one alone")
    verdict = "meets" if throughput >= a.goal else "falls short of"
    print(f"throughput {throughput:.2f}x one run; {verdict} the goal of {a.goal:g}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
