// Bad remote values never brick the game: each one fails its group's load with one line naming
// the key and the reason, is dropped from the kept values, and every start still reaches the main
// scene with a factory whose money is finite and not negative and whose income is not negative.
// Checked through RemoteConfig::Load on the game's groups, and end to end through the game
// executable against a loopback server: two runs that fetch, then one offline.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/Options.h"
#include "app/SimArgs.h"
#include "framework/ads/BannerSettings.h"
#include "framework/ads/InterstitialSettings.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "platform/services/RemoteConfigClient.h"
#include "platform/services/StaticRemoteConfigService.h"
#include "tests/game/MainSceneFixture.h"
#include "tests/support/CommandRun.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {
namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;
using Velmora::GameOps::RemoteConfig;

// One bad remote value: its key and value text, and a part of the reason the load gives.
struct BadRemote {
  const char* name;  // a test name
  const char* key;
  const char* value;
  const char* reason;
};

const BadRemote kBadRemotes[] = {
    {"LevelOrderNamingAMissingTemplate", "LevelSettings_LevelOrder", R"(["Nope","Assembly"])",
     "has 2 elements where 4 are accepted"},
    {"LevelOrderOfFourWithAMissingTemplate", "LevelSettings_LevelOrder", R"(["Nope","Assembly","Foundry","Megaplant"])",
     "names \"Nope\", which is no factory template in content/levels"},
    {"EmptyLevelOrder", "LevelSettings_LevelOrder", "[]", "has 0 elements where 4 are accepted"},
    {"LevelOrderLeavingTheLevelsFolder", "LevelSettings_LevelOrder",
     R"(["../settings/LevelSettings","Assembly","Foundry","Megaplant"])", "which is no factory template"},
    {"LevelOrderRepeatingATemplate", "LevelSettings_LevelOrder", R"(["Workshop","Workshop","Foundry","Megaplant"])",
     "names the template Workshop twice"},
    {"LevelOrderAsOneString", "LevelSettings_LevelOrder", R"("Workshop")", "is not a valid string[]"},
    {"NegativePayment", "EconomySettings0_payment", "[-2,6,18,54,160,480]",
     "has element 0 that is -2, below the lowest accepted 0"},
    {"ShortPayment", "EconomySettings0_payment", "[2,6]",
     "has 2 elements where 6, one a tier of the tier table, are accepted"},
    {"NegativeStandPrice", "EconomySettings0_standPriceVar", "-150", "is -150, below the lowest accepted 0"},
    {"NegativeWorkerPrice", "EconomySettings0_opPriceVar", "-10", "is -10, below the lowest accepted 0"},
    {"FallingWorkerPriceFormula", "EconomySettings0_opVar2", "-6", "is -6, below the lowest accepted 0"},
    {"HugePaymentMultiplier", "EconomySettings0_paymentMultiplier", "1e308",
     "is 1e+308, above the highest accepted 100"},
    {"NegativePaymentMultiplier", "EconomySettings0_paymentMultiplier", "-1", "is -1, below the lowest accepted 0"},
    {"HugePriceGrowth", "EconomySettings0_yuzdeStand", "1e30", "above the highest accepted 10"},
    {"ZeroSpawnInterval", "EconomySettings0_productSpeedDown", "0", "is 0, below the lowest accepted 0.1"},
    {"BackwardProductSpeed", "EconomySettings0_speedDown", "-2", "is -2, below the lowest accepted 0.1"},
    {"NegativeUnlockPrice", "EconomySettings0_newMapPrice", "[-20000,600000,80000000,0]",
     "has element 0 that is -20000, below the lowest accepted 0"},
    {"IncomeKeyPointingAtTheMoney", "EconomySettings0__keyMoneyPer", R"("MainMoney")",
     "the key EconomySettings0__keyMoneyPer is not remotely writable"},
    {"PriceKeyOfAnotherFactory", "EconomySettings0__keyCurrentOpPrice", R"("OpPrice_1")",
     "the key EconomySettings0__keyCurrentOpPrice is not remotely writable"},
    {"TextForANumber", "EconomySettings0_opPriceVar", R"("8")", "is not a valid double"},
    {"FloatBeyondSinglePrecision", "EconomySettings0_speedUp", "1e39", "is not a valid float"},
    {"WordForAFlag", "LevelSettings_vibrationOn", "yes", "is not a JSON literal"},
};

void PrintTo(const BadRemote& bad, std::ostream* os) { *os << bad.key << " = " << bad.value; }

// The group a key belongs to, loaded from content as the game has it.
Velmora::GameOps::VariableGroup& GroupOf(const std::string& key) {
  if (key.rfind("LevelSettings_", 0) == 0) return engine::Assets::Get<LevelSettings>("LevelSettings");
  return engine::Assets::Get<EconomySettings>(key.substr(0, key.find('_')));
}

// ---- through RemoteConfig::Load, and a start of the main scene in this process -------------

struct BadRemoteInProcess : gametest::MainSceneFixture, ::testing::WithParamInterface<BadRemote> {};

TEST_P(BadRemoteInProcess, FailsItsGroupsLoadWithOneLineAndIsDroppedFromTheKeptValues) {
  const BadRemote& bad = GetParam();
  auto service = std::make_unique<services::StaticRemoteConfigService>();
  service->Set(bad.key, bad.value);
  services::StaticRemoteConfigService& held = *service;
  services::RemoteConfigService::SetDefaultInstance(std::move(service));
  Velmora::GameOps::VariableGroup& group = GroupOf(bad.key);
  const std::string authored = engine::JsonUtility::ToJson(group);
  engine::Log::Capture log;
  bool called = false;
  RemoteConfig::Load(group, [&] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_EQ(engine::JsonUtility::ToJson(group), authored);
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string& line = log.lines().front();
  EXPECT_EQ(line.rfind("Remote values for " + group.name + " were not applied (", 0), 0u) << line;
  EXPECT_NE(line.find(bad.key), std::string::npos) << line;
  EXPECT_NE(line.find(bad.reason), std::string::npos) << line;
  EXPECT_NE(line.find(std::string("dropping ") + bad.key + " from the kept remote values"), std::string::npos) << line;
  EXPECT_FALSE(held.ValueBytes(bad.key));
}

TEST_P(BadRemoteInProcess, LeavesTheMainSceneWithItsAuthoredFactoryAndSaneMoney) {
  Remote(GetParam().key, GetParam().value);
  Boot();
  Seconds(30);
  ASSERT_NE(GameManager::Instance(), nullptr);
  ASSERT_NE(gm()._currentFactory, nullptr);
  EXPECT_EQ(factory().factoryNum, 0) << "factory 0 is the authored Workshop";
  EXPECT_TRUE(std::isfinite(factory().money));
  EXPECT_GE(factory().money, 0);
  EXPECT_GE(factory().moneyPer, 0);
  EXPECT_GE(factory()._currentOpPrice, 0);
  EXPECT_GE(factory()._currentStandPrice, 0);
}

INSTANTIATE_TEST_SUITE_P(Classes, BadRemoteInProcess, ::testing::ValuesIn(kBadRemotes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the same values given on the command line ---------------------------------------------

// Parses program's line with one --set KEY=VALUE and keeps what it printed on stderr.
template <typename Parsed>
std::string RefusalOf(std::vector<std::string> words, const BadRemote& bad) {
  words.push_back("--set");
  words.push_back(std::string(bad.key) + "=" + bad.value);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  testing::internal::CaptureStderr();
  const bool parsed = Parsed::Parse(static_cast<int>(argv.size()), argv.data()).has_value();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(parsed);
  return err;
}

struct BadRemoteAsSet : ::testing::TestWithParam<BadRemote> {};

TEST_P(BadRemoteAsSet, IsRefusedByBothExecutablesWithTheReasonARemoteValueGets) {
  const BadRemote& bad = GetParam();
  const std::string game = RefusalOf<Options>({"factory", "--headless"}, bad);
  EXPECT_EQ(game.rfind("factory: --set: ", 0), 0u) << game;
  EXPECT_NE(game.find(bad.reason), std::string::npos) << game;
  const std::string sim = RefusalOf<SimArgs>({"factory-sim", "--minutes", "1"}, bad);
  EXPECT_EQ(sim.rfind("factory-sim: --set: ", 0), 0u) << sim;
  EXPECT_NE(sim.find(bad.reason), std::string::npos) << sim;
}

INSTANTIATE_TEST_SUITE_P(Classes, BadRemoteAsSet, ::testing::ValuesIn(kBadRemotes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the authored groups and the example remote values -------------------------------------

struct GameGroups : gametest::MainSceneFixture {
  std::vector<Velmora::GameOps::VariableGroup*> All() {
    std::vector<Velmora::GameOps::VariableGroup*> groups{&engine::Assets::Get<LevelSettings>("LevelSettings")};
    for (int i = 0; i < 4; ++i)
      groups.push_back(&engine::Assets::Get<EconomySettings>("EconomySettings" + std::to_string(i)));
    groups.push_back(&engine::Assets::Get<Velmora::Ads::InterstitialSettings>("InterstitialSettings"));
    groups.push_back(&engine::Assets::Get<Velmora::Ads::BannerSettings>("BannerSettings"));
    return groups;
  }
};

// Each authored group loads (a value outside its declaration would be a content error) and its
// own values, offered as remote values, are accepted: the bounds hold the authored balance.
TEST_F(GameGroups, TheAuthoredValuesPassTheirDeclarationsAlsoAsRemoteValues) {
  auto service = std::make_unique<services::StaticRemoteConfigService>();
  for (Velmora::GameOps::VariableGroup* g : All())
    for (const auto& f : g->Fields().fields())
      if (f.remote) service->Set(g->name + "_" + f.name, f.get(*g).dump());
  services::RemoteConfigService::SetDefaultInstance(std::move(service));
  engine::Log::Capture log;
  for (Velmora::GameOps::VariableGroup* g : All()) RemoteConfig::Load(*g);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  EXPECT_EQ(RemoteConfig::LoadedGroups().size(), All().size());
}

TEST_F(GameGroups, TheExampleRemoteValuesAreAccepted) {
  services::RemoteConfigService::SetDefaultInstance(services::StaticRemoteConfigService::FromFile(
      (engine::Resources::contentRoot() / "remote-config.example.json").string()));
  engine::Log::Capture log;
  for (Velmora::GameOps::VariableGroup* g : All()) RemoteConfig::Load(*g);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  EXPECT_DOUBLE_EQ(engine::Assets::Get<EconomySettings>("EconomySettings0").paymentMultiplier, 1.5);
  EXPECT_FALSE(engine::Assets::Get<LevelSettings>("LevelSettings").vibrationOn);
}

// A number without finite bounds, a list without a length or a text without a rule would let a
// remote value through that nothing has checked.
TEST_F(GameGroups, EveryRemotelyWritableFieldDeclaresFiniteBoundsALengthOrARule) {
  for (Velmora::GameOps::VariableGroup* g : All())
    for (const auto& f : g->Fields().fields()) {
      if (!f.remote || f.type == "bool") continue;
      SCOPED_TRACE(g->name + "_" + f.name);
      const bool list = f.type.size() > 2 && f.type.substr(f.type.size() - 2) == "[]";
      const std::string element = list ? f.type.substr(0, f.type.size() - 2) : f.type;
      if (list) {
        EXPECT_LT(f.longest, 1000u);
      }
      if (element == "int" || element == "float" || element == "double") {
        EXPECT_TRUE(std::isfinite(f.lowest));
        EXPECT_TRUE(std::isfinite(f.highest));
        EXPECT_GE(f.lowest, 0) << "no tunable amount of the game is negative";
      } else if (element != "bool") {
        EXPECT_TRUE(f.check) << "a remote text needs a rule";
      }
    }
}

// A template that exists but cannot be built: the remote order passes its check, the start does
// not, and the run goes on with the authored order.
struct BrokenTemplate : gametest::MainSceneFixture {
  fs::path oldRoot = engine::Resources::contentRoot();
  fs::path root = fs::temp_directory_path() / ("factory-content-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(root);
    fs::copy(oldRoot, root, fs::copy_options::recursive);
    std::ofstream(root / "levels" / "Broken.json") << R"({"factoryNum": 0, "stands": []})";
    engine::Resources::SetContentRoot(root);
  }
  void TearDown() override {
    engine::Resources::SetContentRoot(oldRoot);
    fs::remove_all(root);
  }
};

TEST_F(BrokenTemplate, ARemoteOrderWhoseTemplateCannotBeBuiltFallsBackToTheAuthoredOrderWithOneLine) {
  Remote("LevelSettings_LevelOrder", R"(["Broken","Assembly","Foundry","Megaplant"])");
  engine::Log::Capture log;
  Boot();
  ASSERT_NE(gm()._currentFactory, nullptr);
  EXPECT_EQ(factory().factoryNum, 0);
  EXPECT_EQ(gm().levelSettings->LevelOrder.front(), "Workshop");
  EXPECT_EQ(log.Count("Factory template Levels/Broken from the remote values could not be built"), 1u);
  EXPECT_EQ(log.Count("going on with the authored level settings"), 1u);
}

// One remote document plays one way for the whole run: a group is read once, and a refused
// group keeps its authored values through every factory switch (each reloads the main scene and
// loads the groups again) instead of taking the values left once its bad ones were dropped.
struct ReloadRow {
  const char* name;
  std::vector<std::pair<std::string, std::string>> remote;
  double paymentMultiplier;  // EconomySettings0's, at every step of the run
  bool vibrationOn;          // LevelSettings'
  size_t refusals;           // "were not applied" lines in the whole run
};

void PrintTo(const ReloadRow& row, std::ostream* os) { *os << row.name; }

const ReloadRow kReloadRows[] = {
    {"EconomyAccepted", {{"EconomySettings0_paymentMultiplier", "1.5"}}, 1.5, true, 0},
    {"EconomyRefused",
     {{"EconomySettings0_opPriceVar", "-10"}, {"EconomySettings0_paymentMultiplier", "1.5"}},
     1.0,
     true,
     1},
    {"LevelAccepted", {{"LevelSettings_vibrationOn", "False"}}, 1.0, false, 0},
    {"LevelRefused", {{"LevelSettings_LevelOrder", "[]"}, {"LevelSettings_vibrationOn", "False"}}, 1.0, true, 1},
};

struct ReloadInOneRun : gametest::MainSceneFixture, ::testing::WithParamInterface<ReloadRow> {
  void Expect(const char* step) {
    SCOPED_TRACE(step);
    const ReloadRow& row = GetParam();
    EXPECT_DOUBLE_EQ(engine::Assets::Get<EconomySettings>("EconomySettings0").paymentMultiplier, row.paymentMultiplier);
    EXPECT_DOUBLE_EQ(engine::Assets::Get<EconomySettings>("EconomySettings0").opPriceVar, 10) << "the authored price";
    EXPECT_EQ(engine::Assets::Get<LevelSettings>("LevelSettings").vibrationOn, row.vibrationOn);
    EXPECT_EQ(gm().levelSettings->LevelOrder.front(), "Workshop");
  }
};

TEST_P(ReloadInOneRun, EveryFactorySwitchFindsTheValuesTheFirstLoadGave) {
  for (const auto& [key, value] : GetParam().remote) Remote(key, value);
  engine::Log::Capture log;
  Boot();
  Expect("at the start");
  EXPECT_DOUBLE_EQ(factory().economy->paymentMultiplier, GetParam().paymentMultiplier);
  gm().newMapPrice[0] = 10;
  factory().money = 100;
  gm().FactorySwitch();
  Frames(3);
  ASSERT_EQ(gm().FactoryValue, 1);
  Expect("after moving on to factory 2");
  gm().FactorySwitchPrevious();
  Frames(3);
  ASSERT_EQ(gm().FactoryValue, 0);
  Expect("after moving back to factory 1");
  EXPECT_DOUBLE_EQ(factory().economy->paymentMultiplier, GetParam().paymentMultiplier);
  EXPECT_EQ(log.Count("were not applied"), GetParam().refusals);
}

INSTANTIATE_TEST_SUITE_P(Documents, ReloadInOneRun, ::testing::ValuesIn(kReloadRows),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- end to end: the game executable, two fetching runs and one offline --------------------

// Its implicit moves call nlohmann::json's, which are noexcept; the lint still finds a throw inside.
struct RunResult {  // NOLINT(bugprone-exception-escape)
  int rc = -1;
  engine::Json summary;
  std::string log;  // what this run added to factory.log
};

struct BadRemoteEndToEnd : ::testing::TestWithParam<BadRemote> {
  fs::path data =
      fs::temp_directory_path() / ("factory-bad-remote-" + std::to_string(::getpid()) + "-" + GetParam().name);
  void SetUp() override { fs::remove_all(data); }
  void TearDown() override { fs::remove_all(data); }

  std::string LogText() {
    std::ifstream in(data / "factory.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Headless game time runs far ahead of real time: a long run gives the fetch thread its moment.
  RunResult Run(const std::string& args) {
    const size_t logBefore = LogText().size();
    testsupport::CommandOutput run =
        testsupport::RunCommand(testsupport::AppExe("factory") + " --headless --bot greedy --seconds 1800 --data " +
                                data.string() + " " + args + " 2>/dev/null");
    std::string& out = run.text;
    RunResult r;
    r.rc = run.status;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    r.summary =
        engine::Json::parse(out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1), nullptr, false);
    r.log = LogText().substr(logBefore);
    return r;
  }
  std::string KeptValues() {
    auto store = engine::SqlitePreferenceStore::Open((data / "prefs.db").string());
    return store->GetString(services::RemoteConfigClient::kActiveValuesKey);
  }
};

void ExpectAHealthyMainScene(const RunResult& r) {
  EXPECT_EQ(r.rc, 0);
  ASSERT_TRUE(r.summary.is_object()) << r.summary;
  ASSERT_TRUE(r.summary["factory"].is_number_integer()) << "no factory: " << r.summary;
  EXPECT_GE(r.summary["factory"].get<int>(), 1);  // the bot moves on to later factories
  EXPECT_LE(r.summary["factory"].get<int>(), 4);
  ASSERT_TRUE(r.summary["money"].is_number()) << "money that is not finite is written as null: " << r.summary;
  EXPECT_GE(r.summary["money"].get<double>(), 0) << r.summary;
  ASSERT_TRUE(r.summary["moneyPer"].is_number()) << r.summary;
  EXPECT_GE(r.summary["moneyPer"].get<double>(), 0) << r.summary;
  EXPECT_GE(r.summary["earned"].get<double>(), 0) << r.summary;
}

TEST_P(BadRemoteEndToEnd, NeitherTheFetchingRunsNorTheOfflineRunAfterThemLoseTheirFactory) {
  const BadRemote& bad = GetParam();
  const engine::Json doc{{bad.key, bad.value}};
  LoopbackHttpServer server({200, doc.dump()}, std::chrono::seconds(120));
  const std::string rejected = std::string("(the value of ") + bad.key;
  const std::string refusedKey = std::string("the key ") + bad.key;
  auto rejects = [&](const RunResult& r) {
    return r.log.find("Remote values for ") != std::string::npos &&
           (r.log.find(rejected) != std::string::npos || r.log.find(refusedKey) != std::string::npos);
  };

  const RunResult first = Run("--remote-config " + server.url("/first.json"));
  ASSERT_NE(first.log.find("Remote config fetched 1 values"), std::string::npos) << first.log;
  ExpectAHealthyMainScene(first);
  // Another source makes the next fetch due at once, inside the minimum interval.
  const RunResult second = Run("--remote-config " + server.url("/second.json"));
  ASSERT_NE(second.log.find("Remote config fetched 1 values"), std::string::npos) << second.log;
  ExpectAHealthyMainScene(second);
  EXPECT_EQ(server.requests(), 2);
  const RunResult offline = Run("");
  ExpectAHealthyMainScene(offline);

  // Whichever run's load met the fetched value first refused it; the offline run read what the
  // second fetch kept, so by its end nothing bad is kept for the next run.
  EXPECT_TRUE(rejects(first) || rejects(second) || rejects(offline)) << first.log << second.log << offline.log;
  EXPECT_EQ(offline.log.find("Remote config fetch"), std::string::npos) << "the offline run fetches nothing";
  EXPECT_EQ(KeptValues().find(bad.key), std::string::npos) << KeptValues();
}

INSTANTIATE_TEST_SUITE_P(Classes, BadRemoteEndToEnd, ::testing::ValuesIn(kBadRemotes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
