"""Plays tasks (simtask) on this machine's cores or on a dask.distributed cluster, with the same
reports either way, in the tasks' order.

On a cluster the scheduler gives the task of a worker that died to another worker; a task whose
factory-sim failed for another reason (killed from outside, say) is tried again RETRIES times.
"""
import os
import sys
import time
from concurrent.futures import ProcessPoolExecutor, as_completed

import simtask

RETRIES = 2


def local_cores():
    return len(os.sched_getaffinity(0))


class Progress:
    """A bar on stderr, redrawn in place on a terminal; elsewhere one line when done."""

    def __init__(self, total, what):
        self.total, self.what, self.done = total, what, 0
        self.live = sys.stderr.isatty()
        self.start = time.monotonic()

    def step(self):
        self.done += 1
        if self.live:
            filled = 30 * self.done // self.total
            sys.stderr.write(f"\r[{'#' * filled}{'.' * (30 - filled)}] {self.done}/{self.total} {self.what}")
            sys.stderr.flush()

    def finish(self, label):
        if self.live:
            sys.stderr.write("\n")
        if label:
            print(f"{label}: {self.total} {self.what} in {time.monotonic() - self.start:.1f} s", file=sys.stderr)


class Runner:
    """with Runner(scheduler=None, jobs=None) as r: reports = r.run(tasks)

    label: the name on the line that gives each run's count and wall time (None: no line)."""

    def __init__(self, scheduler=None, jobs=None, label="sweep"):
        self.scheduler, self.jobs, self.label = scheduler, jobs or local_cores(), label
        self.pool = self.client = None

    def __enter__(self):
        if self.scheduler:
            try:
                import cloudpickle
                from distributed import Client
            except ImportError:
                raise simtask.SimError("a cluster takes dask.distributed (Debian's python3-distributed)") from None
            # The workers get the task's code with each task, so they need no copy of this repository.
            cloudpickle.register_pickle_by_value(simtask)
            try:
                self.client = Client(self.scheduler, timeout="20s")
            except (OSError, ValueError) as e:
                raise simtask.SimError(f"cannot reach the scheduler {self.scheduler}: {e}") from None
        else:
            self.pool = ProcessPoolExecutor(max_workers=self.jobs)
        return self

    def __exit__(self, *exc):
        if self.client:
            self.client.close()
        if self.pool:
            self.pool.shutdown(cancel_futures=True)

    def parallelism(self):
        """How many tasks run at once: the pool's size, or the cluster's threads."""
        if self.client:
            return max(1, sum(self.client.nthreads().values()))
        return self.jobs

    def run(self, tasks, what="points"):
        """The report of each task, in order; raises SimError naming the first task that failed."""
        progress = Progress(len(tasks), what)
        reports = [None] * len(tasks)
        if self.client:
            self._on_cluster(tasks, reports, progress)
        else:
            futures = {self.pool.submit(simtask.run_task, t): i for i, t in enumerate(tasks)}
            for future in as_completed(futures):
                reports[futures[future]] = self._result(future, futures[future], futures)
                progress.step()
        progress.finish(self.label)
        return reports

    def _on_cluster(self, tasks, reports, progress):
        from distributed import as_completed as completed
        futures = self.client.map(simtask.run_task, tasks, pure=False, retries=RETRIES)
        index = {f.key: i for i, f in enumerate(futures)}
        for future in completed(futures):
            reports[index[future.key]] = self._result(future, index[future.key], futures)
            progress.step()

    def _result(self, future, i, all_futures):
        try:
            return future.result()
        except Exception as e:
            for f in all_futures:
                f.cancel()
            raise simtask.SimError(f"point {i}: {e}") from None
