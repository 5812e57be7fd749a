// The number of factories and of worker tiers is the content's: a content folder with a fifth
// factory (a template, its economy group and a place in the level order) and a seventh tier (a
// row of the tier table and a pay figure in each group) is played, saved and restored by the same
// code as the shipped four and six.
#include <string>
#include <vector>

#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

constexpr Tier kForge = static_cast<Tier>(7);  // the fixture's seventh tier
constexpr int kFifth = 4;                      // the fixture's fifth factory, as FactoryValue counts

// The game's content with a fifth factory, Refinery, and a seventh tier, Forge.
struct FiveFactoriesSevenTiers : MainSceneFixture {
  fs::path oldRoot = engine::Resources::contentRoot();

  void SetUp() override {
    engine::Resources::SetContentRoot(fs::path(FACTORY_CONTENT_DIR) / ".." / "tests" / "content" / "five-factories");
    TierTable::Reload();
  }
  void TearDown() override {
    world.reset();
    ResetProcess();
    engine::Resources::SetContentRoot(oldRoot);
  }

  // Moves on factory by factory to the fifth, paying each unlock.
  void MoveOnToTheFifthFactory() {
    for (int next = 1; next <= kFifth; ++next) {
      factory().money = 1e12;
      gm().FactorySwitch();
      Frames(3);  // the one-frame wait, the reload and the new floor's first frame
      ASSERT_EQ(gm().FactoryValue, next);
    }
  }
};

TEST_F(FiveFactoriesSevenTiers, TheGameTakesItsCountsFromTheContent) {
  Boot();
  EXPECT_EQ(TierCount(), 7);
  EXPECT_EQ(TopTier(), kForge);
  EXPECT_EQ(InfoOf(kForge).name, "Forge");
  EXPECT_TRUE(Merges(Tier::Termal)) << "Termal is no longer the top tier";
  EXPECT_EQ(NextTier(Tier::Termal), kForge);
  EXPECT_EQ(gm().levelSettings->LevelOrder.size(), 5u);
  EXPECT_EQ(gm().MoneyPerText.size(), 5u) << "one income row a factory";
  EXPECT_EQ(gm().newMapPrice.size(), 5u) << "one unlock price a factory";
  ASSERT_EQ(gm().economySettings.size(), 5u) << "the fifth template's group joins the scene's four";
  EXPECT_EQ(gm().economySettings[4]->name, "EconomySettings4");
  EXPECT_EQ(factory().Snapshot().workers.size(), 7u);
  // Every slot holds a worker object of each tier, the seventh included, tagged as its row says.
  const SlotManager& slot = *factory().Slot[1];
  ASSERT_NE(slot.TierObject(kForge), nullptr);
  EXPECT_EQ(slot.TierObject(kForge)->gameObject().name(), "OpForge");
  EXPECT_EQ(TierOfTag(slot.TierObject(kForge)->gameObject().tag()), kForge);
}

// The scene's four income rows fill a span across the top of an upright screen: five share it.
TEST_F(FiveFactoriesSevenTiers, FiveIncomeRowsShareTheSpanOfTheFourTheSceneFits) {
  Boot();
  std::vector<engine::Placement> rows;
  for (engine::Text* text : gm().MoneyPerText)
    rows.push_back(text->transform().parent()->gameObject().GetComponent<engine::RectTransform>()->portrait());
  ASSERT_EQ(rows.size(), 5u);
  const engine::Json authored = engine::Resources::ReadJson("scenes/MainScene.json")["widgets"]["IncomeRow"];
  const float first = authored["offset"][0], step = authored["step"][0];
  for (size_t i = 0; i + 1 < rows.size(); ++i)
    EXPECT_LE(rows[i].offset.x + rows[i].size.x / 2, rows[i + 1].offset.x - rows[i + 1].size.x / 2) << "rows overlap";
  EXPECT_FLOAT_EQ(rows.front().offset.x, first);
  EXPECT_FLOAT_EQ(rows.back().offset.x, first + 3 * step) << "the fifth row stands where the fourth did";
}

TEST_F(FiveFactoriesSevenTiers, TheFifthFactoryMergesThreeTermalsIntoAForgeThatEarnsAndIsRestored) {
  Boot();
  MoveOnToTheFifthFactory();
  EXPECT_EQ(factory().factoryNum, kFifth);
  EXPECT_EQ(factory().economy->economySettings->name, "EconomySettings4");
  BuyStandAndWorkers(0);
  ClearWorkers();
  Place(Tier::Termal, {0, 1, 2});
  factory().money = 1e12;
  gm().Upgrade();
  SettlePurchases();
  ASSERT_EQ(factory().Of(kForge).count, 1) << "three Termals make the seventh tier";
  EXPECT_EQ(factory().Of(Tier::Termal).count, 0);
  SlotManager* forge = factory().Of(kForge).slots.front();
  EXPECT_EQ(forge->type, SlotCode(kForge));
  EXPECT_EQ(store->GetInt(forge->typeString), 7) << "the slot saves the seventh tier's code";

  // With no other worker on the line, what the floor earns is the Forge's pay.
  const int pay = factory().economy->payment.at(static_cast<size_t>(PayIndex(kForge)));
  const double before = factory().money;
  Seconds(20);
  EXPECT_GE(factory().money - before, pay) << "a product passing the Forge is paid the seventh pay figure";

  const std::string key = forge->typeString;
  Restart();
  EXPECT_EQ(gm().FactoryValue, kFifth) << "the save opens the fifth factory again";
  EXPECT_EQ(store->GetInt("LastFactory"), kFifth);
  const TierWorkers& restored = factory().Of(kForge);
  ASSERT_EQ(restored.count, 1);
  EXPECT_EQ(restored.slots.front()->typeString, key);
  EXPECT_TRUE(restored.slots.front()->TierObject(kForge)->gameObject().activeSelf());
  EXPECT_EQ(factory().Snapshot().workers[static_cast<size_t>(PayIndex(kForge))], 1);
}

// Saves of the shipped content, whose slots hold codes up to Termal's, load as they did.
TEST_F(FiveFactoriesSevenTiers, ACodeNoTierHasIsStillRefusedPastTheSeventh) {
  EXPECT_EQ(TierFromSlotCode(7), kForge);
  EXPECT_EQ(TierFromSlotCode(8), std::nullopt);
  EXPECT_EQ(TierFromPayIndex(6), kForge);
  EXPECT_EQ(TierFromPayIndex(7), std::nullopt);
}

}  // namespace
}  // namespace gametest
