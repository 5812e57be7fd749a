// The autoplay simulator: runs the main scene headless with a bot policy for a given play time as
// fast as possible and prints a progression report.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/Simulation.h"
#include "platform/engine.h"

namespace {
const char* kUsage =
    "usage: factory-sim --minutes M [--policy greedy|tapper|idle|ads] [--seed S] [--runs N]\n"
    "                   [--remote-config FILE] [--ads FILE] [--data DIR] [--json] [--csv FILE] [--svg FILE]\n";

struct SimArgs {
  SimOptions sim;
  unsigned seed = 1;
  int runs = 1;
  bool json = false;
  std::string csv, svg;
};

bool Parse(int argc, char** argv, SimArgs& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (k == "--json") {
      a.json = true;
      continue;
    }
    const char* v = next();
    if (!v) return false;
    if (k == "--minutes") a.sim.minutes = std::atof(v);
    else if (k == "--policy") {
      auto s = AutoPlayPolicy::StyleNamed(v);
      if (!s) return false;
      a.sim.style = *s;
    } else if (k == "--seed") a.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    else if (k == "--runs") a.runs = std::max(1, std::atoi(v));
    else if (k == "--remote-config") a.sim.game.remoteConfig = v;
    else if (k == "--ads") a.sim.game.ads = v;
    else if (k == "--data") a.sim.game.dataDir = v;
    else if (k == "--csv") a.csv = v;
    else if (k == "--svg") a.svg = v;
    else return false;
  }
  return a.sim.minutes > 0;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}
}  // namespace

int main(int argc, char** argv) {
  SimArgs a;
  if (!Parse(argc, argv, a)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  engine::Log::SetQuiet(true);  // the game's own lines would swamp the report
  const bool bar = isatty(STDERR_FILENO) || std::getenv("FACTORY_SIM_PROGRESS");
  std::vector<SimRun> runs;
  try {
    for (int r = 0; r < a.runs; ++r) {
      auto progress = [&](double f) {
        if (!bar) return;
        const int width = 40, done = static_cast<int>(f * width);
        std::fprintf(stderr, "\rrun %d/%d [%.*s%*s] %3.0f%%", r + 1, a.runs, done,
                     "########################################", width - done, "", f * 100);
        std::fflush(stderr);
      };
      runs.push_back(RunSimulation(a.sim, a.seed + static_cast<unsigned>(r), progress));
      if (bar) std::fputs("\n", stderr);
    }
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "factory-sim: %s\n", e.what());
    return 1;
  }
  if (a.json)
    std::printf("%s\n", SimReport::ToJson(runs).dump().c_str());
  else
    std::fputs(SimReport::Table(runs).c_str(), stdout);
  if (!a.csv.empty() && !WriteFile(a.csv, SimReport::Csv(runs.front()))) std::fprintf(stderr, "factory-sim: cannot write %s\n", a.csv.c_str());
  if (!a.svg.empty() && !WriteFile(a.svg, SimReport::Svg(runs.front()))) std::fprintf(stderr, "factory-sim: cannot write %s\n", a.svg.c_str());
  return 0;
}
