// The game on the fixed clock against a served remote config: the first run already plays what
// the server serves, however slowly it answers within the time-out, and --refetch fetches a file
// changed inside the minimum interval at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/engine/SettingsAsset.h"
#include "tests/support/CommandRun.h"
#include "tests/support/LoopbackHttpServer.h"

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;

namespace {
struct HeadlessFetch : ::testing::Test {
  fs::path data = fs::temp_directory_path() / ("factory-headless-fetch-" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(data); }
  void TearDown() override { fs::remove_all(data); }

  std::string LogText() {
    std::ifstream in(data / "factory.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  struct Result {
    engine::Json summary;
    std::string log;  // what this run added to factory.log
  };
  // Five seconds of game time with nobody playing: the first worker's price is the served one.
  Result Run(const std::string& args) {
    const size_t before = LogText().size();
    std::string out = testsupport::RunCommand(testsupport::AppExe("factory") + " --headless --seconds 5 --data " +
                                              data.string() + " " + args + " 2>/dev/null")
                          .text;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    const size_t last = out.rfind('\n');
    return {engine::Json::parse(out.substr(last == std::string::npos ? 0 : last + 1), nullptr, false),
            LogText().substr(before)};
  }
  static double WorkerPrice(const Result& r) {
    const auto& price = r.summary["prices"]["worker"];
    return price.is_number() ? price.get<double>() : -1;
  }
};

// Serves a first-worker price, after a pause far longer than the splash takes on the fixed clock.
LoopbackHttpServer::Handler SlowPrice(const std::string& price) {
  return [price](const LoopbackHttpServer::Request&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return LoopbackHttpServer::Reply(200, R"({"EconomySettings0_opPriceVar":")" + price + R"("})");
  };
}
}  // namespace

TEST_F(HeadlessFetch, TheFirstRunPlaysAServedValueThatComesBackAfterTheSplash) {
  const double authored = WorkerPrice(Run(""));
  ASSERT_GT(authored, 0);
  fs::remove_all(data);
  LoopbackHttpServer server(SlowPrice("777"));
  const Result first = Run("--remote-config " + server.url());
  EXPECT_NE(first.log.find("Remote config fetched 1 values"), std::string::npos) << first.log;
  EXPECT_EQ(WorkerPrice(first), 777) << first.summary;
}

TEST_F(HeadlessFetch, RefetchFetchesAChangedDocumentInsideTheIntervalAndSaysSo) {
  LoopbackHttpServer server(SlowPrice("777"));
  const std::string source = "--remote-config " + server.url();
  ASSERT_EQ(WorkerPrice(Run(source)), 777);
  server.SetHandler(SlowPrice("555"));
  // Without --refetch the kept values play on, as the interval asks.
  const Result kept = Run(source);
  EXPECT_NE(kept.log.find("Remote config fetch skipped"), std::string::npos) << kept.log;
  EXPECT_EQ(server.requests(), 1);
  const Result refetched = Run(source + " --refetch");
  EXPECT_NE(refetched.log.find("Remote config fetch asked for with --refetch"), std::string::npos) << refetched.log;
  EXPECT_NE(refetched.log.find("Remote config fetched 1 values"), std::string::npos) << refetched.log;
  EXPECT_EQ(server.requests(), 2);
}
