// The game executable run headless from its boot scene against a remote-config server on
// loopback: served values reach the factory, and the ads it shows leave their records.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/engine.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestCertificates.h"

namespace {
namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;
using testing_support::TestCertificateAuthority;

std::vector<engine::Json> JsonLines(const fs::path& file) {
  std::vector<engine::Json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(engine::Json::parse(line, nullptr, false));
  return out;
}

struct BootToMain : ::testing::Test {
  fs::path data = fs::temp_directory_path() / ("factory-boot-" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(data); }
  void TearDown() override { fs::remove_all(data); }

  // The last line the executable printed: its summary.
  engine::Json Run(const std::string& args) {
    const std::string cmd = std::string(FACTORY_BUILD_DIR) + "/app/factory --headless --data " + data.string() + " " +
                            args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string all, last;
    std::array<char, 4096> buf{};
    while (pipe && fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) all += buf.data();
    for (size_t end = all.size(); end > 0;) {
      const size_t start = all.rfind('\n', end - 1);
      last = all.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
      if (!last.empty() && last != "\n") break;
      end = start == std::string::npos ? 0 : start;
    }
    return engine::Json::parse(last, nullptr, false);
  }
  std::string LogText() {
    std::ifstream log(data / "factory.log");
    return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  }
  // The ad_impression records of one format, in the order they were logged.
  std::vector<engine::Json> Impressions(const std::string& format) {
    std::vector<engine::Json> out;
    for (const auto& j : JsonLines(data / "telemetry.jsonl"))
      if (j.value("name", "") == "velmora.ad_impression") {
        const auto d = engine::Json::parse(j["parameters"]["data"].get<std::string>(), nullptr, false);
        if (d.value("adFormat", "") == format) out.push_back(d);
      }
    return out;
  }
};

// Fetched values become active for the next run's loads: the first run fetches, the second
// prices workers by the served formula (base 1000, no step) once the bot has bought one.
// The first run buys nothing, so its saved worker price is still the authored one.
TEST_F(BootToMain, AServedEconomyValueReachesTheFactoryOfTheNextRunAndEachLoadedGroupIsPublishedOnce) {
  LoopbackHttpServer server({200, R"({"EconomySettings0_opVar1": "1000", "EconomySettings0_opVar2": "0"})"},
                            std::chrono::seconds(60));
  // Headless game time runs far ahead of real time: a long run gives the fetch thread its moment.
  const engine::Json first = Run("--seconds 600 --remote-config " + server.url());
  ASSERT_TRUE(first.is_object()) << first;
  std::ifstream log(data / "factory.log");
  const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  ASSERT_NE(logText.find("Remote config fetched 2 values"), std::string::npos) << logText;
  EXPECT_EQ(first["factory"], 1) << "the boot led on to the main scene";
  EXPECT_EQ(server.requests(), 1);

  std::map<std::string, int> loaded;
  for (const auto& j : JsonLines(data / "telemetry.jsonl")) {
    const std::string name = j.value("name", "");
    if (name.rfind("velmora.variable_group_loaded.", 0) == 0) ++loaded[name];
  }
  EXPECT_EQ(loaded.count("velmora.variable_group_loaded.EconomySettings0"), 1u);
  for (const auto& [name, count] : loaded) EXPECT_EQ(count, 1) << name;

  const engine::Json second = Run("--bot greedy --seconds 60 --remote-config " + server.url());
  ASSERT_TRUE(second.is_object()) << second;
  EXPECT_EQ(second["prices"]["worker"].get<double>(), 1000) << second;
  EXPECT_EQ(server.requests(), 1) << "the second run is within the minimum fetch interval";
}

// Over HTTPS the game trusts the CA given by --ca-file: a server certified by it delivers the
// values; a server certified by another CA is refused with one line, and the run plays on with
// the values kept from before.
TEST_F(BootToMain, AnHttpsServerCertifiedByTheGivenCaDeliversValuesAndAnotherIsRefusedWhileTheKeptValuesPlayOn) {
  TestCertificateAuthority ca("Studio CA"), stranger("Stranger CA");
  const LoopbackHttpServer::Reply served(200, R"({"EconomySettings0_opVar1": "1000", "EconomySettings0_opVar2": "0"})");
  const auto serve = [served](const LoopbackHttpServer::Request&) { return served; };
  LoopbackHttpServer trusted(serve, ca.Issue({"127.0.0.1"}), std::chrono::seconds(60));
  LoopbackHttpServer untrusted(serve, stranger.Issue({"127.0.0.1"}), std::chrono::seconds(60));
  const std::string caFile = " --ca-file " + ca.certFile();

  const engine::Json first = Run("--seconds 3600 --remote-config " + trusted.url() + caFile);
  ASSERT_TRUE(first.is_object()) << first;
  ASSERT_NE(LogText().find("Remote config fetched 2 values from " + trusted.url()), std::string::npos) << LogText();

  // Another source is fetched at once, whatever the minimum interval. A headless run does not wait
  // for its fetch: fifteen minutes of play (short of the second factory) leave the refused
  // handshake time to end first, even on a busy machine.
  const engine::Json second = Run("--bot greedy --seconds 900 --remote-config " + untrusted.url() + caFile);
  ASSERT_TRUE(second.is_object()) << second;
  const std::string refused =
      "Remote config fetch from " + untrusted.url() +
      " failed (the server's certificate is not trusted (unable to get local issuer certificate))";
  EXPECT_NE(LogText().find(refused), std::string::npos) << LogText();
  EXPECT_EQ(untrusted.requests(), 0);
  EXPECT_EQ(second["factory"], 1);
  EXPECT_EQ(second["prices"]["worker"].get<double>(), 1000) << second;
}

TEST_F(BootToMain, ATimedInterstitialIsShownThroughTheCountdownWithItsImpressionRecords) {
  const engine::Json summary = Run("--seconds 90");
  ASSERT_TRUE(summary.is_object()) << summary;
  const auto shown = Impressions("INTER");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front()["placement"], "TIME_TRIGGER");
  int analytics = 0;
  for (const auto& j : JsonLines(data / "analytics.jsonl"))
    if (j["parameters"].value("ad_format", "") == "INTER") ++analytics;
  EXPECT_EQ(analytics, static_cast<int>(shown.size()));
  EXPECT_FALSE(JsonLines(data / "attribution.jsonl").empty());
}

// The rewards are what the offers grant: free purchases and boosts make the ads bot's factory
// earn more than the greedy bot's in the same time, on the same seed.
TEST_F(BootToMain, TheAdsBotTakesRewardedOffersAndEarnsTheirRewardsWhileTheGreedyBotDeclinesThem) {
  const engine::Json withAds = Run("--bot ads --seconds 240");
  ASSERT_TRUE(withAds.is_object()) << withAds;
  const auto taken = Impressions("REWARDED");
  ASSERT_FALSE(taken.empty()) << "the ads bot pressed no rewarded placement";
  const std::set<std::string> placements{"FREE_WORKER", "FREE_MERGE",  "FREE_STAND", "SPEED_BOOST",
                                         "PAY_BOOST",   "SPEED_OFFER", "PAY_OFFER"};
  for (const auto& ad : taken) EXPECT_TRUE(placements.count(ad["placement"].get<std::string>())) << ad;

  fs::remove_all(data);
  const engine::Json greedy = Run("--bot greedy --seconds 240");
  ASSERT_TRUE(greedy.is_object()) << greedy;
  EXPECT_TRUE(Impressions("REWARDED").empty());
  EXPECT_GT(withAds["earned"].get<double>(), greedy["earned"].get<double>()) << withAds << greedy;
}

}  // namespace
