// Several simulator runs played at once on threads of this process. Everything a run changes lives
// in its own world (the game's state, the settings assets, the services, the date-time), so runs
// side by side share nothing: each thread takes the next seed, plays it with the single-run code
// and puts the run in its place; the runs come back in seed order.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Simulation.h"
#include "platform/engine/SettingsAsset.h"

struct SimBatch {
  unsigned seed = 1;  // of the first run; run k (from 0) uses seed + k
  int runs = 1;
  int jobs = 1;  // runs at once; 1 plays them one after another in this process
};

// The index-th (from 0) of count slices of a batch, for one of several machines to play: the
// seeds in contiguous blocks, block sizes differing by at most one (7 runs in 3: 2, 2 and 3 seeds),
// so that the slices together hold every seed of the batch once, in order. count is at most runs,
// so that no slice is empty.
SimBatch ShardOf(const SimBatch& whole, int index, int count);

// Plays the batch and returns its runs in seed order, the same runs whatever the number of jobs.
// Runs on a data folder build on each other's save, so they always go one after another.
// progress(done, fraction) reports the runs finished and how far the current one is (one after
// another) or 0 (in parallel); it is called on the calling thread. A run that fails throws with its
// reason (the first failing seed's) once the other runs have been cancelled; a stop asked for by a
// signal (StopOnSignals) cancels every run at its next game minute and throws SimStopped once
// their threads have ended.
std::vector<SimRun> RunSimulations(const SimOptions& options, const SimBatch& batch,
                                   const std::function<void(int, double)>& progress);

// The same batch for each configuration (the same seeds), all played on the one pool of jobs;
// the runs of each configuration in seed order.
std::vector<std::vector<SimRun>> RunSimulationSets(const std::vector<SimOptions>& sets, const SimBatch& batch,
                                                   const std::function<void(int, double)>& progress);

// From now on SIGINT and SIGTERM ask the batch in progress to stop instead of ending the process at
// once: the runs are cancelled, their threads end, and RunSimulations throws SimStopped, so that the
// caller writes no report. A signal the process was started ignoring stays ignored. Call once, in
// the simulator's main, before any run.
void StopOnSignals();
// What the stop signal's handler does: every batch from now on stops as if that signal had come.
// 0 takes the request back (tests).
void StopRuns(int signal);

// A batch ended early by a signal; what() says which, and how many of its runs had finished.
class SimStopped : public std::runtime_error {
 public:
  SimStopped(int signal, int finished, int total);
  int signal() const { return signal_; }
  int finished() const { return finished_; }

 private:
  int signal_;
  int finished_;
};

// The runs at once for a batch: one when the runs share a data folder, never more than the runs.
int JobsFor(const SimOptions& options, const SimBatch& batch);

// A run as --emit-runs writes it; every figure, the samples included, reads back exactly.
engine::Json SimRunToJson(const SimRun& run);
// Throws engine::ContentError naming what is missing or malformed.
SimRun SimRunFromJson(const engine::Json& json);
