// The autoplay simulator: runs the main scene headless with a bot policy for a given play time as
// fast as possible and prints a progression report.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/SimArgs.h"
#include "app/SimJobs.h"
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
}  // namespace

// Whatever goes wrong ends the run with one line and rc 1, never with an abort.
int main(int argc, char** argv) try {
  const auto args = SimArgs::Parse(argc, argv);
  if (!args) return 2;
  const SimArgs& a = *args;
  engine::Log::SetQuiet(true);  // the game's own lines would swamp the report
  const bool bar = isatty(STDERR_FILENO) || std::getenv("FACTORY_SIM_PROGRESS");
  const SimBatch batch{a.seed, a.runs, a.jobs};
  const int jobs = JobsFor(a.sim, batch);
  // One after another the bar follows each run; in parallel it counts the runs done.
  int shownRun = -1;
  auto progress = [&](int done, double f) {
    if (!bar) return;
    const int width = 40;
    if (jobs > 1) {
      f = static_cast<double>(done) / a.runs;
      std::fprintf(stderr, "\r%d/%d runs on %d jobs", done, a.runs, jobs);
    } else {
      if (shownRun >= 0 && done != shownRun) std::fputs("\n", stderr);
      shownRun = done;
      std::fprintf(stderr, "\rrun %d/%d", done + 1, a.runs);
    }
    const int filled = static_cast<int>(f * width);
    std::fprintf(stderr, " [%.*s%*s] %3.0f%%", filled, "########################################", width - filled, "",
                 f * 100);
    std::fflush(stderr);
    g_progressLineOpen = true;
  };
  const std::vector<SimRun> runs = RunSimulations(a.sim, batch, progress);
  if (g_progressLineOpen) std::fputs("\n", stderr);
  g_progressLineOpen = false;
  if (a.json)
    std::printf("%s\n", SimReport::ToJson(runs).dump().c_str());
  else
    std::fputs(SimReport::Table(runs).c_str(), stdout);
  // The files were checked writable before the runs; one that still fails makes the run fail.
  int rc = 0;
  if (!a.csv.empty() && !WriteFile(a.csv, SimReport::Csv(runs))) rc = 1;
  if (!a.svg.empty() && !WriteFile(a.svg, SimReport::Svg(runs))) rc = 1;
  return rc;
} catch (const std::exception& e) {  // a content file, the remote values, the data folder
  std::fprintf(stderr, "%sfactory-sim: %s\n", g_progressLineOpen ? "\n" : "", e.what());
  return 1;
} catch (...) {
  std::fprintf(stderr, "%sfactory-sim: stopped by an unknown error\n", g_progressLineOpen ? "\n" : "");
  return 1;
}
