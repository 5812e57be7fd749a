// The game in a browser page: the page's query string is its command line, the browser's storage
// its save, and the page's animation frames its loop. With seconds=N the run is on the fixed
// clock and ends with the summary line in the page's <pre id="summary">, once its save is written.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/RunSound.h"
#include "app/Setup.h"
#include "game/control/AutoPlayPolicy.h"
#include "game/control/FinishedFloor.h"
#include "platform/audio/OpenAlOutput.h"
#include "platform/engine.h"
#include "platform/engine/Log.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/services/SaveNotice.h"
#include "platform/web/PageQuery.h"
#include "platform/web/PageRemoteSource.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebHaptics.h"
#include "platform/web/WebHost.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebPreferenceStore.h"

namespace {
// The longest the summary waits for the last write to reach the browser's disk; later it says
// the run is not saved.
constexpr double kLongestSaveWaitMs = 5000;

struct Run {
  engine::World world;
  std::unique_ptr<web::WebHost> host;
  std::unique_ptr<DateTimeFollowsWorld> clock;
  std::unique_ptr<RunSound> sound;
  web::WebPreferenceStore* save = nullptr;  // the browser save; null for a floor held in memory
  bool mainShown = false;
  int drawn = 0;
  double renderMs = 0;
  double endedMs = -1;  // the page's clock when the run ended; below 0 while it goes on
};
Run* g_run = nullptr;

// The end of a run of set length: the summary once the last write has completed, so that its
// "saved" is about the disk.
void EndRun(Run& run) {
  if (run.endedMs < 0) {
    run.endedMs = web::PageNowMs();
    run.world.Suspend();  // every clean stop saves the floor as it is, as the desktop's does
  }
  if (run.save && run.save->writing() && web::PageNowMs() - run.endedMs < kLongestSaveWaitMs) return;
  web::StopAnimationFrames();
  const std::string summary = SummaryLine(run.world);
  std::printf("%s\n", summary.c_str());
  web::TellPage("summary", summary);
}

void Frame() {
  Run& run = *g_run;
  if (run.endedMs >= 0) return EndRun(run);
  const bool goesOn = run.host->AnimationFrame();  // each step commits its own writes
  run.renderMs += run.host->lastRenderMs();
  // The page's timeline marks the first picture and the game's first playable frame.
  if (++run.drawn == 1) web::MarkPage("factory-first-frame");
  if (!run.mainShown && run.world.scenes().activeName() == "MainScene") {
    run.mainShown = true;
    web::MarkPage("factory-main-scene");
    web::TellPage("main", "");
  }
  web::TellPage("time", std::to_string(run.world.time().time));
  if (run.drawn % 120 == 0) {
    web::TellPage("frame", std::to_string(run.renderMs / 120));
    run.renderMs = 0;
  }
  if (!goesOn) EndRun(run);
}

// The finished last floor, held in memory: what the page measures its frame time on. The same
// floor as the desktop's render benchmark.
std::unique_ptr<engine::PreferenceStore> FullFactoryStore() {
  auto store = engine::MakeMemoryPreferenceStore();
  SeedFinishedFloor(*store);
  return store;
}

Options ParseQuery(const std::string& query) {
  std::vector<std::string> ignored;
  std::vector<std::string> args = web::ArgsFromQuery(query, &ignored);
  // fullFactory and records are the page's own (a measuring floor, the records button).
  for (const std::string& name : ignored)
    if (name != "fullFactory" && name != "records")
      engine::Log::Warn("The page option " + name + " is not one the game takes");
  args.insert(args.begin(), "factory");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  auto options = Options::Parse(static_cast<int>(argv.size()), argv.data());
  if (!options) throw std::runtime_error("the page's options cannot be used: " + query);
  return *options;
}
}  // namespace

int main() try {
  const std::string query = web::PageQuery();
  Options options = ParseQuery(query);
  const bool fullFactory = query.find("fullFactory=1") != std::string::npos;
  // The console is the page's only log: it shows every line logged, not only the warnings.
  SetLogLevels(options);
  engine::Log::SetVerbose(true);
  options.dataDir = "/data";  // the page's own memory: logs only, the save is in browser storage
  PrepareDataFolder(options.dataDir);
  g_run = new Run;  // lives for the page
  engine::World& world = g_run->world;
  if (fullFactory) {
    world.SetPrefs(FullFactoryStore());
  } else {
    auto save = web::WebPreferenceStore::Open();
    g_run->save = save.get();
    world.SetPrefs(std::move(save));
  }
  services::Haptics::SetInstance(std::make_unique<web::WebHaptics>());
  AddSaveNotice(world);
  // Remote config only from where this page may read it; values kept from anywhere else are not played.
  web::DropRefusedKeptRemoteValues(world.prefs());
  options.remoteConfig = web::AcceptedRemoteSource(options.remoteConfig);
  StartServices(options);
  // The page's audio, heard from the first touch or click on.
  g_run->sound =
      std::make_unique<RunSound>(world, options, [](std::string* why) -> std::unique_ptr<audio::AudioOutput> {
        return audio::OpenAlOutput::Open(web::AudioRunning, why);
      });
  web::RecordToPage();
  RegisterScenes(world, options);
  LoadFirstScene(world, options);
  AddAdOverlay(world);
  if (options.autoplay) {
    const auto style = AutoPlayPolicy::StyleNamed(options.bot).value_or(AutoPlayPolicy::Style::Greedy);
    AddAutoPlayer(world, AutoPlayPolicy::Of(style, options.seed));
  }
  web::WebHostOptions hostOptions;
  hostOptions.finishEachFrame = fullFactory;  // measured as the desktop's benchmark: GPU work included
  hostOptions.notch = static_cast<float>(options.notch);
  hostOptions.cornerRadius = static_cast<float>(options.cornerRadius);
  if (options.seconds >= 0) {
    hostOptions.fixedDt = engine::HeadlessRunner::kDefaultDt;
    hostOptions.stopAfterSeconds = options.seconds;
    g_run->clock = std::make_unique<DateTimeFollowsWorld>(world);
  }
  g_run->host = web::WebHost::Open(world, hostOptions);
  if (!g_run->host) {
    web::TellPage("failed", "this browser gives no WebGL 2");
    return 1;
  }
  // What a test reads of the running game: the summary line as a run's end would print it now,
  // and where the last frame put the widgets and the tap area.
  web::AnswerPage("summaryNow", [&world] { return SummaryLine(world); });
  web::AnswerPage("layout", [] { return g_run->host->LayoutJson(); });
  web::AnswerPage("sound", [] { return g_run->sound->StateJson(); });
  // On the fixed clock, what the steps cost (tools/web/speed.mjs sets it beside the desktop's).
  web::AnswerPage("stepStats", [] {
    return "{\"frames\":" + std::to_string(g_run->host->fixedFrames()) +
           ",\"ms\":" + std::to_string(g_run->host->steppingMs()) + "}";
  });
  // The page learns what a hide saved, to compare with what a later visit finds.
  g_run->host->SetOnSuspend([&world] { web::TellPage("suspended", SummaryLine(world)); });
  web::RunOnAnimationFrames(Frame);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "factory: %s\n", e.what());
  web::TellPage("failed", e.what());
  return 1;
}
