// A world with a group tracker, an in-memory remote-config service and a telemetry stream that
// records what reaches it: what the remote-config tests share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/analytics/VariableGroupLoadedEvent.h"
#include "framework/remoteconfig/RemoteConfig.h"
#include "framework/remoteconfig/RemoteConfigTracker.h"
#include "platform/engine.h"
#include "platform/services/StaticRemoteConfigService.h"
#include "platform/telemetry_stream.h"
#include "tests/support/FrameSteps.h"

namespace remoteconfigtest {

// A group with a field of every kind the game's groups use.
class TestGroup : public Velmora::GameOps::VariableGroup {
 public:
  // These authored values are what the tests look for when remote values must not have been
  // applied: 3, 1.5, true, "plain", {1, 2}. Changing one means changing those checks too.
  int count = 3;
  float speed = 1.5f;
  bool on = true;
  std::string label = "plain";
  std::vector<int> order{1, 2};
  engine::Vec3 at{0, 0, 0};

  const engine::FieldTable& Fields() const override {
    // Built once and shared by all instances, which works because the entries hold member pointers
    // rather than addresses in one object. A remote key is the group's name, an underscore and the
    // field name given here, such as Level_count.
    static const engine::FieldTable table({
        engine::Field("count", &TestGroup::count),
        engine::Field("speed", &TestGroup::speed),
        engine::Field("on", &TestGroup::on),
        engine::Field("label", &TestGroup::label),
        engine::Field("order", &TestGroup::order),
        engine::Field("at", &TestGroup::at),
    });
    return table;
  }
};

using Published = std::vector<std::pair<std::string, std::string>>;

class RecordingStream : public services::TelemetryStream {
 public:
  // Holds a reference, so the list must outlive the stream. The fixture uninstalls the stream in
  // TearDown, while its list still exists.
  explicit RecordingStream(Published& out) : out_(out) {}
  void Publish(const std::string& name, const std::optional<std::string>& data) override {
    // Missing data is stored as a visible marker, so it can be told from an event sent with empty
    // data.
    out_.emplace_back(name, data.value_or("<null>"));
  }

 private:
  Published& out_;
};

struct RemoteConfigFixture : ::testing::Test {
  engine::Log::Capture log;
  engine::World world;
  Published published;
  // Not owned, and replaced on each FreshService call, so read it again instead of keeping a copy.
  services::StaticRemoteConfigService* service = nullptr;
  // Trackers get the address of this event, which is why it is a fixture member and not a local of
  // MakeTracker.
  Velmora::Analytics::VariableGroupLoadedEvent loadedEvent;

  void SetUp() override {
    FreshService();
    services::TelemetryStream::Install(std::make_unique<RecordingStream>(published));
    loadedEvent.eventType = "group_loaded";
  }
  // Undoes the process-wide state: the stream refers to this fixture's list, and the loaded groups
  // would make the next test's loads do nothing.
  void TearDown() override {
    services::TelemetryStream::Install(nullptr);
    services::RemoteConfigService::SetDefaultInstance(nullptr);
    Velmora::GameOps::RemoteConfig::ForgetLoadedGroups();
  }

  // An empty service as the default instance, and no group loaded yet in this "run".
  void FreshService() {
    Velmora::GameOps::RemoteConfig::ForgetLoadedGroups();
    auto s = std::make_unique<services::StaticRemoteConfigService>();
    service = s.get();
    services::RemoteConfigService::SetDefaultInstance(std::move(s));
  }
  Velmora::GameOps::RemoteConfigTracker& MakeTracker(const std::string& name = "GroupTracker") {
    auto& go = world.CreateObject(name);
    // The batch stays open until the function returns, so the tracker has its event before the
    // batch ends.
    engine::World::Batch batch(world);
    auto& tracker = go.AddComponent<Velmora::GameOps::RemoteConfigTracker>();
    tracker.variableGroupLoaded = &loadedEvent;
    return tracker;
  }
  void Frames(int n) { testing_support::StepFrames(world, n); }
  // The name is the prefix of the group's remote keys: a group named Level reads Level_count.
  static TestGroup Group(const std::string& name) {
    TestGroup g;
    g.name = name;
    return g;
  }
};

}  // namespace remoteconfigtest
