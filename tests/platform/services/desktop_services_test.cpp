// The desktop stand-ins of telemetry, analytics and attribution: one parseable JSON object per
// line with name, parameters and time; a file that cannot be written costs one log line; the
// simulated attribution SDK reports what its configuration names, on the main thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/analytics_service.h"
#include "platform/attribution_sdk.h"
#include "platform/engine.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/DesktopSocialSdk.h"
#include "platform/services/JsonLinesWriter.h"
#include "platform/services/SimulatedAttributionSdk.h"
#include "platform/social_sdk.h"
#include "platform/telemetry_stream.h"
#include "tests/platform/engine/disk_full.h"
#include "tests/support/ChildProcess.h"

namespace {
namespace fs = std::filesystem;

// A folder of its own for each test, with a random number in its name, removed with everything in
// it at the end. The path is initialised before the constructor body that creates the folder.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("analytics-" + std::to_string(std::random_device{}()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

// Parsing runs without exceptions, so a bad line gives a discarded value and a failed expectation,
// and reading goes on. A missing file gives an empty list and no failure, which is why callers
// check the number of lines.
std::vector<engine::Json> ReadLines(const fs::path& file) {
  std::vector<engine::Json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto j = engine::Json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << line;
    EXPECT_TRUE(j.is_object()) << line;
    lines.push_back(j);
  }
  return lines;
}

// The stream closes at the end of its statement, so the text is on disk when the path is returned.
// That lets a call stand directly as the argument of the function that reads the file. Existing
// content is replaced.
fs::path WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
  return file;
}

struct DesktopServicesTest : ::testing::Test {
  TempDir dir;
  engine::World world;
  void Install(const fs::path& attributionConfig = {}) {
    services::InstallDesktopServices(dir.path, attributionConfig);
  }
  // Runs before the members are destroyed, so the services are taken out while the folder they
  // write to and the world still exist.
  void TearDown() override {
    services::TelemetryStream::Install(nullptr);
    services::AnalyticsService::SetInstance(nullptr);
    services::AttributionSdk::SetInstance(nullptr);
  }
};

TEST_F(DesktopServicesTest, EveryTelemetryPublishIsOneLineWithItsExactDataText) {
  Install();
  // One step moves the world's clock off zero, which the check on the time below depends on.
  world.Step(1.0 / 60);
  services::TelemetryStream::Native()->Publish("velmora.variable_group_loaded.LevelSettings", "{\"vibrationOn\":true}");
  services::TelemetryStream::Native()->Publish("velmora.ad_impression_missed", std::nullopt);
  // The file is read while the services are still installed, so every line has to be on disk by
  // the time its publish returns.
  const auto lines = ReadLines(dir.path / "telemetry.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "velmora.variable_group_loaded.LevelSettings");
  // The data is compared as text: JSON handed to a publish is stored as a string and not unpacked
  // into the line. A publish without data is stored as null.
  EXPECT_EQ(lines[0]["parameters"]["data"], "{\"vibrationOn\":true}");
  EXPECT_TRUE(lines[1]["parameters"]["data"].is_null());
  EXPECT_GT(lines[0]["time"].get<double>(), 0.0);
}

TEST_F(DesktopServicesTest, AnAdImpressionKeepsItsSixParametersInOrderWithTheValueAsANumber) {
  Install();
  services::AnalyticsService::Instance().LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                                                    {"ad_source", std::string("Northwind Ads")},
                                                                    {"ad_unit_name", std::string("inter-1")},
                                                                    {"ad_format", std::string("INTER")},
                                                                    {"value", 0.012},
                                                                    {"currency", std::string("USD")}});
  const auto lines = ReadLines(dir.path / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "ad_impression");
  // Comparing the dumped text checks the order of the parameters as well as their values, and that
  // 0.012 is written as a number without quotes.
  EXPECT_EQ(
      lines[0]["parameters"].dump(),
      R"({"ad_platform":"AppLovin","ad_source":"Northwind Ads","ad_unit_name":"inter-1","ad_format":"INTER","value":0.012,"currency":"USD"})");
  EXPECT_TRUE(lines[0].contains("time"));
}

TEST_F(DesktopServicesTest, AdRevenueReportsGoToTheAttributionFile) {
  Install();
  services::AdRevenueReport report;
  report.source = "applovin_max_sdk";
  report.SetRevenue(0.024, "USD");
  report.adRevenueNetwork = "Kestrel Media";
  report.adRevenueUnit = "rewarded-1";
  report.adRevenuePlacement = "RV_SPEED";
  report.adImpressionsCount = 1;
  services::AttributionSdk::Instance().TrackAdRevenue(report);
  // The same report is sent twice to show that equal reports are neither merged nor dropped: each
  // gets its own line.
  services::AttributionSdk::Instance().TrackAdRevenue(report);
  const auto lines = ReadLines(dir.path / "attribution.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "ad_revenue");
  EXPECT_EQ(
      lines[0]["parameters"].dump(),
      R"({"source":"applovin_max_sdk","revenue":0.024,"currency":"USD","network":"Kestrel Media","adUnit":"rewarded-1","placement":"RV_SPEED","impressions":1})");
}

TEST_F(DesktopServicesTest, RunsOnOneDataFolderAppendToTheSameFiles) {
  Install();
  services::TelemetryStream::Native()->Publish("first", std::nullopt);
  // Installing again on the same folder stands for a second run. The line of the first run must
  // survive it, so the file is continued and not started afresh.
  Install();
  services::TelemetryStream::Native()->Publish("second", std::nullopt);
  const auto lines = ReadLines(dir.path / "telemetry.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["name"], "second");
}

TEST_F(DesktopServicesTest, EachJsonLinesFileMovesAsideAtTheLimitWithEveryLineParseable) {
  constexpr uintmax_t kLimit = 2048;
  services::InstallDesktopServices(dir.path, {}, kLimit);
  // Even at some 50 bytes a line, 200 lines come to about 10000 bytes, more than two files of 2048
  // can hold. The files therefore move aside more than once, and the oldest events are lost on
  // purpose.
  for (int i = 0; i < 200; ++i) {
    services::TelemetryStream::Native()->Publish("event", std::to_string(i));
    services::AnalyticsService::Instance().LogEvent("event", {{"index", static_cast<double>(i)}});
  }
  for (const char* name : {"telemetry.jsonl", "analytics.jsonl"}) {
    SCOPED_TRACE(name);
    const fs::path file = dir.path / name, previous = dir.path / (std::string(name) + ".1");
    EXPECT_LE(fs::file_size(file), kLimit);
    EXPECT_LE(fs::file_size(previous), kLimit);
    const auto older = ReadLines(previous), newer = ReadLines(file);
    ASSERT_FALSE(newer.empty());
    ASSERT_FALSE(older.empty());
    // Only one older file is kept: the next move replaces it instead of starting a third.
    EXPECT_FALSE(fs::exists(dir.path / (std::string(name) + ".2")));
  }
  // The two telemetry files hold the last events in order, none missing where they meet.
  const auto older = ReadLines(dir.path / "telemetry.jsonl.1"), newer = ReadLines(dir.path / "telemetry.jsonl");
  // The number was published as text, so it has to be converted back before it can be compared.
  auto index = [](const engine::Json& line) { return std::stoi(line["parameters"]["data"].get<std::string>()); };
  // The last event of the older file must come directly before the first of the newer one. If the
  // older file ended at 150, the newer one would have to begin at 151.
  EXPECT_EQ(index(older.back()) + 1, index(newer.front()));
  EXPECT_EQ(index(newer.back()), 199);
}

TEST(JsonLinesWriter, AFileThatCannotBeOpenedCostsOneLogLineAndDropsItsEntries) {
  TempDir dir;
  // An ordinary file stands where the writer needs a folder, so nothing below it can be opened,
  // whatever rights the user has.
  const fs::path blocker = WriteFile(dir.path / "not-a-folder", "x");
  services::JsonLinesWriter writer(blocker / "telemetry.jsonl");
  // The capture begins after the writer is built, so the single line comes from the two writes:
  // the first reports the trouble and the second stays silent.
  engine::Log::Capture log;
  writer.Write("a", engine::Json::object());
  writer.Write("b", engine::Json::object());
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("not-a-folder"));
}

// A file that takes no entries for a while from the start, in a child: the disk is full (its files
// may not grow), or a file stands where the folder should be until it is taken away.
struct WriterOutage {
  // Lambdas without captures convert to these plain function pointers. The limit lives in an
  // optional owned by the caller, so it lasts from begin to end; only the full disk uses it.
  const char* name;
  void (*begin)(const fs::path& file, std::optional<disktest::FileSizeLimit>& full);
  void (*end)(const fs::path& file, std::optional<disktest::FileSizeLimit>& full);
};

TEST(JsonLinesWriter, AfterAnOutageEntriesAreWrittenAgainWithOneLineEachWay) {
  const WriterOutage outages[] = {
      {"AFullDisk", [](const fs::path&, auto& full) { full.emplace(0); },
       [](const fs::path&, auto& full) { full.reset(); }},
      {"AFileWhereTheFolderShouldBe", [](const fs::path& file, auto&) { WriteFile(file.parent_path(), "x"); },
       [](const fs::path& file, auto&) { fs::remove(file.parent_path()); }},
  };
  for (const WriterOutage& outage : outages) {
    SCOPED_TRACE(outage.name);
    TempDir dir;
    // The data folder does not exist yet, and in the second case a file takes its name. Once that
    // file is gone the writer has to create the folder itself before it can write.
    const fs::path file = dir.path / "data" / "telemetry.jsonl";
    // The outage runs in a child so that the limit on file sizes cannot touch the test process.
    // The captured log lines come back as one JSON array on the child's standard output.
    const auto run = testing_support::RunInChild([&] {
      engine::Log::SetQuiet(true);
      engine::Log::Capture log;
      services::JsonLinesWriter writer(file);
      std::optional<disktest::FileSizeLimit> full;
      outage.begin(file, full);
      for (int i = 0; i < 3; ++i) writer.Write("dropped", {{"text", std::string(100, 'd')}});
      // The outage has to end before the next write, because it is that write which finds the file
      // usable again and logs the recovery.
      outage.end(file, full);
      writer.Write("after", engine::Json::object());
      std::printf("%s\n", engine::Json(log.lines()).dump().c_str());
      return 0;
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = engine::Json::parse(run.out, nullptr, false);
    // One line for the start of the outage and one for its end: the second and third dropped
    // entries add none, and the second line gives their number.
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_NE(lines[0].get<std::string>().find("its entries are dropped until it can be written again"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1], "Writing to " + file.string() + " works again; 3 entries were dropped");
    const auto entries = ReadLines(file);
    // Dropped entries are lost and not held back for later, so only the one written after the
    // outage is in the file.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["name"], "after");
  }
}

TEST(JsonLinesWriter, TextThatIsNotUtf8StillGivesAParseableLine) {
  TempDir dir;
  services::JsonLinesWriter writer(dir.path / "t.jsonl");
  // The byte ff never occurs in UTF-8, and c3 opens a two-byte character whose second byte is
  // missing. The name and the data are both tried, since either could make the whole line
  // unwritable.
  writer.Write("bad \xff name", engine::Json{{"data", "\xc3"}});
  EXPECT_EQ(ReadLines(dir.path / "t.jsonl").size(), 1u);
}

struct AttributionConfigCase {
  const char* text;
  bool reports;
  const char* logFragment;  // empty: no log line
};

TEST(SimulatedAttributionSdk, ReadsTheAttributionItsConfigurationNames) {
  TempDir dir;
  // An attribution that is null or absent is a valid way to report nothing and logs nothing. A
  // member of the wrong type costs the whole report and one log line that names it.
  const AttributionConfigCase cases[] = {
      {R"({"attribution":{"adid":"d","network":"Organic","costAmount":0.5}})", true, ""},
      {R"({"attribution":null})", false, ""},
      {"{}", false, ""},
      {"not json", false, "is not a JSON object"},
      {R"({"attribution":[1]})", false, "attribution is not an object"},
      {R"({"attribution":{"network":7}})", false, "network is not a text"},
      {R"({"attribution":{"costAmount":"1"}})", false, "costAmount is not a number"},
      {R"({"attribution":{"fbInstallReferrer":3}})", false, "fbInstallReferrer"},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the lines of earlier cases out of the count.
    engine::Log::Capture log;
    const auto report = services::SimulatedAttributionSdk::ReadConfiguration(WriteFile(dir.path / "a.json", c.text));
    EXPECT_EQ(report.has_value(), c.reports) << c.text;
    if (*c.logFragment) {
      EXPECT_EQ(log.lines().size(), 1u) << c.text;
      EXPECT_TRUE(log.Contains(c.logFragment)) << c.text;
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.text;
    }
  }
  engine::Log::Capture log;
  // A missing file is logged, unlike a file that merely names no attribution.
  EXPECT_FALSE(services::SimulatedAttributionSdk::ReadConfiguration(dir.path / "missing.json"));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(SimulatedAttributionSdk, AReferrerObjectIsHandedOverAsItsJsonTextAndAStringAsItStands) {
  TempDir dir;
  auto object = services::SimulatedAttributionSdk::ReadConfiguration(
      WriteFile(dir.path / "o.json", R"({"attribution":{"fbInstallReferrer":{"campaign_group_id":120}}})"));
  ASSERT_TRUE(object);
  EXPECT_EQ(object->fbInstallReferrer, R"({"campaign_group_id":120})");
  auto text = services::SimulatedAttributionSdk::ReadConfiguration(
      WriteFile(dir.path / "s.json", R"({"attribution":{"fbInstallReferrer":"{broken"}})"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->fbInstallReferrer, "{broken");
}

TEST(SimulatedAttributionSdk, TheContentConfigurationsReadWithAndWithoutReferrer) {
  // Reads the real content files, so an edit that makes one unreadable, adds a referrer to the
  // default one or drops it from the social one fails here.
  const auto organic = services::SimulatedAttributionSdk::ReadConfiguration(engine::Resources::contentRoot() /
                                                                            services::kDefaultAttributionConfig);
  ASSERT_TRUE(organic);
  EXPECT_FALSE(organic->fbInstallReferrer);
  const auto social = services::SimulatedAttributionSdk::ReadConfiguration(engine::Resources::contentRoot() /
                                                                           "attribution/social_referrer.json");
  ASSERT_TRUE(social);
  EXPECT_TRUE(social->fbInstallReferrer);
}

TEST(SimulatedAttributionSdk, ReportsOnTheMainThreadAtTheNextFrameNeverInsideStart) {
  TempDir dir;
  engine::World world;
  services::AttributionReport configured;
  configured.network = "Organic";
  services::SimulatedAttributionSdk sdk(configured, dir.path / "attribution.jsonl");
  std::vector<std::string> networks;
  services::AttributionConfig config;
  // The network is optional in a report; it can be dereferenced here because the configured report
  // sets it.
  config.attributionChangedCallback = [&](const services::AttributionReport& r) { networks.push_back(*r.network); };
  sdk.Start(config);
  EXPECT_TRUE(networks.empty());
  // The report waits for the world's next step, so a caller can finish its own setup after Start
  // before the callback runs.
  world.Step(1.0 / 60);
  EXPECT_EQ(networks, std::vector<std::string>{"Organic"});
}

TEST(DesktopSocialSdk, InitialisesAtOnceAndActivatesOnlyWhenInitialised) {
  services::DesktopSocialSdk sdk;
  engine::Log::Capture log;
  // Activating before the initialisation does nothing and logs nothing, and it is not made up for
  // later: the final list holds a single activation.
  sdk.ActivateApp();
  EXPECT_TRUE(log.lines().empty());
  bool completed = false;
  // The callback runs inside Init, and the SDK must already count as initialised by then, so that
  // a caller may activate the app straight from the callback.
  sdk.Init([&] { completed = sdk.IsInitialized(); });
  EXPECT_TRUE(completed);
  sdk.ActivateApp();
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Social SDK initialized", "Social SDK app activated"}));
}

}  // namespace
