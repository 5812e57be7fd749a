// The level and economy groups: remote values by key, loaded once per run, and the economy
// holder's selection, copy and speed steps.
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

using Velmora::GameOps::RemoteConfig;

// The default remote service is process-wide and the tests change groups in place, so the process
// is reset on both sides of each test; otherwise a group loaded by one test would count as already
// loaded in the next.
struct Groups : ::testing::Test {
  Groups() { ResetProcess(); }
  ~Groups() override { ResetProcess(); }
  void Remote(std::vector<std::pair<std::string, std::string>> values) {
    services::RemoteConfigService::SetDefaultInstance(
        std::make_unique<services::StaticRemoteConfigService>(std::move(values)));
  }
};

// A key is the asset name, an underscore and the field name, and a list is served as JSON text.
// The callback has to have run by the time Load returns, as no frames are run here.
TEST_F(Groups, RemoteValuesAreReadUnderTheAssetNameAndFieldName) {
  Remote({{"LevelSettings_LevelOrder", "[\"Assembly\",\"Workshop\",\"Foundry\",\"Megaplant\"]"},
          {"LevelSettings_vibrationOn", "False"}});
  LevelSettings& level = engine::Assets::Get<LevelSettings>("LevelSettings");
  bool called = false;
  RemoteConfig::Load(level, [&] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_EQ(level.LevelOrder, (std::vector<std::string>{"Assembly", "Workshop", "Foundry", "Megaplant"}));
  EXPECT_FALSE(level.vibrationOn) << "\"False\" reads as false";
}

TEST_F(Groups, EachEconomyGroupReadsOnlyItsOwnKeys) {
  Remote({{"EconomySettings1_opPriceVar", "123.5"}, {"EconomySettings2_opPriceVar", "456"}});
  EconomySettings& one = engine::Assets::Get<EconomySettings>("EconomySettings1");
  EconomySettings& zero = engine::Assets::Get<EconomySettings>("EconomySettings0");
  // Group 0 has no served key, so its own value from before the load is the reference that the
  // values for groups 1 and 2 must not touch.
  const double authored = zero.opPriceVar;
  RemoteConfig::Load(zero);
  RemoteConfig::Load(one);
  EXPECT_DOUBLE_EQ(one.opPriceVar, 123.5);
  EXPECT_DOUBLE_EQ(zero.opPriceVar, authored);
}

TEST_F(Groups, InvalidRemoteTextLeavesTheGroupAsAuthored) {
  Remote({{"LevelSettings_vibrationOn", "TRUE"}, {"LevelSettings_LevelOrder", "[\"A\"]"}});
  LevelSettings& level = engine::Assets::Get<LevelSettings>("LevelSettings");
  const auto authored = level.LevelOrder;
  RemoteConfig::Load(level);
  // The one-name order is refused whole: the list stays as it was instead of being replaced or
  // partly overwritten.
  EXPECT_EQ(level.LevelOrder, authored);
  EXPECT_TRUE(level.vibrationOn);
}

TEST_F(Groups, AGroupIsReadFromTheServiceOncePerRun) {
  Remote({{"EconomySettings0_opVar1", "77"}});
  EconomySettings& e = engine::Assets::Get<EconomySettings>("EconomySettings0");
  RemoteConfig::Load(e);
  e.opVar1 = 5;  // a later change of the service's values, or of the asset, is not read again
  Remote({{"EconomySettings0_opVar1", "99"}});
  bool called = false;
  RemoteConfig::Load(e, [&] { called = true; });
  EXPECT_TRUE(called);
  // 5 is neither the 77 nor the 99 served, so keeping it shows that the second Load read nothing,
  // though it still ran its callback.
  EXPECT_EQ(e.opVar1, 5);
}

TEST_F(Groups, TheContentGroupsKeepDistinctKeysAndTheIncomeKeyScheme) {
  std::vector<std::string> keys;
  for (int i = 0; i < 4; ++i) {
    const EconomySettings& e = engine::Assets::Get<EconomySettings>("EconomySettings" + std::to_string(i));
    EXPECT_EQ(e._keyMoneyPer, "MoneyPer_" + std::to_string(i));
    EXPECT_EQ(e.payment.size(), 6u);
    for (const auto* k : {&e._keyMoneyPer, &e._keyCurrentOpPrice, &e._keyCurrentUpPrice, &e._keyCurrentStandPrice}) {
      // Counted before it is added, so a key is never matched against itself. The list spans all
      // four groups: sixteen keys, no two alike.
      EXPECT_EQ(std::count(keys.begin(), keys.end(), *k), 0) << *k;
      keys.push_back(*k);
    }
  }
  EXPECT_EQ(engine::Assets::Get<LevelSettings>("LevelSettings").LevelOrder.size(), 4u);
}

// ---- the economy holder --------------------------------------------------------------------

struct Holder : ::testing::Test {
  engine::World world;
  EconomyManager& holder = world.CreateObject("Economy").AddComponent<EconomyManager>();
  Holder() {
    holder.SpeedReset();
    holder.productSpeedUp = 1;
  }
};

TEST_F(Holder, SpeedUpTwiceShortensIntervalsAndRaisesSpeeds) {
  holder.SpeedUp();
  holder.SpeedUp();
  EXPECT_FLOAT_EQ(holder.speedDown, 4);
  EXPECT_FLOAT_EQ(holder.speedUp, 8);
  EXPECT_NEAR(holder.turnTime, 0.1774, 1e-4);
  EXPECT_FLOAT_EQ(holder.productSpeedUp, 0.64f);
  EXPECT_FLOAT_EQ(holder.productSpeedDown, 1.28f);
}

// The comparisons are exact, so a reset has to assign the resting values; undoing five steps by
// arithmetic could leave rounding errors.
TEST_F(Holder, SpeedResetRestoresTheRestingValuesExactly) {
  for (int i = 0; i < 5; ++i) holder.SpeedUp();
  holder.SpeedReset();
  EXPECT_EQ(holder.productSpeedUp, 1);
  EXPECT_EQ(holder.productSpeedDown, 2);
  EXPECT_EQ(holder.speedDown, 2);
  EXPECT_EQ(holder.speedUp, 4);
  EXPECT_EQ(holder.turnTime, 0.4f);
}

using HolderInScene = MainSceneFixture;

TEST_F(HolderInScene, TheHolderCopiesTheGroupOfTheCurrentFactoryIncludingRemoteValues) {
  // Remote values and the saved factory must be in place before Boot, which fills the holder. The
  // six pay figures all differ, so a shifted or reordered copy would show at positions 0, 2 or 5.
  Remote("EconomySettings2_paymentMultiplier", "3");
  Remote("EconomySettings2_payment", "[9,8,7,6,5,4]");
  SeedInt("FactoryValue", 2);
  SeedReached(2);
  Boot();
  const EconomyManager& e = *factory().economy;
  EXPECT_DOUBLE_EQ(e.paymentMultiplier, 3);
  ASSERT_EQ(e.payment.size(), 6u) << "the holder keeps its own length";
  EXPECT_EQ(e.payment[0], 9);
  EXPECT_EQ(e.payment[2], 7);
  EXPECT_EQ(e.payment[5], 4);
  EXPECT_EQ(e._keyMoneyPer, "MoneyPer_2");
}

}  // namespace
}  // namespace gametest
