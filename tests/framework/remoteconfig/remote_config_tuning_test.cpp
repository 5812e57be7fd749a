// A group's load tells the tuning model which values came from the service, and keeps the values
// tuned by hand on top of them, also when the load is refused.
#include "tests/framework/remoteconfig/remote_config_fixture.h"

#include "platform/engine/Tuning.h"

namespace remoteconfigtest {
namespace {
using engine::Tuning;
using engine::ValueSource;
using Velmora::GameOps::RemoteConfig;

// The service stand-in that says its values were kept from an earlier run.
class KeptService : public services::StaticRemoteConfigService {
 public:
  bool KeptFromEarlierRun(const std::string&) const override { return true; }
};

struct LoadTuningTest : RemoteConfigFixture {
  TestGroup g = Group("Level");
  void SetUp() override {
    RemoteConfigFixture::SetUp();
    Tuning::Clear();
    Tuning::Instance().Track(g);
    MakeTracker();
  }
  void TearDown() override {
    Tuning::Clear();
    RemoteConfigFixture::TearDown();
  }
  ValueSource SourceOf(const std::string& field) {
    for (const auto& f : Tuning::Instance().FieldsOf(g))
      if (f.field == field) return f.source;
    return ValueSource::Authored;
  }
};

TEST_F(LoadTuningTest, TheFieldsALoadSetAreMarkedRemoteAndTheOthersStayAuthored) {
  service->Set("Level_count", "7");
  service->Set("Level_unknown", "1");
  RemoteConfig::Load(g);
  EXPECT_EQ(SourceOf("count"), ValueSource::Remote);
  EXPECT_EQ(SourceOf("speed"), ValueSource::Authored);
}

TEST_F(LoadTuningTest, ValuesTheServiceKeptFromAnEarlierRunAreMarkedKept) {
  auto kept = std::make_unique<KeptService>();
  kept->Set("Level_count", "7");
  services::RemoteConfigService::SetDefaultInstance(std::move(kept));
  RemoteConfig::Load(g);
  EXPECT_EQ(SourceOf("count"), ValueSource::Kept);
}

TEST_F(LoadTuningTest, ATunedValueWinsOverTheRemoteOneAndItsResetFindsTheRemoteOne) {
  std::string why;
  ASSERT_TRUE(Tuning::Instance().Set("Level_count", "9", why)) << why;
  service->Set("Level_count", "7");
  service->Set("Level_speed", "2.5");
  RemoteConfig::Load(g);
  EXPECT_EQ(g.count, 9);
  EXPECT_FLOAT_EQ(g.speed, 2.5f);
  Tuning::Instance().Reset("Level_count");
  EXPECT_EQ(g.count, 7);
}

TEST_F(LoadTuningTest, ARefusedLoadKeepsTheTunedValues) {
  std::string why;
  ASSERT_TRUE(Tuning::Instance().Set("Level_count", "9", why)) << why;
  service->Set("Level_count", "seven");
  RemoteConfig::Load(g);
  EXPECT_EQ(g.count, 9);
  EXPECT_EQ(SourceOf("count"), ValueSource::Tuned);
}

}  // namespace
}  // namespace remoteconfigtest
