// Command-line options of the game executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/RotatingFile.h"

struct Options {
  bool headless = false;       // no window: fixed clock, as fast as the CPU allows
  bool autoplay = false;       // the bot plays
  double seconds = -1;         // stop after this much game time (< 0: run until closed)
  std::string dataDir;         // save folder (preferences, analytics files; the log too when given)
  std::string logDir;          // folder of factory.log: --data's folder when given, else the state folder
  bool verbose = false;        // every logged line on stderr too, debug lines included
  std::string logLevel;        // --log-level: the least level logged (empty: info, debug with --verbose)
  std::string remoteConfig;    // http:// or https:// URL or file of remote values
  bool refetch = false;        // fetch the remote config now, even within the minimum interval
  std::string caFile;          // CA certificates trusted for an https:// remote config (empty: the system's)
  std::string ads;             // simulated ad network configuration
  std::string screenshot;      // render offscreen and write this PNG at the end
  std::string bot = "greedy";  // the autoplay bot's policy (--bot implies --autoplay)
  std::string scene;           // start straight in this scene (MainScene, AlterScene)
  int width = 1280, height = 720;
  int notch = 0, cornerRadius = 0;  // --safe-area: the screen's notch and corner radius, in pixels
  std::string layoutReport;         // with --screenshot: the frame's widget and scene rectangles as JSON
  std::string audioOut;             // the run's sound into this WAV file instead of a device
  bool mute = false;                // the run plays no sound (an --audio-out file is silent)
  unsigned seed = 1;
  uintmax_t logLimit = engine::RotatingFile::kDefaultLimit;  // factory.log and each .jsonl file, in bytes
  std::vector<std::string> sets;  // KEY=VALUE settings values tuned for this run, in the remote key form
  std::string exportConfig;       // at the end, write the fields that differ from the content here
  bool panel = false;             // open the tuning panel at start (runs that draw)
  std::string contentDir;         // the game's content folder (empty: found as app/ContentFolder.h says)

  // Parses argv; on an unknown or malformed option prints the reason and the usage to stderr and
  // returns nullopt. --help prints the help to stdout and ends the process with 0.
  static std::optional<Options> Parse(int argc, char** argv);
  // The synopsis of every option.
  static const char* Usage();
  // The synopsis, then each option on a line of its own with its default.
  static const char* Help();
};

// What the options accept; the usage texts state the same figures.
inline constexpr double kMaxSeconds = 864000;         // ten days of game time
inline constexpr double kFixedClockSeconds = 60;      // what the fixed clock runs without --seconds
inline constexpr int kMinSide = 64, kMaxSide = 8192;  // --size, each side
inline constexpr int kMaxInset = 1024;                // --safe-area, each figure
inline constexpr uintmax_t kMinLogLimit = 1024, kMaxLogLimit = uintmax_t{1} << 30;

// The bot styles by name, in the order the usage lists them, and as the usage shows them.
std::vector<std::string> BotNames();
std::string BotChoices();  // "greedy|tapper|idle|ads"

// The default save folder: $XDG_DATA_HOME/factory, else ~/.local/share/factory.
std::string DefaultDataDir();
// The default log folder: $XDG_STATE_HOME/factory, else ~/.local/state/factory. Both ignore a
// relative XDG path, as the XDG base directory rules ask.
std::string DefaultLogDir();
