// The autoplay simulator: runs the main scene headless with a bot policy for a given play time as
// fast as possible and prints a progression report.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/ContentFolder.h"
#include "app/SimArgs.h"
#include "app/SimCompare.h"
#include "app/SimJobs.h"
#include "app/SimRunsFile.h"
#include "app/Simulation.h"
#include "platform/engine.h"

namespace {
bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (out.flush()) return true;
  std::fprintf(stderr, "factory-sim: cannot write %s\n", path.c_str());
  return false;
}

bool g_progressLineOpen = false;  // the progress bar's line on stderr awaits its newline

// The report of one configuration's runs, and its chart files. False when a file fails.
bool Report(const SimArgs& a, const std::vector<SimRun>& runs) {
  if (a.json)
    std::printf("%s\n", SimReport::ToJson(runs).dump().c_str());
  else
    std::fputs(SimReport::Table(runs).c_str(), stdout);
  bool ok = true;
  if (!a.csv.empty() && !WriteFile(a.csv, SimReport::Csv(runs))) ok = false;
  if (!a.svg.empty() && !WriteFile(a.svg, SimReport::Svg(runs))) ok = false;
  if (!a.emitRuns.empty() && !WriteFile(a.emitRuns, SimRunLines(a.sim, runs))) ok = false;
  return ok;
}

// The report of runs played before, perhaps on other machines, as the command playing them all
// would give it. Files whose runs make no one report are refused like a bad option (rc 2).
int ReportMerged(const SimArgs& a) {
  std::vector<SimRun> runs;
  try {
    runs = MergeRunLines(a.merge);
  } catch (const SimMergeRefused& e) {
    std::fprintf(stderr, "factory-sim: --merge: %s\n", e.what());
    return 2;
  }
  // A slice left out is the likeliest slip, and the report alone does not show it.
  if (const std::string missing = MissingSeeds(runs); !missing.empty())
    std::fprintf(stderr,
                 "factory-sim: --merge: no run of seed %s in the files; the report is of the %zu runs they hold\n",
                 missing.c_str(), runs.size());
  return Report(a, runs) ? 0 : 1;
}

// Both sides of a comparison side by side; --csv has every run of both, A's first, by side.
bool ReportComparison(const SimArgs& a, const std::vector<std::vector<SimRun>>& sets) {
  const SimSide sideA{a.CompareLabel(0), sets[0]}, sideB{a.CompareLabel(1), sets[1]};
  if (a.json)
    std::printf("%s\n", SimCompare::ToJson(sideA, sideB).dump().c_str());
  else
    std::fputs(SimCompare::Table(sideA, sideB).c_str(), stdout);
  bool ok = true;
  if (!a.csv.empty() && !WriteFile(a.csv, SimCompare::Csv(sideA, sideB))) ok = false;
  if (!a.svg.empty() && !WriteFile(a.svg, SimCompare::Svg(sideA, sideB))) ok = false;
  return ok;
}
}  // namespace

// Whatever goes wrong ends the run with one line and rc 1, never with an abort.
int main(int argc, char** argv) try {
  const auto args = SimArgs::Parse(argc, argv);
  if (!args) return 2;
  const SimArgs& a = *args;
  UseContentFolder(a.sim.game.contentDir);
  if (!a.merge.empty()) return ReportMerged(a);
  engine::Log::SetQuiet(true);  // the game's own lines would swamp the report
  // A stop cancels the runs and writes no report, rather than a report cut short.
  StopOnSignals();
  const bool bar = isatty(STDERR_FILENO) || std::getenv("FACTORY_SIM_PROGRESS");
  const SimBatch batch = ShardOf({a.seed, a.runs, a.jobs}, a.shardIndex, a.shardCount);
  const bool comparing = !a.compare.empty();
  const int total = comparing ? 2 * batch.runs : batch.runs;  // runs to play
  const int jobs = comparing ? std::min(a.jobs, total) : JobsFor(a.sim, batch);
  // One after another the bar follows each run; in parallel it counts the runs done.
  int shownRun = -1;
  auto progress = [&](int done, double f) {
    if (!bar) return;
    const int width = 40;
    if (jobs > 1) {
      f = static_cast<double>(done) / total;
      std::fprintf(stderr, "\r%d/%d runs on %d jobs", done, total, jobs);
    } else {
      if (shownRun >= 0 && done != shownRun) std::fputs("\n", stderr);
      shownRun = done;
      std::fprintf(stderr, "\rrun %d/%d", done + 1, total);
    }
    const int filled = static_cast<int>(f * width);
    std::fprintf(stderr, " [%.*s%*s] %3.0f%%", filled, "########################################", width - filled, "",
                 f * 100);
    std::fflush(stderr);
    g_progressLineOpen = true;
  };
  std::vector<std::vector<SimRun>> sets;
  if (comparing)
    sets = RunSimulationSets({a.CompareSide(0), a.CompareSide(1)}, batch, progress);
  else
    sets.push_back(RunSimulations(a.sim, batch, progress));
  if (g_progressLineOpen) std::fputs("\n", stderr);
  g_progressLineOpen = false;
  // The files were checked writable before the runs; one that still fails makes the run fail.
  const bool ok = comparing ? ReportComparison(a, sets) : Report(a, sets.front());
  return ok ? 0 : 1;
} catch (const SimStopped& e) {
  std::fprintf(stderr, "%sfactory-sim: %s; no report was written\n", g_progressLineOpen ? "\n" : "", e.what());
  return 128 + e.signal();           // as a shell reports a process the signal ended
} catch (const std::exception& e) {  // a content file, the remote values, the data folder
  std::fprintf(stderr, "%sfactory-sim: %s\n", g_progressLineOpen ? "\n" : "", e.what());
  return 1;
} catch (...) {
  std::fprintf(stderr, "%sfactory-sim: stopped by an unknown error\n", g_progressLineOpen ? "\n" : "");
  return 1;
}
