// The game: a window, or headless with --headless.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/Options.h"
#include "app/Setup.h"
#include "platform/engine.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "platform/headless/HeadlessRunner.h"

namespace {
std::unique_ptr<engine::PreferenceStore> OpenStore(const std::string& dataDir) {
  return engine::SqlitePreferenceStore::Open(dataDir + "/prefs.db");
}

int RunHeadless(engine::World& world, const Options& options) {
  engine::HeadlessRunner runner(world);
  const double seconds = options.seconds < 0 ? 60 : options.seconds;
  const auto frames = static_cast<int64_t>(std::llround(seconds / runner.dt()));
  for (int64_t i = 0; i < frames; ++i) {
    BeforeFrame(world, options);
    runner.RunFrames(1);
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const auto options = Options::Parse(argc, argv);
  if (!options) return 2;
  try {
    std::filesystem::create_directories(options->dataDir);
    engine::Log::SetFile(options->dataDir + "/factory.log");
    engine::World world;
    world.SetPrefs(OpenStore(options->dataDir));
    StartServices(*options);
    RegisterScenes(world, *options);
    LoadFirstScene(world, *options);
    const int rc = RunHeadless(world, *options);
    world.prefs().CommitFrame();
    std::printf("%s\n", SummaryLine(world).c_str());
    return rc;
  } catch (const engine::ContentError& e) {
    std::fprintf(stderr, "factory: %s\n", e.what());
    return 1;
  }
}
