// The tier table as the save and the content see it: the code a slot stores, the index into the
// economy's pay arrays, the tags and names the templates give the worker objects, the merge order.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "game/control/FactoryTemplateBuilder.h"
#include "game/factory/FactoryManager.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/Tier.h"
#include "platform/engine.h"
#include "tests/game/MainSceneFixture.h"

// Failures name the tier.
static void PrintTo(Tier tier, std::ostream* os) { *os << InfoOf(tier).name; }

namespace {

struct Row {
  Tier tier;
  int slotCode;  // as saved under the slot's key
  int payIndex;  // into the economy's payment array
  const char* tag;
  const char* name;
  const char* slotObject;
};

const Row kRows[] = {
    {Tier::Operator, 1, 0, "Operator", "Operator", "Operator"},
    {Tier::Machine, 2, 1, "Op1", "Machine", "OpMachine"},
    {Tier::Laser, 3, 2, "Op2", "Laser", "OpLaser"},
    {Tier::Hexa, 4, 3, "Op3", "Hexa", "OpHexa"},
    {Tier::Press, 5, 4, "Op4", "Press", "OpPress"},
    {Tier::Termal, 6, 5, "Op5", "Termal", "OpTermal"},
};

TEST(TierTable, EachTierHasItsSavedCodeItsPayIndexItsTagAndItsNames) {
  ASSERT_EQ(std::size(kRows), kTiers.size());
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(kTiers[i], r.tier) << "the tiers run in ascending order";
    EXPECT_EQ(SlotCode(r.tier), r.slotCode);
    EXPECT_EQ(PayIndex(r.tier), r.payIndex);
    EXPECT_STREQ(InfoOf(r.tier).tag, r.tag);
    EXPECT_STREQ(InfoOf(r.tier).name, r.name);
    EXPECT_STREQ(InfoOf(r.tier).slotObject, r.slotObject);
    EXPECT_EQ(TierFromSlotCode(r.slotCode), r.tier);
    EXPECT_EQ(TierFromPayIndex(r.payIndex), r.tier);
    EXPECT_EQ(TierOfTag(engine::Tag(r.tag)), r.tier);
  }
}

TEST(TierTable, AnEmptySlotSavesZeroAndEarnsNothing) {
  EXPECT_EQ(SlotCode(Tier::None), 0);
  EXPECT_EQ(TierFromSlotCode(0), Tier::None);
  EXPECT_EQ(PayIndex(Tier::None), -1);
}

TEST(TierTable, CodesIndexesAndTagsThatNoTierHasAreRecognisedAsSuch) {
  for (int code : {-1, 7, 9}) EXPECT_EQ(TierFromSlotCode(code), std::nullopt) << code;
  for (int index : {-1, 6}) EXPECT_EQ(TierFromPayIndex(index), std::nullopt) << index;
  for (const char* tag : {"Box", "ProductObj", "Stand", "Op6"}) EXPECT_EQ(TierOfTag(engine::Tag(tag)), Tier::None) << tag;
  EXPECT_EQ(TierOfTag(engine::Tag()), Tier::None) << "an untagged object";
}

TEST(TierTable, ThreeWorkersMergeIntoTheNextTierUpToTermalWhichNeverMerges) {
  const Tier chain[] = {Tier::Operator, Tier::Machine, Tier::Laser, Tier::Hexa, Tier::Press, Tier::Termal};
  for (size_t i = 0; i + 1 < std::size(chain); ++i) {
    EXPECT_TRUE(Merges(chain[i])) << InfoOf(chain[i]).name;
    EXPECT_EQ(NextTier(chain[i]), chain[i + 1]) << InfoOf(chain[i]).name;
  }
  EXPECT_FALSE(Merges(Tier::Termal));
  EXPECT_FALSE(Merges(Tier::None));
  EXPECT_EQ(kTopTier, Tier::Termal);
}

TEST(TierTable, AWorkerLiftsAProductToTheFormOfItsTier) {
  for (const Row& r : kRows) EXPECT_EQ(InfoOf(r.tier).productForm, r.payIndex + 1) << r.name;
  EXPECT_EQ(InfoOf(Tier::None).productForm, 0) << "an unprocessed product";
}

// Every template slot gives each tier its worker object, in the tier table's order, named and
// tagged as the table says, so that a product passing it is paid the tier's pay.
struct TierObjects : ::testing::Test {
  std::unique_ptr<engine::World> world;
  TierObjects() {
    gametest::ResetProcess();
    world = std::make_unique<engine::World>();
    FactoryTemplateBuilder::Register();
  }
  ~TierObjects() override {
    world.reset();
    gametest::ResetProcess();
  }
};

TEST_F(TierObjects, EachSlotOfEveryTemplateHoldsOneTaggedWorkerPerTier) {
  for (const char* level : {"Workshop", "Assembly", "Foundry", "Megaplant"}) {
    engine::GameObject* t = engine::Resources::Load(std::string("Levels/") + level);
    ASSERT_NE(t, nullptr) << level;
    const FactoryManager& factory = *world->Instantiate(*t).GetComponent<FactoryManager>();
    const SlotManager& slot = *factory.Slot[1];
    for (const Row& r : kRows) {
      SCOPED_TRACE(std::string(level) + " " + r.name);
      OperatorController* worker = slot.TierObject(r.tier);
      ASSERT_NE(worker, nullptr);
      EXPECT_EQ(worker, slot.workers[static_cast<size_t>(r.payIndex)]) << "held by tier order";
      EXPECT_EQ(worker->gameObject().name(), r.slotObject);
      EXPECT_EQ(worker->gameObject().tag().name(), r.tag);
      EXPECT_EQ(worker->opType, r.payIndex) << "its money effects are picked by pay index";
    }
    EXPECT_EQ(slot.TierObject(Tier::None), nullptr);
  }
}

}  // namespace
