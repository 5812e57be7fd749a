#include "app/SimArgs.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sched.h>
#include <thread>

#include "app/OptionChecks.h"
#include "app/TuningOptions.h"

int DefaultSimJobs() {
  cpu_set_t cpus;
  int n = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(n, 1, kMaxSimJobs);
}

const char* SimArgs::Usage() {
  return "usage: factory-sim --minutes M [--policy greedy|tapper|idle|ads] [--seed S] [--runs N] [--jobs J]\n"
         "                   [--remote-config URL|FILE] [--ca-file FILE] [--ads FILE] [--data DIR] [--json]\n"
         "                   [--csv FILE] [--svg FILE] [--log-limit BYTES] [--compare A.json B.json]\n"
         "                   [--set KEY=VALUE]... [--export-config FILE] [--content DIR] [--version]\n"
         "  --minutes M        play time of each run, 0 < M <= 14400 (ten days)\n"
         "  --seed S           seed of the first run, 0 to 4294967295 (default 1)\n"
         "  --runs N           runs with seeds S, S+1, ..., 1 to 1000 (default 1)\n"
         "  --jobs J           runs played at once, each in its own process, 1 to 256 (default the\n"
         "                     number of cores); with --data the runs go one after another, as\n"
         "                     each plays on the save the one before left\n"
         "  --ca-file FILE     CA certificates (PEM) trusted for an https:// remote config\n"
         "  --log-limit BYTES  with --data: each .jsonl file moves aside to NAME.1 at this size,\n"
         "                     1024 to 1073741824 (default 1048576)\n"
         "  --compare A B      play two remote-config documents on the same seeds and show each\n"
         "                     milestone and checkpoint side by side with a verdict; - or {} is the\n"
         "                     authored content; --json and --svg then give both sides\n"
         "  --set KEY=VALUE    a settings value for every run, KEY as the remote config names it\n"
         "                     (EconomySettings1_opVar2=40), VALUE a JSON literal; repeatable\n"
         "  --export-config FILE  write every value that differs from the content as a\n"
         "                     remote-config document\n"
         "  --content DIR      the game's content folder (default: ../share/factory beside the\n"
         "                     executable when installed, else the source tree's content/)\n"
         "  --version          print the version and end\n";
}

namespace {
bool IsAuthored(const std::string& source) { return source == "-" || source == "{}"; }

void AddCompareOptions(CLI::App& app, SimArgs& a) {
  app.add_option("--compare", a.compare)->expected(2)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// A comparison plays each side's own document in memory: a second source of remote values, or a
// data folder both sides would play on, would mix the two.
bool CheckCompareOptions(const SimArgs& a) {
  if (a.compare.empty()) return true;
  if (a.compare.size() != 2) {
    std::fprintf(stderr, "factory-sim: --compare takes two remote-config documents, A and B, once\n%s", SimArgs::Usage());
    return false;
  }
  const char* clash = !a.sim.game.remoteConfig.empty() ? "--remote-config" : (!a.sim.game.dataDir.empty() ? "--data" : nullptr);
  if (!clash) return true;
  std::fprintf(stderr, "factory-sim: --compare gives each side its own remote config; %s cannot be used with it\n%s",
               clash, SimArgs::Usage());
  return false;
}
}  // namespace

SimOptions SimArgs::CompareSide(size_t i) const {
  SimOptions side = sim;
  side.game.remoteConfig = IsAuthored(compare.at(i)) ? "" : compare.at(i);
  return side;
}

std::string SimArgs::CompareLabel(size_t i) const { return IsAuthored(compare.at(i)) ? "authored" : compare.at(i); }

std::optional<SimArgs> SimArgs::Parse(int argc, char** argv) {
  using namespace option_check;
  SimArgs a;
  Options& game = a.sim.game;
  std::string policy = AutoPlayPolicy::NameOf(a.sim.style);
  CLI::App app;
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--minutes", a.sim.minutes)->required()->check(Duration(kMaxSimMinutes, "minutes"));
  app.add_option("--policy", policy)->check(OneOf(BotNames()));
  app.add_option("--seed", a.seed)->check(WholeNumber(0, std::numeric_limits<unsigned>::max()));
  app.add_option("--runs", a.runs)->check(WholeNumber(1, kMaxSimRuns));
  app.add_option("--jobs", a.jobs)->check(WholeNumber(1, kMaxSimJobs));
  app.add_option("--remote-config", game.remoteConfig);
  app.add_option("--ca-file", game.caFile)->check(ReadableFile());
  app.add_option("--ads", game.ads);
  app.add_option("--data", game.dataDir);
  app.add_flag("--json", a.json);
  app.add_option("--csv", a.csv)->check(WritableFile());
  app.add_option("--svg", a.svg)->check(WritableFile());
  app.add_option("--log-limit", game.logLimit)->check(WholeNumber(kMinLogLimit, kMaxLogLimit));
  AddCompareOptions(app, a);
  AddTuningOptions(app, game);
  app.add_option("--content", game.contentDir);
  app.set_version_flag("--version", "factory-sim " FACTORY_VERSION);
  if (!option_check::Parse(app, argc, argv, "factory-sim", Usage())) return std::nullopt;
  if (!CheckCompareOptions(a)) return std::nullopt;
  // The seeds of the runs count up from S; they must not wrap around to 0.
  if (a.seed > std::numeric_limits<unsigned>::max() - static_cast<unsigned>(a.runs - 1)) {
    std::fprintf(stderr, "factory-sim: --seed %u with --runs %d would count past 4294967295\n%s", a.seed, a.runs,
                 Usage());
    return std::nullopt;
  }
  a.sim.style = *AutoPlayPolicy::StyleNamed(policy);
  return a;
}
