// Command-line options of the simulator executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Simulation.h"

inline constexpr double kMaxSimMinutes = 14400;  // ten days of play
inline constexpr int kMaxSimRuns = 1000;
inline constexpr int kMaxSimJobs = 256;

// The cores this process may run on, within 1 to kMaxSimJobs.
int DefaultSimJobs();

struct SimArgs {
  SimOptions sim;     // play time, policy, and the game's options (remote config, ads, data, ...)
  unsigned seed = 1;  // of the first run; run k (from 0) uses seed + k
  int runs = 1;
  int jobs = DefaultSimJobs();  // runs played at once, each on its own thread
  bool json = false;            // one JSON object instead of the table
  std::string csv, svg;         // money and income curves of the runs
  // --compare A B: two remote-config documents played on the same seeds; "-" or "{}" stands for
  // the authored content. Empty when not comparing.
  std::vector<std::string> compare;
  std::string emitRuns;                // --emit-runs: every run as a line of JSON, for --merge
  int shardIndex = 0, shardCount = 1;  // --shard I/N: plays slice I of N of the runs' seeds
  std::vector<std::string> merge;      // --merge: the files of runs to report, instead of playing

  // What side i of a comparison plays: the game's options with that side's remote config.
  SimOptions CompareSide(size_t i) const;
  // How a side is named in the comparison: the document, or "authored".
  std::string CompareLabel(size_t i) const;

  // Parses argv; on an unknown or malformed option prints the reason and the usage to stderr and
  // returns nullopt. --help prints the help to stdout and ends the process with 0.
  static std::optional<SimArgs> Parse(int argc, char** argv);
  // The synopsis of every option.
  static const char* Usage();
  // The synopsis, then each option on a line of its own with its default.
  static const char* Help();
};
