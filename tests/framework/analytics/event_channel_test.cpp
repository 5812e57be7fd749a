// Event channels: the published name with and without suffix, the data for text and record
// payloads, the editor sink of runs without a native stream, and a failing sink.
#include <gtest/gtest.h>

#include <memory>

#include "framework/analytics/AdImpressionEvent.h"
#include "framework/analytics/AdImpressionMissedEvent.h"
#include "framework/analytics/AdImpressionSkippedEvent.h"
#include "framework/analytics/EditorEventStreamProxy.h"
#include "framework/analytics/UserAttributedEvent.h"
#include "framework/analytics/VariableGroupLoadedEvent.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsAsset.h"
#include "tests/support/RecordingServices.h"

namespace {
using namespace Velmora::Analytics;
using testing_support::PublishedEvent;

// The recording services stand in for the native stream and keep each published event in memory.
// published() returns a reference to that list, so every call shows its current state.
struct EventChannelTest : ::testing::Test {
  testing_support::RecordingServices services;
  const std::vector<PublishedEvent>& published() { return services.record().published; }
};

struct NameCase {
  const char* eventType;
  const char* suffix;
  const char* expected;
};

TEST_F(EventChannelTest, NameIsTheEventTypeJoinedToANonEmptySuffixByADot) {
  // The third row shows that an empty event type is not a special case: the dot is still written,
  // and the name begins with it.
  const NameCase cases[] = {
      {"G", "", "G"},
      {"G", "LevelSettings", "G.LevelSettings"},
      {"", "LevelSettings", ".LevelSettings"},
      {"velmora.group_loaded", "EconomySettings0", "velmora.group_loaded.EconomySettings0"},
  };
  for (const auto& c : cases) {
    VariableGroupLoadedEvent channel;
    channel.eventType = c.eventType;
    channel.Raise("{}", true, c.suffix);
    // Stops the test before back() would read from an empty list. The list grows from row to row,
    // so its last entry belongs to the current one.
    ASSERT_FALSE(published().empty());
    EXPECT_EQ(published().back().name, c.expected) << c.eventType << " + " << c.suffix;
  }
}

TEST_F(EventChannelTest, JsonTextGoesOutUntouchedAndPlainTextIsSerialisedAsAJsonString) {
  UserAttributedEvent channel;
  channel.eventType = "U";
  // The second argument says whether the text is JSON already. With true it goes out as it stands,
  // including the space after the colon; with false it is quoted and its inner quotes are escaped.
  channel.Raise("{\"a\": 1}", true, "");
  channel.Raise("say \"hi\"", false, "");
  ASSERT_EQ(published().size(), 2u);
  EXPECT_EQ(published()[0].data, "{\"a\": 1}");
  EXPECT_EQ(published()[1].data, "\"say \\\"hi\\\"\"");
}

TEST_F(EventChannelTest, ARecordRaisedAsJsonTextPublishesNoDataRatherThanASerialisation) {
  AdImpressionMissedEvent channel;
  channel.eventType = "M";
  channel.Raise(AdImpressionMissedEvent::Data("TIME_TRIGGER", "U"), true, "");
  ASSERT_EQ(published().size(), 1u);
  // The flag promises ready-made text, which a record does not have, so the event still goes out
  // under its name but with no data.
  EXPECT_EQ(published()[0], (PublishedEvent{"M", std::nullopt}));
}

TEST_F(EventChannelTest, AChannelLoadedAsAnAssetPublishesToTheNativeStream) {
  auto asset = std::make_unique<AdImpressionSkippedEvent>();
  // The name has to be set before the move below, because Put takes ownership and the asset is
  // found again by this name.
  asset->name = "TestSkippedChannel";
  asset->eventType = "S";
  engine::Assets::Put(std::move(asset));
  engine::Assets::Get<AdImpressionSkippedEvent>("TestSkippedChannel")
      .Raise(AdImpressionSkippedEvent::Data("TIME_TRIGGER", "U"), false, "");
  ASSERT_EQ(published().size(), 1u);
  EXPECT_EQ(published()[0], (PublishedEvent{"S", R"({"adUnitId":"U","placement":"TIME_TRIGGER"})"}));
}

TEST_F(EventChannelTest, AFailingStreamCostsOneLogLineAndTheNextRaiseStillGoesOut) {
  VariableGroupLoadedEvent channel;
  channel.eventType = "G";
  services.record().failPublishWith = "stream closed";
  engine::Log::Capture log;
  // The failure must stay inside Raise, so that a broken stream cannot interrupt the game code
  // raising the event.
  EXPECT_NO_THROW(channel.Raise("{}", true, "LevelSettings"));
  EXPECT_EQ(log.Count("G.LevelSettings"), 1u);
  EXPECT_TRUE(log.Contains("stream closed"));

  services.record().failPublishWith.reset();
  channel.Raise("{}", true, "LevelSettings");
  // Just the second event is there: the failed one is not kept for a later attempt.
  EXPECT_EQ(published().size(), 1u);
}

TEST(EventChannelWithoutNativeStream, WritesTheEditorLogLineInstead) {
  // This test uses no fixture, since the recording services would supply a stream. Installing null
  // also removes one that an earlier test may have left in place.
  services::TelemetryStream::Install(nullptr);
  AdImpressionMissedEvent channel;
  channel.eventType = "M";
  engine::Log::Capture log;
  channel.Raise(AdImpressionMissedEvent::Data("TIME_TRIGGER", "U"), false, "");
  // A record flagged as JSON text has no data, so the logged line ends right after the dash.
  channel.Raise(AdImpressionMissedEvent::Data("TIME_TRIGGER", "U"), true, "x");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             R"(Velmora Analytics Event: M-{"placement":"TIME_TRIGGER","adUnitId":"U"})",
                             "Velmora Analytics Event: M.x-",
                         }));
}

TEST(EditorEventStreamProxy, LogsTheNameADashAndTheData) {
  engine::Log::Capture log;
  // Calls the sink directly, without a channel, to pin down the line format that the test above
  // relies on.
  EditorEventStreamProxy().Publish("E", std::string("{\"k\":1}"));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Velmora Analytics Event: E-{\"k\":1}"});
}

// The channels the project authors in content load with an event type and publish under it.
TEST_F(EventChannelTest, EveryAuthoredChannelLoadsWithItsEventType) {
  // An asset whose event type was left blank would still load but publish under an empty name, so
  // the text itself is checked.
  EXPECT_FALSE(engine::Assets::Get<VariableGroupLoadedEvent>("VariableGroupLoadedEvent").eventType.empty());
  EXPECT_FALSE(engine::Assets::Get<UserAttributedEvent>("UserAttributedEvent").eventType.empty());
  // These three share the type AdImpressionEvent, so only the asset name tells them apart.
  const char* impressionChannels[] = {"BannerAdImpressionEvent", "InterstitialAdImpressionEvent",
                                      "RewardedAdImpressionEvent"};
  for (const char* name : impressionChannels)
    EXPECT_FALSE(engine::Assets::Get<AdImpressionEvent>(name).eventType.empty()) << name;
  EXPECT_FALSE(engine::Assets::Get<AdImpressionMissedEvent>("AdImpressionMissedEvent").eventType.empty());
  EXPECT_FALSE(engine::Assets::Get<AdImpressionSkippedEvent>("AdImpressionSkippedEvent").eventType.empty());
  // The banner channel carries its placement in the asset itself, so a changed asset can break
  // this without any change in code.
  EXPECT_EQ(engine::Assets::Get<AdImpressionEvent>("BannerAdImpressionEvent").placement, "BANNER");
}

}  // namespace
