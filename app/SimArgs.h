// Command-line options of the simulator executable.
#pragma once

#include <optional>
#include <string>

#include "app/Simulation.h"

inline constexpr double kMaxSimMinutes = 14400;  // ten days of play
inline constexpr int kMaxSimRuns = 1000;
inline constexpr int kMaxSimJobs = 256;

// The cores this process may run on, within 1 to kMaxSimJobs.
int DefaultSimJobs();

struct SimArgs {
  SimOptions sim;        // play time, policy, and the game's options (remote config, ads, data, ...)
  unsigned seed = 1;     // of the first run; run k (from 0) uses seed + k
  int runs = 1;
  int jobs = DefaultSimJobs();  // runs played at once, each in its own process
  bool json = false;     // one JSON object instead of the table
  std::string csv, svg;  // money and income curves of the first run

  // Parses argv; on an unknown or malformed option prints the reason and the usage to stderr and
  // returns nullopt. --help prints the usage to stdout and ends the process with 0.
  static std::optional<SimArgs> Parse(int argc, char** argv);
  static const char* Usage();
};
