// What the executables set up around the engine: services, scenes, the bot and the summary.
#pragma once

#include <stdexcept>
#include <string>

#include "app/Options.h"

class AutoPlayer;
struct AutoPlayPolicy;
namespace engine {
class World;
}

// The data folder cannot be used at all: a file stands in its place, it cannot be made, or it
// cannot be read. The message is one line naming the folder and the reason.
class DataFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Makes the data folder if it is missing; throws DataFolderError when it cannot be used. A folder
// that can be read but not written is fine: the game plays its save without saving.
void PrepareDataFolder(const std::string& dir);
// The log's threshold and what stderr shows of it, as the options ask: info and up logged, and
// only warnings and errors on stderr, unless --verbose or --log-level say otherwise.
void SetLogLevels(const Options& options);
// Starts the run's log as the options ask: SetLogLevels, and factory.log in the log folder (made
// if missing), moving aside at the size limit. A folder that cannot be made costs one error line
// and leaves the run without a log file.
void StartLog(const Options& options);
// Installs the desktop stand-ins of the outside services for this run (remote config, ads,
// analytics, attribution), writing their files under the data folder; those files start over at
// the options' size limit.
void StartServices(const Options& options);
// Draws the simulated ad network's open ad and banners over the game (runs with a window).
void AddAdOverlay(engine::World& world);
// Shows a small notice while the world's preference store cannot save the player's progress.
void AddSaveNotice(engine::World& world);
// Adds the autoplay bot on a persistent object, so that it plays on across factory switches, and
// lets it take rewarded offers while the ads coordinator lives and a rewarded ad is ready.
AutoPlayer& AddAutoPlayer(engine::World& world, const AutoPlayPolicy& policy);
// Registers every scene of the build with the world's scene manager.
void RegisterScenes(engine::World& world, const Options& options);
// Loads the first scene: the boot scene, or the one --scene names.
void LoadFirstScene(engine::World& world, const Options& options);
// While it lives, the device date-time runs with world's clock from the moment it was made, so that
// rules on the date-time (ad pacing) see the game time of a run on the fixed clock, which plays far
// faster than the wall clock. Its end gives the device clock back.
class DateTimeFollowsWorld {
 public:
  explicit DateTimeFollowsWorld(engine::World& world);
  ~DateTimeFollowsWorld();
  DateTimeFollowsWorld(const DateTimeFollowsWorld&) = delete;
  DateTimeFollowsWorld& operator=(const DateTimeFollowsWorld&) = delete;
};
// The one JSON line printed at the end of a run: the floor, and whether this run's progress is saved.
std::string SummaryLine(engine::World& world);
