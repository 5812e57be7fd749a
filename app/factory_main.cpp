// The game: a window, headless with --headless, or one offscreen picture with --screenshot.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

#include "app/Options.h"
#include "app/Setup.h"
#include "platform/engine.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "platform/headless/HeadlessRunner.h"
#ifdef FACTORY_DESKTOP_BACKEND
#include "platform/desktop/DesktopHost.h"
#endif

namespace {
std::unique_ptr<engine::PreferenceStore> OpenStore(const std::string& dataDir) {
  return engine::SqlitePreferenceStore::Open(dataDir + "/prefs.db");
}

int RunHeadless(engine::World& world, const Options& options) {
  engine::HeadlessRunner runner(world);
  const DateTimeFollowsWorld clock(world);
  const double seconds = options.seconds < 0 ? 60 : options.seconds;
  const auto frames = static_cast<int64_t>(std::llround(seconds / runner.dt()));
  for (int64_t i = 0; i < frames; ++i) {
    BeforeFrame(world, options);
    runner.RunFrames(1);
  }
  return 0;
}

#ifdef FACTORY_DESKTOP_BACKEND
std::unique_ptr<desktop::DesktopHost> OpenWindow(const Options& options, bool offscreen) {
  desktop::HostOptions o;
  o.width = options.width;
  o.height = options.height;
  o.offscreen = offscreen;
  std::string error;
  auto host = desktop::DesktopHost::Open(o, &error);
  if (!host) std::fprintf(stderr, "factory: no window: %s\n", error.c_str());
  return host;
}

// The real clock, until the window is closed or --seconds of game time have passed.
int RunWindow(engine::World& world, const Options& options) {
  auto host = OpenWindow(options, false);
  if (!host) return 1;
  AddAdOverlay(world);
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (;;) {
    host->PumpEvents(world);
    if (host->closeRequested()) break;
    const auto now = Clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    BeforeFrame(world, options);
    world.Step(dt);
    host->Render(world);
    host->Present(world);
    if (options.seconds >= 0 && world.time().time >= options.seconds) break;
  }
  return 0;
}

// The fixed clock as fast as it goes; only the last frame is drawn (the others still move the
// drawn effects on), then written as a PNG.
int RunScreenshot(engine::World& world, const Options& options) {
  auto host = OpenWindow(options, true);
  if (!host) return 1;
  AddAdOverlay(world);
  engine::HeadlessRunner runner(world);
  const DateTimeFollowsWorld clock(world);
  const double seconds = options.seconds < 0 ? 60 : options.seconds;
  const auto frames = std::max<int64_t>(1, std::llround(seconds / runner.dt()));
  for (int64_t i = 0; i < frames; ++i) {
    BeforeFrame(world, options);
    runner.RunFrames(1);
    if (i + 1 < frames) host->Track(world);
  }
  host->Render(world);
  return host->SaveScreenshot(options.screenshot) ? 0 : 1;
}
#else
int RunWindow(engine::World&, const Options&) {
  std::fprintf(stderr, "factory: built without the desktop window; run with --headless\n");
  return 2;
}
int RunScreenshot(engine::World& world, const Options& options) { return RunWindow(world, options); }
#endif

int Run(engine::World& world, const Options& options) {
  if (!options.screenshot.empty()) return RunScreenshot(world, options);
  if (options.headless) return RunHeadless(world, options);
  return RunWindow(world, options);
}
}  // namespace

// Whatever goes wrong ends the run with one line and rc 1, never with an abort.
int main(int argc, char** argv) try {
  const auto options = Options::Parse(argc, argv);
  if (!options) return 2;
  PrepareDataFolder(options->dataDir);
  engine::Log::SetFile(options->dataDir + "/factory.log");
  engine::World world;
  world.SetPrefs(OpenStore(options->dataDir));
  AddSaveNotice(world);
  StartServices(*options);
  RegisterScenes(world, *options);
  LoadFirstScene(world, *options);
  const int rc = Run(world, *options);
  world.prefs().CommitFrame();
  std::printf("%s\n", SummaryLine(world).c_str());
  return rc;
} catch (const std::exception& e) {
  std::fprintf(stderr, "factory: %s\n", e.what());
  return 1;
} catch (...) {
  std::fprintf(stderr, "factory: stopped by an unknown error\n");
  return 1;
}
