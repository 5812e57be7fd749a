// The game: a window, headless with --headless, or one offscreen picture with --screenshot. Each
// mode picks its host; the frames run in the one loop all hosts share.
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/ContentFolder.h"
#include "app/Options.h"
#include "app/RunSound.h"
#include "app/Setup.h"
#include "app/TuningOptions.h"
#include "app/TuningTools.h"
#include "game/control/AutoPlayPolicy.h"
#include "platform/engine.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/host.h"
#ifdef FACTORY_AUDIO_DEVICE
#include "platform/audio/OpenAlOutput.h"
#endif
#ifdef FACTORY_DESKTOP_BACKEND
#include "platform/desktop/DesktopHost.h"
#include "platform/desktop/OffscreenHost.h"
#include "platform/desktop/TuningPanel.h"
#include "platform/desktop/WindowHost.h"
#include "platform/engine/Tuning.h"
#endif

namespace {
// SIGTERM (a session ending, a service manager) and Ctrl-C stop the run as a closed window does:
// the frame ends, the game saves, the store commits, the summary is printed.
void StopOnSignals() {
  struct sigaction stop = {};
  stop.sa_handler = [](int) { engine::RequestStop(); };
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
}

std::unique_ptr<engine::PreferenceStore> OpenStore(const std::string& dataDir) {
  return engine::SqlitePreferenceStore::Open(dataDir + "/prefs.db");
}

// Frames of the fixed clock for --seconds.
int64_t FixedClockFrames(const Options& options, double dt) {
  return std::llround((options.seconds < 0 ? kFixedClockSeconds : options.seconds) / dt);
}

// No screen: the fixed clock as fast as it goes.
int RunHeadless(engine::World& world, const Options& options) {
  engine::HeadlessRunner host(world);
  host.StopAfterFrames(FixedClockFrames(options, host.dt()));
  const DateTimeFollowsWorld clock(world);
  engine::RunLoop(host);
  return 0;
}

#ifdef FACTORY_DESKTOP_BACKEND
std::unique_ptr<desktop::DesktopHost> OpenWindow(const Options& options, bool offscreen) {
  desktop::HostOptions o;
  o.width = options.width;
  o.height = options.height;
  o.offscreen = offscreen;
  // The offscreen window draws one frame, the picture: smooth edges cost nothing there.
  if (offscreen) o.samples = 4;
  o.notch = static_cast<float>(options.notch);
  o.cornerRadius = static_cast<float>(options.cornerRadius);
  std::string error;
  auto window = desktop::DesktopHost::Open(o, &error);
  if (!window) std::fprintf(stderr, "factory: no window: %s\n", error.c_str());
  return window;
}

// The tuning panel over the game in the window or the picture: open at start with --panel, F1
// opens and closes it. It goes before its window.
struct TuningOverlay {
  TuningOverlay(desktop::DesktopHost& window, engine::World& world, const Options& options)
      : window(window),
        actions(options, world.prefs()),
        panel(window, engine::Tuning::Instance(), &actions, options.panel) {
    window.SetOverlay(&panel);
  }
  ~TuningOverlay() { window.SetOverlay(nullptr); }
  desktop::DesktopHost& window;
  GameTuningActions actions;
  desktop::TuningPanel panel;
};

// The real clock, until the window is closed or --seconds of game time have passed.
int RunWindow(engine::World& world, const Options& options) {
  auto window = OpenWindow(options, false);
  if (!window) return 1;
  const TuningOverlay tuning(*window, world, options);
  desktop::WindowHost host(*window, world, options.seconds);
  engine::RunLoop(host);
  return 0;
}

// The fixed clock as fast as it goes; the last frame is drawn and written as a PNG.
int RunScreenshot(engine::World& world, const Options& options) {
  auto window = OpenWindow(options, true);
  if (!window) return 1;
  const TuningOverlay tuning(*window, world, options);
  desktop::OffscreenHost host(*window, world, FixedClockFrames(options, engine::HeadlessRunner::kDefaultDt));
  const DateTimeFollowsWorld clock(world);
  engine::RunLoop(host);
  if (!window->SaveScreenshot(options.screenshot)) return 1;
  return options.layoutReport.empty() || window->WriteLayoutReport(world, options.layoutReport) ? 0 : 1;
}
#else
int RunWindow(engine::World&, const Options&) {
  std::fprintf(stderr, "factory: built without the desktop window; run with --headless\n");
  return 2;
}
int RunScreenshot(engine::World& world, const Options& options) { return RunWindow(world, options); }
#endif

// The sound device a window plays on, where the build has one.
RunSound::OpenDevice SoundDevice() {
#ifdef FACTORY_AUDIO_DEVICE
  return [](std::string* why) -> std::unique_ptr<audio::AudioOutput> { return audio::OpenAlOutput::Open({}, why); };
#else
  return {};
#endif
}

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
  UseContentFolder(options->contentDir);
  StopOnSignals();
  PrepareDataFolder(options->dataDir);
  StartLog(*options);
  engine::World world;
  world.SetPrefs(OpenStore(options->dataDir));
  AddSaveNotice(world);
  StartServices(*options);
  RunSound sound(world, *options, SoundDevice());
  RegisterScenes(world, *options);
  LoadFirstScene(world, *options);
  // Runs that draw (a window, a screenshot) show the simulated ads over the game.
  if (!options->screenshot.empty() || !options->headless) AddAdOverlay(world);
  if (options->autoplay) {
    const auto style = AutoPlayPolicy::StyleNamed(options->bot).value_or(AutoPlayPolicy::Style::Greedy);
    AddAutoPlayer(world, AutoPlayPolicy::Of(style, options->seed));
  }
  int rc = Run(world, *options);
  // Every clean stop saves: the wallet and the floor as they are now, not as the last purchase or
  // product left them.
  world.Suspend();
  if (std::string why; !sound.Finish(&why)) {
    std::fprintf(stderr, "factory: %s\n", why.c_str());
    rc = 1;
  }
  if (std::string why; !options->exportConfig.empty() && !WriteExportedConfig(options->exportConfig, why)) {
    std::fprintf(stderr, "factory: %s\n", why.c_str());
    rc = 1;
  }
  std::printf("%s\n", SummaryLine(world).c_str());
  return rc;
} catch (const std::exception& e) {
  std::fprintf(stderr, "factory: %s\n", e.what());
  return 1;
} catch (...) {
  std::fprintf(stderr, "factory: stopped by an unknown error\n");
  return 1;
}
