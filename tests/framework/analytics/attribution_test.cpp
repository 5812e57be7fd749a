// Install attribution: the published object for reports with and without the social network's
// referrer, character for character, and the tracker's SDK start-up and callback.
#include <gtest/gtest.h>

#include <set>

#include "framework/analytics/AttributionPayload.h"
#include "framework/analytics/AttributionTracker.h"
#include "platform/engine.h"
#include "tests/support/RecordingServices.h"

namespace {
using namespace Velmora::Analytics;
using services::AttributionReport;

// Checks how an attribution report becomes a JSON object, first through
// AttributionPayload::FromReport alone, then through an AttributionTracker in a small world with
// recorded services. Payload tests compare the exact text where member order and number format
// matter, and use this helper to compare parsed members where only the values do. Tracker tests
// step the world one frame before they send a report, because the SDK starts on the tracker's
// first frame and not when the component is added. From there a report passes through the callback
// to the channel, whose published events the services record.
engine::Json Published(const AttributionReport& report) {
  const auto text = AttributionPayload::FromReport(report);
  EXPECT_TRUE(text.has_value());
  // The fallback keeps parse from throwing when there is no text; the failed expectation above has
  // already marked the test.
  return engine::Json::parse(text.value_or("{}"));
}

// adid and network get values that appear in no referrer used here, so a test can tell whether a
// member came from the report or from the referrer.
AttributionReport WithReferrer(const std::string& referrer) {
  AttributionReport r;
  r.adid = "device-1";
  r.network = "Unattributed";
  r.fbInstallReferrer = referrer;
  return r;
}

// ad_id is above 2^53, so passing it through a double would change its last digits and the exact
// comparison would fail.
constexpr const char* kFullReferrer = R"({"ad_id":23851234567890123,"ad_objective_name":"APP_INSTALLS",
  "adgroup_id":140,"adgroup_name":"Idle fans","campaign_id":130,"campaign_name":"Launch week",
  "campaign_group_id":120,"campaign_group_name":"Factory launch","account_id":99,"is_instagram":true,
  "publisher_platform":"instagram","platform_position":"instagram_stories"})";

TEST(AttributionPayload, AReportWithNothingKnownGivesTheAllEmptyObject) {
  EXPECT_EQ(
      AttributionPayload::FromReport(AttributionReport{}),
      R"({"adid":"","network":"","campaign":"","creative":"","ad_group":"","tracker_name":"","tracker_token":"","is_instagram":"False","ad_objective_name":"","cost_amount":0,"cost_currency":"","cost_type":"","click_label":""})");
}

TEST(AttributionPayload, WithoutReferrerEveryMemberComesFromTheReport) {
  AttributionReport r;
  r.adid = "device-1";
  r.network = "Northwind";
  r.campaign = "Spring";
  r.creative = "Video A";
  r.adgroup = "Group 7";
  r.trackerName = "Northwind::Spring";
  r.trackerToken = "tok";
  r.clickLabel = "label";
  r.costType = "CPI";
  r.costAmount = 0.42;
  r.costCurrency = "EUR";
  // Without a referrer nothing supplies is_instagram or ad_objective_name, so both keep their
  // defaults.
  EXPECT_EQ(
      AttributionPayload::FromReport(r),
      R"({"adid":"device-1","network":"Northwind","campaign":"Spring","creative":"Video A","ad_group":"Group 7","tracker_name":"Northwind::Spring","tracker_token":"tok","is_instagram":"False","ad_objective_name":"","cost_amount":0.42,"cost_currency":"EUR","cost_type":"CPI","click_label":"label"})");
}

TEST(AttributionPayload, TheReferrerReplacesTheCampaignMembersAndTheCostMembersStay) {
  AttributionReport r = WithReferrer(kFullReferrer);
  r.costAmount = 1.5;
  r.costCurrency = "USD";
  r.costType = "CPI";
  r.clickLabel = "label";
  // The names move one level: campaign_group_name becomes campaign, campaign_name becomes ad_group
  // and adgroup_name becomes creative. tracker_name and tracker_token join the three levels from
  // the top down, so ids 120, 130 and 140 give 120::130::140. account_id and platform_position
  // reach no published member.
  EXPECT_EQ(
      AttributionPayload::FromReport(r),
      R"({"adid":"23851234567890123","network":"instagram","campaign":"Factory launch","creative":"Idle fans","ad_group":"Launch week","tracker_name":"Factory launch::Launch week::Idle fans","tracker_token":"120::130::140","is_instagram":"True","ad_objective_name":"APP_INSTALLS","cost_amount":1.5,"cost_currency":"USD","cost_type":"CPI","click_label":"label"})");
}

TEST(AttributionPayload, TrackerTokenJoinsTheThreeIdsInDecimal) {
  EXPECT_EQ(Published(WithReferrer(R"({"campaign_group_id":120,"campaign_id":130,"adgroup_id":140})"))["tracker_token"],
            "120::130::140");
  // The first id is the largest signed 64-bit value and must come through digit for digit; the
  // missing adgroup_id still fills its place with 0.
  EXPECT_EQ(Published(WithReferrer(R"({"campaign_group_id":9223372036854775807,"campaign_id":-1})"))["tracker_token"],
            "9223372036854775807::-1::0");
}

TEST(AttributionPayload, PublisherPlatformMapsToTheNetwork) {
  // Only the exact lower-case text unknown is renamed. A missing platform gives an empty network,
  // not the report's own Unattributed, so the report's value is no fallback once a referrer is
  // present.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"publisher_platform":"unknown"})", "off-facebook"},
      {R"({"publisher_platform":"facebook"})", "facebook"},
      {R"({"publisher_platform":"Unknown"})", "Unknown"},
      {R"({"publisher_platform":""})", ""},
      {R"({"ad_id":5})", ""},
  };
  for (const auto& [referrer, network] : cases)
    EXPECT_EQ(Published(WithReferrer(referrer))["network"], network) << referrer;
}

TEST(AttributionPayload, IsInstagramIsTheTextTrueOrFalseNeverABoolean) {
  EXPECT_EQ(Published(WithReferrer(R"({"is_instagram":true})"))["is_instagram"], "True");
  EXPECT_EQ(Published(WithReferrer(R"({"is_instagram":false})"))["is_instagram"], "False");
  EXPECT_EQ(Published(WithReferrer(R"({"ad_id":1})"))["is_instagram"], "False");
  EXPECT_EQ(Published(AttributionReport{})["is_instagram"], "False");
}

TEST(AttributionPayload, MissingReferrerMembersPublishTheirDefaults) {
  const auto o = Published(WithReferrer(R"({"ad_id":7})"));
  EXPECT_EQ(o["adid"], "7");
  EXPECT_EQ(o["campaign"], "");
  // Three empty names joined by two separators leave ::::, while missing ids count as 0.
  EXPECT_EQ(o["tracker_name"], "::::");
  EXPECT_EQ(o["tracker_token"], "0::0::0");
}

TEST(AttributionPayload, AnEmptyReferrerIsTreatedAsNone) {
  AttributionReport r = WithReferrer("");
  AttributionReport none = r;
  none.fbInstallReferrer.reset();
  EXPECT_EQ(AttributionPayload::FromReport(r), AttributionPayload::FromReport(none));
  EXPECT_EQ(Published(r)["adid"], "device-1");
}

TEST(AttributionPayload, AnUnreadableReferrerPublishesNothingAndSaysWhy) {
  // The second and third are valid JSON but not objects, and the last is an object followed by
  // stray text; each is refused whole.
  const char* unreadable[] = {"{not json", "[1,2]", "\"text\"", "{\"ad_id\":1} trailing"};
  for (const char* referrer : unreadable) {
    engine::Log::Capture log;
    EXPECT_EQ(AttributionPayload::FromReport(WithReferrer(referrer)), std::nullopt) << referrer;
    EXPECT_EQ(log.Count("install referrer could not be read"), 1u) << referrer;
  }
}

TEST(AttributionPayload, AReferrerMemberOfTheWrongTypeIsLeftOutAndTheRestIsPublished) {
  // kFullReferrer with one member's value replaced: that member counts as absent, so only the
  // published members it feeds change, and one line names it.
  const struct {
    const char* member;
    // Raw JSON text put in place of the old value, so "true" with quotes is a string and 7 a
    // number. 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit id.
    const char* value;
    // An empty set means that no published member may change, though the wrong type is still
    // logged.
    std::set<std::string> feeds;  // the published members taken from it
  } rows[] = {
      {"campaign_name", "42", {"ad_group", "tracker_name"}},
      {"campaign_group_name", R"({"a":1})", {"campaign", "tracker_name"}},
      {"adgroup_name", R"(["Idle fans"])", {"creative", "tracker_name"}},
      {"publisher_platform", "true", {"network"}},
      {"ad_objective_name", "1.5", {"ad_objective_name"}},
      {"ad_id", R"("23851234567890123")", {"adid"}},
      {"ad_id", "1.5", {"adid"}},
      {"ad_id", "18446744073709551615", {"adid"}},
      {"campaign_group_id", "null", {"tracker_token"}},
      {"adgroup_id", "[140]", {"tracker_token"}},
      {"campaign_id", "true", {"tracker_token"}},
      {"is_instagram", R"("true")", {"is_instagram"}},
      {"is_instagram", "null", {"is_instagram"}},
      {"is_instagram", "1", {"is_instagram"}},
      {"account_id", "{}", {}},
      {"platform_position", "7", {}},
  };
  AttributionReport whole = WithReferrer(kFullReferrer);
  whole.costAmount = 1.5;
  whole.clickLabel = "label";
  const engine::Json fromWhole = Published(whole);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.member) + " = " + row.value);
    const std::string key = std::string("\"") + row.member + "\":";
    std::string referrer = kFullReferrer;
    const size_t at = referrer.find(key) + key.size();
    // at is the first character after the colon, and the old value ends at the next comma or
    // brace. This holds only while no value in kFullReferrer contains either character.
    referrer.replace(at, referrer.find_first_of(",}", at) - at, row.value);
    AttributionReport report = whole;
    report.fbInstallReferrer = referrer;
    engine::Json withoutMember = engine::Json::parse(kFullReferrer);
    // The expected result is built from the same referrer with the member erased, so a wrong type
    // must publish exactly what a missing member does.
    withoutMember.erase(row.member);
    AttributionReport absent = whole;
    absent.fbInstallReferrer = withoutMember.dump();

    engine::Log::Capture log;
    const engine::Json published = Published(report);
    // Checked before absent is published below, so the lines come from report alone.
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("Attribution install referrer member ") + row.member +
                                                    " has the wrong type; published without it"});
    EXPECT_EQ(published, Published(absent));
    // Members outside feeds must match the untouched referrer. With campaign_name set to 42,
    // ad_group becomes empty and tracker_name becomes Factory launch::::Idle fans, while the
    // others stay as they were.
    for (const auto& [name, value] : fromWhole.items()) {
      if (!row.feeds.count(name)) {
        EXPECT_EQ(published.at(name), value) << name;
      }
    }
  }
}

TEST(AttributionPayload, SeveralWrongMembersEachGetTheirLineAndANullTextIsSimplyAbsent) {
  engine::Log::Capture log;
  // A null text counts as absent without a log line, whereas the table above expects a line for
  // null in campaign_group_id and is_instagram. The quoted "7" is not read as a number, so adid
  // falls back to 0.
  auto o = Published(WithReferrer(R"({"ad_id":"7","campaign_name":5,"adgroup_name":null,"campaign_id":130})"));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "Attribution install referrer member ad_id has the wrong type; published without it",
                "Attribution install referrer member campaign_name has the wrong type; published without it",
            }));
  EXPECT_EQ(o["adid"], "0");
  EXPECT_EQ(o["ad_group"], "");
  EXPECT_EQ(o["creative"], "");
  EXPECT_EQ(o["tracker_token"], "0::130::0");
}

TEST(AttributionPayload, QuotesInCampaignNamesAreEscapedSoTheObjectStaysValid) {
  const auto o = Published(WithReferrer(R"({"campaign_group_name":"Say \"hi\"","campaign_name":"a\\b"})"));
  EXPECT_EQ(o["campaign"], "Say \"hi\"");
  EXPECT_EQ(o["tracker_name"], "Say \"hi\"::a\\b::");
}

TEST(AttributionPayload, ACostThatIsNoFiniteNumberIsPublishedAsZero) {
  AttributionReport r;
  // JSON has no way to write infinity, so the payload puts 0 in its place and logs one line.
  r.costAmount = std::numeric_limits<double>::infinity();
  engine::Log::Capture log;
  EXPECT_EQ(Published(r)["cost_amount"], 0);
  EXPECT_EQ(log.lines().size(), 1u);
}

struct AttributionTrackerTest : ::testing::Test {
  engine::World world;
  testing_support::RecordingServices services;
  Velmora::Settings settings;
  UserAttributedEvent channel;

  // Wires the channel and settings before any frame runs, since the start-up on the first frame
  // depends on the settings. The returned reference lets a test change or destroy the tracker
  // afterwards.
  AttributionTracker& MakeTracker() {
    channel.eventType = "velmora.user_attributed";
    auto& tracker = world.CreateObject("AttributionTracker").AddComponent<AttributionTracker>();
    tracker.attributionEvent = &channel;
    tracker.settings = &settings;
    return tracker;
  }
};

TEST_F(AttributionTrackerTest, StartsTheSdkOnItsFirstFrameWithTheSettings) {
  settings.attributionToken = "q8k2m4v7xw3d";
  settings.debugMode = false;
  MakeTracker();
  EXPECT_TRUE(services.record().attributionStarts.empty());
  world.Step(1.0 / 60);
  // Stops the test here if nothing started, because the next line indexes the first entry.
  ASSERT_EQ(services.record().attributionStarts.size(), 1u);
  const auto& config = services.record().attributionStarts[0];
  EXPECT_EQ(config.appToken, "q8k2m4v7xw3d");
  // debugMode is off: a release build reports to production, a Debug build to the sandbox.
  EXPECT_EQ(config.environment, AttributionTracker::kDebugBuild ? services::AttributionEnvironment::Sandbox
                                                                : services::AttributionEnvironment::Production);
  EXPECT_TRUE(config.sendInBackground);
  EXPECT_TRUE(config.needsCost);
  EXPECT_TRUE(config.attributionChangedCallback);
}

TEST_F(AttributionTrackerTest, DebugModeSelectsTheSandboxInAnyBuild) {
  settings.debugMode = true;
  MakeTracker();
  world.Step(1.0 / 60);
  ASSERT_EQ(services.record().attributionStarts.size(), 1u);
  EXPECT_EQ(services.record().attributionStarts[0].environment, services::AttributionEnvironment::Sandbox);
}

TEST(AttributionEnvironment, OnlyDebugModeOrADebugBuildLeavesProduction) {
  using services::AttributionEnvironment;
  const struct {
    bool debugMode, debugBuild;
    AttributionEnvironment environment;
  } rows[] = {
      {false, false, AttributionEnvironment::Production},
      {true, false, AttributionEnvironment::Sandbox},
      {false, true, AttributionEnvironment::Sandbox},
      {true, true, AttributionEnvironment::Sandbox},
  };
  for (const auto& row : rows) {
    Velmora::Settings settings;
    settings.debugMode = row.debugMode;
    // EnvironmentFor takes the build kind as an argument, so one test binary can check both kinds,
    // which kDebugBuild alone could not.
    EXPECT_EQ(AttributionTracker::EnvironmentFor(settings, row.debugBuild), row.environment)
        << "debugMode " << row.debugMode << ", Debug build " << row.debugBuild;
  }
}

TEST_F(AttributionTrackerTest, EachReportedAttributionIsPublishedOnceUnderTheBareEventType) {
  MakeTracker();
  world.Step(1.0 / 60);
  services.ReportAttribution(AttributionReport{});
  services.ReportAttribution(WithReferrer(R"({"publisher_platform":"unknown"})"));
  const auto& published = services.record().published;
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[0].name, "velmora.user_attributed");
  // The channel passes the payload text through unchanged: what arrives is what FromReport returns
  // for the same report.
  EXPECT_EQ(published[0].data, AttributionPayload::FromReport(AttributionReport{}));
  EXPECT_EQ(engine::Json::parse(published[1].data.value())["network"], "off-facebook");
}

TEST_F(AttributionTrackerTest, AReferrerWithAMemberOfTheWrongTypeIsStillPublished) {
  MakeTracker();
  world.Step(1.0 / 60);
  services.ReportAttribution(WithReferrer(R"({"campaign_name":7,"campaign_group_name":"Factory launch"})"));
  const auto& published = services.record().published;
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(engine::Json::parse(published[0].data.value())["campaign"], "Factory launch");
}

TEST_F(AttributionTrackerTest, AnUnreadableReferrerPublishesNothing) {
  MakeTracker();
  world.Step(1.0 / 60);
  services.ReportAttribution(WithReferrer("{oops"));
  EXPECT_TRUE(services.record().published.empty());
}

TEST_F(AttributionTrackerTest, AReportAfterTheTrackerWasDestroyedStillReachesTheChannel) {
  auto& tracker = MakeTracker();
  world.Step(1.0 / 60);
  world.Destroy(tracker.gameObject());
  world.Step(1.0 / 60);
  // The tracker is destroyed by now, so the callback can rely on the channel but not on the
  // tracker, and the channel has to outlive it.
  services.ReportAttribution(AttributionReport{});
  EXPECT_EQ(services.record().published.size(), 1u);
}

TEST_F(AttributionTrackerTest, WithoutSettingsItLogsAndStartsNothing) {
  auto& tracker = MakeTracker();
  // Cleared after MakeTracker but before the first frame, which is when the missing settings are
  // noticed.
  tracker.settings = nullptr;
  engine::Log::Capture log;
  world.Step(1.0 / 60);
  EXPECT_TRUE(services.record().attributionStarts.empty());
  EXPECT_EQ(log.Count("AttributionTracker has no settings"), 1u);
}

}  // namespace
