// The boot against the real remote-config client and a server on 127.0.0.1: a served value
// reaches a group the game scene loads, the group is published once, and a server that never
// answers does not hold the boot at all.
#include <gtest/gtest.h>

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

  void SetUp() override {
    RemoteConfig::_loaded.clear();
    services::TelemetryStream::Install(std::make_unique<RecordingStream>(published));
    services::AdMediation::SetInstance(nullptr);
    Velmora::GameOps::RegisterBootScenes(world.scenes());
    world.scenes().Register(2, "MainScene", [this] {
      gameSceneFrame = static_cast<int>(world.time().frameCount);
      RemoteConfig::Load(level);
    });
  }
  void TearDown() override {
    services::RemoteConfigService::SetDefaultInstance(nullptr);
    services::TelemetryStream::Install(nullptr);
    RemoteConfig::_loaded.clear();
  }
  // Boots and steps, with a short real pause per frame so the fetch thread can answer.
  void BootUntilGameScene(int limit) {
    world.scenes().LoadSceneNow(0);
    for (int i = 0; i < limit && gameSceneFrame < 0; ++i) {
      world.Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
