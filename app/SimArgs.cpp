/*
 * Turns the simulator's command line into a SimArgs. The options are declared once, in a
 * SimCommandLine whose fields receive the parsed values; Usage and Help build one just for its
 * texts. Parse lets the per-option checks run first, then the checks on options that exclude each
 * other, and last the ones that need final values, such as the seed range and the bot's name.
 * Every refusal goes through CommandLine::Refuse and ends in nullopt, so a caller gets either a
 * consistent set of options or none.
 */
#include "app/SimArgs.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sched.h>
#include <thread>

#include "app/CommandLine.h"
#include "app/OptionChecks.h"
#include "app/TuningOptions.h"

// Asks for the process's affinity mask first, so a process pinned to 2 cores of an 8-core machine
// gets 2 jobs. If that call fails, the thread library's count is used; it may be 0 when unknown,
// and the clamp then makes it 1.
int DefaultSimJobs() {
  cpu_set_t cpus;
  int n = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(n, 1, kMaxSimJobs);
}

namespace {
// Both spellings stand for the content's own values. CompareSide and CompareLabel share this test,
// so a side's settings and its name agree.
bool IsAuthored(const std::string& source) { return source == "-" || source == "{}"; }

// A comparison plays each side's own document in memory: a second source of remote values, or a
// data folder both sides would play on, would mix the two.
bool CheckCompareOptions(const SimArgs& a, const CommandLine& cli) {
  if (a.compare.empty()) return true;
  // TakeAll joins the values of a repeated option, so --compare A B --compare C D would arrive as
  // four documents; the count is checked again here.
  if (a.compare.size() != 2) {
    cli.Refuse("--compare takes two remote-config documents, A and B, once");
    return false;
  }
  // Only one clash is named: with both options given, --remote-config is reported and --data is
  // not.
  const char* clash =
      !a.sim.game.remoteConfig.empty() ? "--remote-config" : (!a.sim.game.dataDir.empty() ? "--data" : nullptr);
  if (clash) {
    cli.Refuse(std::string("--compare gives each side its own remote config; ") + clash + " cannot be used with it");
    return false;
  }
  if (!a.emitRuns.empty()) {
    cli.Refuse("--emit-runs writes the runs of one configuration; --compare plays two");
    return false;
  }
  return true;
}

// A merge plays nothing: its files say how their runs were played, so an option that plays or
// says how to play has no place beside it.
bool CheckMergeOptions(const SimArgs& a, const CommandLine& cli) {
  if (a.merge.empty()) return true;
  // The test is whether an option was given, not its value: --seed 1 equals the default and could
  // not be told from an absent option otherwise. The output options --json, --csv and --svg, and
  // --content, are not listed and may stand beside --merge.
  for (const char* name :
       {"--minutes", "--bot", "--policy", "--seed", "--runs", "--jobs", "--remote-config", "--ca-file", "--ads",
        "--data", "--log-limit", "--compare", "--emit-runs", "--shard", "--set", "--export-config"})
    if (cli.Given(name)) {
      cli.Refuse(std::string("--merge reports the runs of its files as they were played; ") + name +
                 " cannot be used with it");
      return false;
    }
  return true;
}

// Every slice has a seed. A comparison's runs are not cut, and runs on a data folder each play on
// the save the one before left, so a slice of them would not play as it does among the others.
bool CheckShardOptions(SimArgs& a, const std::string& shard, const CommandLine& cli) {
  if (shard.empty()) return true;
  // The Slice check on --shard has already passed when this runs, and the dereference relies on
  // that.
  const auto slice = *option_check::ParseSlice(shard);
  a.shardIndex = slice.first, a.shardCount = slice.second;
  std::string why;
  // As many slices as runs is the limit: --runs 4 with --shard 3/4 leaves one seed a slice, while
  // --runs 3 with the same shard is refused. This cannot be checked while --shard is parsed, since
  // --runs may come after it.
  if (a.shardCount > a.runs)
    why = "--shard " + shard + " cuts --runs " + std::to_string(a.runs) + " into more slices than there are seeds";
  else if (!a.compare.empty())
    why = "--shard cannot cut --compare, which plays every seed on both sides";
  else if (!a.sim.game.dataDir.empty())
    why = "--shard cannot cut runs on --data: each run plays on the save the one before left";
  if (why.empty()) return true;
  cli.Refuse(why);
  return false;
}

// The simulator's command line, declared once for parsing and for the usage and help texts.
struct SimCommandLine {
  // Ties the declared options to the fields they fill. The options write into this very object, so
  // it has to stay alive until parsing is done and its values are copied out. The fields that cli
  // refers to are declared before it, so they are built first and destroyed last.
  SimCommandLine();
  SimArgs a;
  std::string bot, policy;  // --policy is the older name of --bot
  std::string shard;        // I/N
  CommandLine cli{"factory-sim"};
};

SimCommandLine::SimCommandLine() {
  using namespace option_check;
  Options& game = a.sim.game;
  // Defaults shown in the help are read from the freshly built SimArgs, before any parsing, so
  // changing a field's initializer changes the help text with it.
  const std::string byDefault = AutoPlayPolicy::NameOf(a.sim.style);
  // A run length is demanded unless --merge is given, because a merge plays nothing.
  cli.RequiredUnless(cli.Add("--minutes", a.sim.minutes, "M",
                             "minutes of play in each run, 0 < M <= " +
                                 std::to_string(static_cast<int>(kMaxSimMinutes)) + "; --merge takes the runs' own",
                             "")
                         ->check(Duration(kMaxSimMinutes, "minutes")),
                     "--merge");
  cli.Add("--bot", bot, "STYLE", "the bot: " + BotChoices(), byDefault)->check(OneOf(BotNames()));
  cli.Add("--policy", policy, "STYLE", "the older name of --bot; if both are given they must agree", byDefault)
      ->check(OneOf(BotNames()));
  cli.Add("--seed", a.seed, "S", "seed of the first run, 0 to 4294967295", std::to_string(a.seed))
      ->check(WholeNumber(0, std::numeric_limits<unsigned>::max()));
  cli.Add("--runs", a.runs, "N", "runs with seeds S, S+1, ..., 1 to " + std::to_string(kMaxSimRuns),
          std::to_string(a.runs))
      ->check(WholeNumber(1, kMaxSimRuns));
  cli.Add("--jobs", a.jobs, "J", "runs played at once, each on its own thread, 1 to " + std::to_string(kMaxSimJobs),
          "the cores this process may use; with --data one at a time")
      ->check(WholeNumber(1, kMaxSimJobs));
  cli.Add("--remote-config", game.remoteConfig, "URL|FILE", "remote values from an http:// or https:// URL or a file",
          "none; the content's values");
  cli.Add("--ca-file", game.caFile, "FILE", "CA certificates (PEM) trusted for an https:// remote config",
          "the system's store")
      ->check(ReadableFile());
  cli.Add("--ads", game.ads, "FILE", "the simulated ad network's configuration", "ads/network.json in the content");
  cli.Add("--data", game.dataDir, "DIR", "play on the save in this folder, each run on what the one before left",
          "none; each run on a new save in memory");
  cli.Flag("--json", a.json, "print the report as one JSON object, not a table");
  cli.Add("--csv", a.csv, "FILE", "write every run's samples, a row a minute of play", "none")->check(WritableFile());
  cli.Add("--svg", a.svg, "FILE", "chart each factory's income per second over the runs", "none")
      ->check(WritableFile());
  cli.Add("--log-limit", game.logLimit, "BYTES",
          "with --data: each .jsonl file moves aside to NAME.1 at this size, " + std::to_string(kMinLogLimit) + " to " +
              std::to_string(kMaxLogLimit),
          std::to_string(game.logLimit))
      ->check(WholeNumber(kMinLogLimit, kMaxLogLimit));
  // Two values belong to one use of the option; CheckCompareOptions catches repeated uses.
  cli.Add("--compare", a.compare, "A.json B.json",
          "play two remote-config documents on the same seeds, side by side; - or {} is the content", "none")
      ->expected(2)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  cli.Add("--emit-runs", a.emitRuns, "FILE.jsonl",
          "also write every run as a line of JSON: its settings, milestones, checkpoints and samples", "none")
      ->check(WritableFile());
  cli.Add("--shard", shard, "I/N",
          "play slice I (from 0) of the runs' seeds cut into N contiguous blocks, for one of N machines",
          "0/1, every seed")
      ->check(Slice(kMaxSimRuns));
  cli.Add("--merge", a.merge, "A.jsonl ...",
          "play nothing: report the runs of --emit-runs files as the one command playing them all would", "none")
      ->expected(1, kMaxSimRuns)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->check(ReadableFile());
  AddTuningOptions(cli, game);
  cli.Add("--content", game.contentDir, "DIR", "the game's content folder",
          "../share/factory beside the executable when installed, else the source tree's content/");
  cli.Version("factory-sim " FACTORY_VERSION);
}
}  // namespace

// Copies all the shared settings and replaces only the remote config, where an authored side gets
// an empty source. The at() call throws std::out_of_range for a side that does not exist,
// including any i when nothing is compared.
SimOptions SimArgs::CompareSide(size_t i) const {
  SimOptions side = sim;
  side.game.remoteConfig = IsAuthored(compare.at(i)) ? "" : compare.at(i);
  return side;
}

std::string SimArgs::CompareLabel(size_t i) const { return IsAuthored(compare.at(i)) ? "authored" : compare.at(i); }

// The static string is built on the first call and lives until the process ends, which keeps the
// returned pointer valid.
const char* SimArgs::Usage() {
  static const std::string text = SimCommandLine().cli.Usage();
  return text.c_str();
}

const char* SimArgs::Help() {
  static const std::string text = SimCommandLine().cli.Help();
  return text.c_str();
}

// Works on a copy of the parsed values, since the shard check fills in the slice's index and
// count; a refusal drops that copy.
std::optional<SimArgs> SimArgs::Parse(int argc, char** argv) {
  SimCommandLine line;
  const CommandLine& cli = line.cli;
  if (!line.cli.Parse(argc, argv)) return std::nullopt;
  SimArgs a = line.a;
  // The checks stop at the first refusal, so one reason is printed. The merge check comes first:
  // --merge with --compare is reported as a merge that cannot play.
  if (!CheckMergeOptions(a, cli) || !CheckCompareOptions(a, cli) || !CheckShardOptions(a, line.shard, cli))
    return std::nullopt;
  // Both names may be given if they agree; one alone is taken as it is.
  if (!line.bot.empty() && !line.policy.empty() && line.bot != line.policy) {
    cli.Refuse("--bot " + line.bot + " and --policy " + line.policy +
               " name two bots; --policy is the older name of --bot");
    return std::nullopt;
  }
  // The seeds of the runs count up from S; they must not wrap around to 0.
  if (a.seed > std::numeric_limits<unsigned>::max() - static_cast<unsigned>(a.runs - 1)) {
    // Subtracting from the maximum keeps the test itself from wrapping. Seed 4294967295 passes
    // with one run and is refused with two. The --runs check keeps runs at 1 or more, so runs - 1
    // is not negative.
    cli.Refuse("--seed " + std::to_string(a.seed) + " with --runs " + std::to_string(a.runs) +
               " would count past 4294967295");
    return std::nullopt;
  }
  // With neither option given the style keeps its default. A name that is given has passed the
  // OneOf check against the bot names, which the dereference below relies on.
  const std::string& bot = line.bot.empty() ? line.policy : line.bot;
  if (!bot.empty()) a.sim.style = *AutoPlayPolicy::StyleNamed(bot);
  return a;
}
