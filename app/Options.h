// Command-line options of the game executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;         // no window: fixed clock, as fast as the CPU allows
  bool autoplay = false;         // the bot plays
  double seconds = -1;           // stop after this much game time (< 0: run until closed)
  std::string dataDir;           // save folder (preferences, logs, analytics files)
  std::string remoteConfig;      // http:// URL or file of remote values
  std::string ads;               // simulated ad network configuration
  std::string screenshot;        // render offscreen and write this PNG at the end
  std::string bot = "greedy";   // the autoplay bot's policy (--bot implies --autoplay)
  std::string scene;             // start straight in this scene (MainScene, AlterScene)
  int width = 1280, height = 720;
  unsigned seed = 1;

  // Parses argv; on an unknown or malformed option prints usage to stderr and returns nullopt.
  static std::optional<Options> Parse(int argc, char** argv);
  static const char* Usage();
};

// The default save folder: $XDG_DATA_HOME/factory, else ~/.local/share/factory.
std::string DefaultDataDir();
