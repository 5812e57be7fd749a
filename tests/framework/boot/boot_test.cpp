// The boot sequence on the headless world: the splash clip always plays to its end, the next
// scene waits for remote configuration only after that end, a clip that never reports its end
// cannot hold the boot, and the group tracker outlives the boot scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/ads/BannerGameObject.h"
#include "framework/ads/VelmoraAds.h"
#include "framework/analytics/AttributionTracker.h"
#include "framework/boot/BootScenes.h"
#include "framework/boot/VersionManager.h"
#include "framework/remoteconfig/RemoteConfig.h"
#include "framework/remoteconfig/RemoteConfigTracker.h"
#include "platform/ad_mediation.h"
#include "platform/engine.h"
#include "platform/services/StaticRemoteConfigService.h"
#include "tests/support/FrameSteps.h"
#include "tests/support/RecordingServices.h"

using services::NoValue;
using services::PendingTask;

namespace {
constexpr int kClipFrames = 180;   // the authored 3 s clip at 1/60 s
constexpr int kGraceFrames = 120;  // the authored 2 s grace period

// A service whose settings task ends when the test says: remote configuration then calls back
// two frames later.
class HeldService : public services::StaticRemoteConfigService {
 public:
  // SetConfigSettings hands out a copy of this handle, and the tests complete the member after
  // Boot, so the copies have to share one state for the wait to end.
  PendingTask<NoValue> settingsApplied;
  PendingTask<NoValue> SetConfigSettings(const services::ConfigSettings&) override { return settingsApplied; }
};

struct BootTest : ::testing::Test {
  // Declared before the world, so it is destroyed after it and still captures what the world logs
  // while it goes down.
  engine::Log::Capture log;
  engine::World world;
  // Not owned: SetUp moves the object into the service's default instance. The pointer is good
  // until TearDown replaces that instance.
  HeldService* service = nullptr;
  std::vector<std::string> entered;  // scenes built after the boot scene, in order

  // The list of loaded groups, the service and the ad SDK are process-wide, so each test resets
  // them before a scene is built. A group left over from an earlier test would otherwise count as
  // already loaded.
  void SetUp() override {
    Velmora::GameOps::RemoteConfig::ForgetLoadedGroups();
    auto s = std::make_unique<HeldService>();
    service = s.get();
    services::RemoteConfigService::SetDefaultInstance(std::move(s));
    services::AdMediation::SetInstance(nullptr);  // a fresh, not yet started ad SDK
    Velmora::GameOps::RegisterBootScenes(world.scenes());
    // Scenes 2 and 3 are stand-alone stubs that record their name when built. The boot scene (0)
    // and the version scene (1) come from RegisterBootScenes, so the tests run the real code up to
    // the point where the game would begin.
    world.scenes().Register(2, "MainScene", [this] { entered.push_back("MainScene"); });
    world.scenes().Register(3, "AlterScene", [this] { entered.push_back("AlterScene"); });
  }
  void TearDown() override { services::RemoteConfigService::SetDefaultInstance(nullptr); }

  void Boot() { world.scenes().LoadSceneNow(0); }
  void Frames(int n) { testing_support::StepFrames(world, n); }
  // Frames until the active scene is name; the count, or -1 within limit.
  int FramesUntilScene(const std::string& name, int limit) {
    // The name is checked before each step, so 0 means the scene was already active and n means it
    // became active during the n-th step. The search stops on the first frame that matches, before
    // a scene that forwards at once can move on.
    for (int i = 0; i <= limit; ++i) {
      if (world.scenes().activeName() == name) return i;
      world.Step(testing_support::kFrame);
    }
    return -1;
  }
  // Dereferences the search result unchecked, so call it after Boot and while the boot scene is
  // still there.
  engine::VideoPlayer& Clip() { return *world.FindObjectOfType<engine::VideoPlayer>(); }
  // Keeps the lines about the wait and the clip, in logged order, so that other systems may log
  // during the boot without upsetting an exact comparison. Both spellings are needed because the
  // search is case-sensitive: "Waiting for remote config..." and "Remote config initialization
  // completed" differ in the first letter.
  std::vector<std::string> BootLines() const {
    std::vector<std::string> out;
    for (const auto& l : log.lines())
      if (l.find("remote config initialization") != std::string::npos ||
          l.find("Remote config initialization") != std::string::npos || l.find("splash clip") != std::string::npos)
        out.push_back(l);
    return out;
  }
};

// The lines of one complete wait. Comparing with the whole list checks their order and that no
// grace-period line came between them.
const std::vector<std::string> kOneWait{"Waiting for remote config initialization",
                                        "Remote config initialization completed"};
}  // namespace

TEST_F(BootTest, RemoteConfigReadyBeforeTheClipEndsLoadsSceneOneWhenTheClipEnds) {
  Boot();
  service->settingsApplied.Complete({});
  // 175 of the 180 clip frames. Remote configuration has long called back by now, yet no wait may
  // have started, because the wait begins at the clip's end.
  Frames(kClipFrames - 5);
  EXPECT_EQ(world.scenes().activeName(), "BootScene");
  EXPECT_TRUE(BootLines().empty());
  // Five clip frames are left and one more is allowed for the scene change, which gives the bound
  // of 6.
  EXPECT_LE(FramesUntilScene("VersionScene", 10), 6);
  EXPECT_EQ(BootLines(), kOneWait);
  // With the shipped content the version scene shows no buttons and forwards to the game scene on
  // the next frame.
  EXPECT_EQ(FramesUntilScene("MainScene", 3), 1);
  EXPECT_EQ(entered, std::vector<std::string>{"MainScene"});
}

TEST_F(BootTest, RemoteConfigReadyAfterTheClipEndsHoldsTheBootUntilItCallsBack) {
  Boot();
  // One second past the end of the clip. The wait has started, but the settings task is still
  // open, so only the first of the two lines is there.
  Frames(kClipFrames + 60);
  EXPECT_EQ(world.scenes().activeName(), "BootScene");
  EXPECT_EQ(BootLines(), std::vector<std::string>{"Waiting for remote config initialization"});
  service->settingsApplied.Complete({});
  // The service calls back two frames after the task completes; the rest of the bound covers the
  // scene change.
  EXPECT_LE(FramesUntilScene("VersionScene", 5), 4);
  EXPECT_EQ(BootLines(), kOneWait);
}

TEST_F(BootTest, EveryEndOfALoopingClipStartsOneMoreWaitAndSceneOneLoadsOnce) {
  Boot();
  Frames(kClipFrames + 1);
  // The settings task is still held, so the boot scene is still active and its clip can end a
  // second time.
  Clip().Play();  // a second pass, reported again
  Frames(kClipFrames + 1);
  EXPECT_EQ(log.Count("Waiting for remote config initialization"), 2u);
  // Taken while both waits are pending. Both complete below, each with its own line, but together
  // they may add just one load.
  const int loadsBefore = world.scenes().loadCount();
  service->settingsApplied.Complete({});
  // Stops on the version scene's first active frame. A few frames more and the load of the game
  // scene would be counted too.
  ASSERT_GE(FramesUntilScene("VersionScene", 5), 0);
  EXPECT_EQ(log.Count("Remote config initialization completed"), 2u);
  EXPECT_EQ(world.scenes().loadCount(), loadsBefore + 1);
}

TEST_F(BootTest, AClipThatNeverReportsItsEndIsTakenAsEndedAfterItsLengthAndTheGracePeriod) {
  Boot();
  // Set after Boot because the player exists only once the scene is built. The clip still plays;
  // just the report of its end is missing.
  Clip().reportsEnd = false;
  service->settingsApplied.Complete({});
  // 180 + 120 - 2 = 298 frames, two short of the 5 s at which the boot stops waiting for the
  // report. Remote configuration is ready by then and must not shorten this.
  Frames(kClipFrames + kGraceFrames - 2);
  EXPECT_EQ(world.scenes().activeName(), "BootScene");
  EXPECT_TRUE(BootLines().empty());
  EXPECT_LE(FramesUntilScene("VersionScene", 6), 4);
  EXPECT_EQ(BootLines(), (std::vector<std::string>{
                             "The splash clip did not report its end within 5 s; the boot goes on",
                             "Waiting for remote config initialization", "Remote config initialization completed"}));
}

TEST_F(BootTest, AClipThatReportsItsEndNeverTriggersTheGracePeriod) {
  Boot();
  service->settingsApplied.Complete({});
  // 360 frames, one second past frame 300, where the grace period would run out. A timer that
  // survived the clip's report would have logged its line by now.
  Frames(kClipFrames + kGraceFrames + 60);
  EXPECT_EQ(log.Count("did not report its end"), 0u);
  EXPECT_EQ(log.Count("Waiting for remote config initialization"), 1u);
}

TEST_F(BootTest, TheAdSdkStartsWhenTheBootGoesOnWithItsKeyAlreadySet) {
  Boot();
  service->settingsApplied.Complete({});
  Frames(kClipFrames - 5);
  // Five frames before the clip ends the SDK must still be idle, even though remote configuration
  // is ready.
  EXPECT_FALSE(services::AdMediation::Instance().IsInitialized());
  ASSERT_GE(FramesUntilScene("MainScene", 20), 0);
  // Starting the SDK takes a number of frames that the test does not fix, so it steps one at a
  // time and gives up after 600, which is 10 s of game time.
  for (int i = 0; i < 600 && !services::AdMediation::Instance().IsInitialized(); ++i) Frames(1);
  EXPECT_TRUE(services::AdMediation::Instance().IsInitialized());
  EXPECT_EQ(log.Count("Ad SDK not started"), 0u);
}

TEST_F(BootTest, TheSplashClipPlaysForItsAuthoredLength) {
  Boot();
  EXPECT_TRUE(Clip().isPlaying());
  // kClipFrames rests on this length: 3.0 s at 60 frames a second is 180 frames.
  EXPECT_DOUBLE_EQ(Clip().length, 3.0);
}

TEST_F(BootTest, ThePersistentObjectsOutliveTheBootSceneAndABootSceneBuiltAgain) {
  Boot();
  // The pointers are kept so that later checks can tell the same object from a new one of the same
  // type.
  auto* tracker = Velmora::GameOps::RemoteConfigTracker::_instance();
  ASSERT_NE(tracker, nullptr);
  auto* ads = world.FindObjectOfType<Velmora::Ads::VelmoraAds>();
  auto* banner = world.FindObjectOfType<Velmora::Ads::BannerGameObject>();
  ASSERT_NE(ads, nullptr);
  ASSERT_NE(banner, nullptr);
  service->settingsApplied.Complete({});
  ASSERT_GE(FramesUntilScene("MainScene", kClipFrames + 10), 0);
  EXPECT_EQ(Velmora::GameOps::RemoteConfigTracker::_instance(), tracker);
  // Building the boot scene again must not leave a second set of persistent objects. The
  // comparisons below demand one of each, and the very one from the first boot.
  world.scenes().LoadSceneNow(0);
  Frames(1);
  EXPECT_EQ(Velmora::GameOps::RemoteConfigTracker::_instance(), tracker);
  EXPECT_EQ(world.FindObjectsOfType<Velmora::GameOps::RemoteConfigTracker>().size(), 1u);
  EXPECT_EQ(world.FindObjectsOfType<Velmora::Ads::VelmoraAds>(), std::vector<Velmora::Ads::VelmoraAds*>{ads});
  EXPECT_EQ(world.FindObjectsOfType<Velmora::Ads::BannerGameObject>(),
            std::vector<Velmora::Ads::BannerGameObject*>{banner});
}

TEST_F(BootTest, TheShippedContentStartsAttributionInProduction) {
  // Has to exist before Boot, because attribution starts during the boot and the start must reach
  // the recorder.
  testing_support::RecordingServices recorded;
  EXPECT_FALSE(engine::Assets::Get<Velmora::Settings>(Velmora::Settings::kAssetName).debugMode)
      << "content/settings/Settings.json ships production settings; a Debug build opts into the sandbox";
  Boot();
  Frames(1);
  // Fatal on failure because the check below indexes the first entry.
  ASSERT_EQ(recorded.record().attributionStarts.size(), 1u);
  // The settings asset asks for production in either build, but a debug build reports to the
  // sandbox all the same, so the expectation follows the build and not the asset.
  const auto expected = Velmora::Analytics::AttributionTracker::kDebugBuild
                            ? services::AttributionEnvironment::Sandbox
                            : services::AttributionEnvironment::Production;
  EXPECT_EQ(recorded.record().attributionStarts[0].environment, expected);
}

namespace {
// Scene 1 from a content folder of the test's own.
struct VersionSceneTest : BootTest {
  // Read when the fixture is constructed, before Author can change the root, so TearDown restores
  // the real one.
  std::filesystem::path saved = engine::Resources::contentRoot();
  // The process id keeps test processes that run at the same time out of each other's folders.
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("boot-content-" + std::to_string(::getpid()));
  void Author(const std::string& versionScene) {
    std::filesystem::create_directories(root / "scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a scene can read it.
    std::ofstream(root / "scenes" / "VersionScene.json") << versionScene;
    engine::Resources::SetContentRoot(root);
  }
  void TearDown() override {
    // The root is put back before the folder is deleted, so it does not point at a folder that is
    // gone. The base class runs last.
    engine::Resources::SetContentRoot(saved);
    std::filesystem::remove_all(root);
    BootTest::TearDown();
  }
  // Returns the first match or null; the tests assert that a button exists before they dereference
  // the result.
  engine::Button* ButtonNamed(const std::string& name) {
    for (auto* b : world.FindObjectsOfType<engine::Button>())
      if (b->gameObject().name() == name) return b;
    return nullptr;
  }
};
}  // namespace

TEST_F(VersionSceneTest, WithVersionButtonsTheSecondButtonLeadsToTheAlternateScene) {
  Author(R"({"versionButtons": true})");
  // Starts at scene 1 directly, so neither the clip nor remote configuration plays a part.
  world.scenes().LoadSceneNow(1);
  // Two frames are enough for a version scene without buttons to move on, so still being here
  // shows that it waits for a press.
  Frames(2);
  EXPECT_EQ(world.scenes().activeName(), "VersionScene");
  ASSERT_NE(ButtonNamed("Version 1"), nullptr);
  ASSERT_NE(ButtonNamed("Version 2"), nullptr);
  world.input().PressButton(*ButtonNamed("Version 2"));
  Frames(2);
  EXPECT_EQ(entered, std::vector<std::string>{"AlterScene"});
}

TEST_F(VersionSceneTest, WithoutVersionButtonsSceneOneGoesStraightToTheGameScene) {
  Author(R"({"versionButtons": false})");
  world.scenes().LoadSceneNow(1);
  Frames(2);
  EXPECT_EQ(entered, std::vector<std::string>{"MainScene"});
}

TEST_F(VersionSceneTest, MalformedSceneContentStopsWithAMessageNamingTheFile) {
  // A string where a boolean is required: the JSON parses, but the content has the wrong type.
  Author(R"({"versionButtons": "yes"})");
  // The exception leaves LoadSceneNow itself, so no frame has to be stepped. The message must name
  // the file so that whoever edits the content can find it.
  try {
    world.scenes().LoadSceneNow(1);
    FAIL() << "no ContentError";
  } catch (const engine::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("VersionScene.json"), std::string::npos) << e.what();
  }
}
