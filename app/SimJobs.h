// Several simulator runs spread over worker processes. The game keeps process-wide state (statics,
// the settings assets, the current world), so two runs never share a process at once: each worker
// is a child forked after the options were read, plays one seed with the single-run code and sends
// its run back as JSON through a pipe; the parent puts the runs in seed order.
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
// another) or 0 (in parallel). A run that fails throws with its reason; a stop asked for by a
// signal (StopOnSignals) throws SimStopped once every worker has ended. Workers die with this
// process, however it ends.
std::vector<SimRun> RunSimulations(const SimOptions& options, const SimBatch& batch,
                                   const std::function<void(int, double)>& progress);

// The same batch for each configuration (the same seeds), all played on the one pool of jobs;
// the runs of each configuration in seed order.
std::vector<std::vector<SimRun>> RunSimulationSets(const std::vector<SimOptions>& sets, const SimBatch& batch,
                                                   const std::function<void(int, double)>& progress);

// From now on SIGINT and SIGTERM ask the batch in progress to stop instead of ending the process at
// once: the runs end, every worker is reaped, and RunSimulations throws SimStopped, so that the
// caller writes no report. A signal the process was started ignoring stays ignored. Call once, in
// the simulator's main, before any run.
void StopOnSignals();

// A batch ended early by a signal; what() says which.
class SimStopped : public std::runtime_error {
 public:
  explicit SimStopped(int signal);
  int signal() const { return signal_; }

 private:
  int signal_;
};

// The runs at once for a batch: one when the runs share a data folder, never more than the runs.
int JobsFor(const SimOptions& options, const SimBatch& batch);

// A run as the worker sends it; every figure, the samples included, reads back exactly.
engine::Json SimRunToJson(const SimRun& run);
// Throws engine::ContentError naming what is missing or malformed.
SimRun SimRunFromJson(const engine::Json& json);
