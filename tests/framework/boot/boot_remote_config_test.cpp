// The boot against the real remote-config client and a server on 127.0.0.1: a served value
// reaches a group the game scene loads, the group is published once, and a server that never
// answers does not hold the boot at all; a boot on a clock faster than real time waits for the
// fetch, at most its time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/boot/BootScenes.h"
#include "platform/ad_mediation.h"
#include "platform/services/RemoteConfigClient.h"
#include "tests/framework/remoteconfig/remote_config_fixture.h"
#include "tests/support/LoopbackHttpServer.h"

using namespace remoteconfigtest;
using testing_support::LoopbackHttpServer;
using Velmora::GameOps::RemoteConfig;

namespace {
struct BootWithServer : ::testing::Test {
  engine::Log::Capture log;
  engine::World world;
  Published published;
  TestGroup level = RemoteConfigFixture::Group("Level");
  int gameSceneFrame = -1;
  bool waitForFetch = false;  // set before SetUp registers the scenes

  void SetUp() override {
    RemoteConfig::ForgetLoadedGroups();
    services::TelemetryStream::Install(std::make_unique<RecordingStream>(published));
    services::AdMediation::SetInstance(nullptr);
    Velmora::GameOps::RegisterBootScenes(world.scenes(), waitForFetch);
    world.scenes().Register(2, "MainScene", [this] {
      gameSceneFrame = static_cast<int>(world.time().frameCount);
      RemoteConfig::Load(level);
    });
  }
  void TearDown() override {
    services::RemoteConfigService::SetDefaultInstance(nullptr);
    services::TelemetryStream::Install(nullptr);
    RemoteConfig::ForgetLoadedGroups();
  }
  // Boots and steps, with a short real pause per frame so the fetch thread can answer, or with
  // none, as the fixed clock runs.
  void BootUntilGameScene(int limit, bool pause = true) {
    world.scenes().LoadSceneNow(0);
    for (int i = 0; i < limit && gameSceneFrame < 0; ++i) {
      world.Step(1.0 / 60);
      if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    world.Step(1.0 / 60);
  }
  size_t PublishedFor(const std::string& name) const {
    size_t n = 0;
    for (const auto& [event, data] : published) n += event == name;
    return n;
  }
};
}  // namespace

TEST_F(BootWithServer, AServedValueReachesAGroupTheGameSceneLoadsAndIsPublishedOnce) {
  LoopbackHttpServer server({200, R"({"Level_count":"7","Level_on":"False"})"});
  services::InstallRemoteConfigClient(server.url());
  BootUntilGameScene(400);
  ASSERT_GE(gameSceneFrame, 0);
  EXPECT_EQ(level.count, 7);
  EXPECT_FALSE(level.on);
  EXPECT_EQ(PublishedFor("velmora.variable_group_loaded.Level"), 1u);
  EXPECT_EQ(server.requests(), 1);
}

TEST_F(BootWithServer, AServerThatNeverAnswersDoesNotDelayTheBoot) {
  LoopbackHttpServer server(LoopbackHttpServer::Reply::Hang());
  services::InstallRemoteConfigClient(server.url());
  BootUntilGameScene(400);
  // Scene 1 follows the 3 s clip (180 frames), and the game scene the frame after it.
  EXPECT_GE(gameSceneFrame, 180);
  EXPECT_LE(gameSceneFrame, 186);
  EXPECT_EQ(level.count, 3);
  EXPECT_EQ(PublishedFor("velmora.variable_group_loaded.Level"), 1u);
}

namespace {
// A boot on the fixed clock: the splash passes in a moment of real time.
struct FixedClockBoot : BootWithServer {
  RemoteConfig& asset = engine::Assets::Get<RemoteConfig>("RemoteConfig");
  const int authoredTimeout = asset.fetchTimeoutMs;
  void SetUp() override {
    waitForFetch = true;
    BootWithServer::SetUp();
  }
  void TearDown() override {
    asset.fetchTimeoutMs = authoredTimeout;
    BootWithServer::TearDown();
  }
};

// A server that takes this long to answer with Level_count 7.
LoopbackHttpServer::Handler SlowServer(std::chrono::milliseconds delay) {
  return [delay](const LoopbackHttpServer::Request&) {
    std::this_thread::sleep_for(delay);
    return LoopbackHttpServer::Reply(200, R"({"Level_count":"7"})");
  };
}
}  // namespace

TEST_F(BootWithServer, OnAFastClockWithoutWaitingTheGameSceneOutrunsASlowFetch) {
  LoopbackHttpServer server(SlowServer(std::chrono::milliseconds(1000)));
  services::InstallRemoteConfigClient(server.url());
  BootUntilGameScene(400, false);
  ASSERT_GE(gameSceneFrame, 0);
  EXPECT_EQ(level.count, 3) << "the authored value: the fetch came back after the game scene loaded";
}

TEST_F(FixedClockBoot, WaitsForASlowFetchSoThatTheFirstRunPlaysTheServedValue) {
  LoopbackHttpServer server(SlowServer(std::chrono::milliseconds(400)));
  services::InstallRemoteConfigClient(server.url());
  BootUntilGameScene(2000, false);
  ASSERT_GE(gameSceneFrame, 0);
  EXPECT_EQ(level.count, 7);
  // Each waiting frame lasts its length of real time: the 3 s clip, then at most 3 s of waiting.
  EXPECT_LE(gameSceneFrame, 180 + 3 * 60 + 6);
}

TEST_F(FixedClockBoot, GoesOnAtTheFetchTimeOutWhenTheServerNeverAnswers) {
  asset.fetchTimeoutMs = 300;
  LoopbackHttpServer server(LoopbackHttpServer::Reply::Hang());
  services::InstallRemoteConfigClient(server.url());
  BootUntilGameScene(2000, false);
  ASSERT_GE(gameSceneFrame, 0) << "the wait ends with the time-out";
  EXPECT_EQ(level.count, 3);
  EXPECT_LE(gameSceneFrame, 180 + 60);
}

TEST_F(FixedClockBoot, AFetchThatIsNotDueAddsNoFrame) {
  services::InstallRemoteConfigClient("");  // nothing to fetch: the fetch ends as it starts
  BootUntilGameScene(400, false);
  // As without the wait: scene 1 after the 3 s clip, the game scene the frame after it.
  EXPECT_GE(gameSceneFrame, 180);
  EXPECT_LE(gameSceneFrame, 186);
}
