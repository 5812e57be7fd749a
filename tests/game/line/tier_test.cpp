// The tier table as the save and the content see it: the code a slot stores, the index into the
// economy's pay arrays, the tags and names the templates give the worker objects, the merge order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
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

// The expected values are written out as literals, not derived from the tier table, so a shifted
// code or a renamed tag fails here.
struct Row {
  Tier tier;
  int slotCode;  // as saved under the slot's key
  int payIndex;  // into the economy's payment array
  const char* tag;
  const char* name;
  const char* slotObject;
};

// Rows run in tier order, with payIndex one below slotCode. The number in a tag follows the pay
// index, not the saved code: Machine is saved as 2 and tagged Op1.
const Row kRows[] = {
    {Tier::Operator, 1, 0, "Operator", "Operator", "Operator"},
    {Tier::Machine, 2, 1, "Op1", "Machine", "OpMachine"},
    {Tier::Laser, 3, 2, "Op2", "Laser", "OpLaser"},
    {Tier::Hexa, 4, 3, "Op3", "Hexa", "OpHexa"},
    {Tier::Press, 5, 4, "Op4", "Press", "OpPress"},
    {Tier::Termal, 6, 5, "Op5", "Termal", "OpTermal"},
};

TEST(TierTable, EachTierHasItsSavedCodeItsPayIndexItsTagAndItsNames) {
  ASSERT_EQ(std::size(kRows), WorkerTiers().size());
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Row& r = kRows[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(WorkerTiers()[i], r.tier) << "the tiers run in ascending order";
    EXPECT_EQ(SlotCode(r.tier), r.slotCode);
    EXPECT_EQ(PayIndex(r.tier), r.payIndex);
    EXPECT_EQ(InfoOf(r.tier).tag, r.tag);
    EXPECT_EQ(InfoOf(r.tier).name, r.name);
    EXPECT_EQ(InfoOf(r.tier).slotObject, r.slotObject);
    EXPECT_EQ(TierFromSlotCode(r.slotCode), r.tier);
    EXPECT_EQ(TierFromPayIndex(r.payIndex), r.tier);
    EXPECT_EQ(TierOfTag(engine::Tag(r.tag)), r.tier);
  }
}

TEST(TierTable, AnEmptySlotSavesZeroAndEarnsNothing) {
  EXPECT_EQ(SlotCode(Tier::None), 0);
  EXPECT_EQ(TierFromSlotCode(0), Tier::None);
  // -1 is no index into the pay array, so a caller has to rule out an empty slot before it looks
  // up a payment.
  EXPECT_EQ(PayIndex(Tier::None), -1);
}

// Numbers and tags report a miss differently. An unknown code or index gives nullopt, which keeps
// a bad code apart from 0, the code of an empty slot; an unknown tag gives Tier::None.
TEST(TierTable, CodesIndexesAndTagsThatNoTierHasAreRecognisedAsSuch) {
  for (int code : {-1, 7, 9}) EXPECT_EQ(TierFromSlotCode(code), std::nullopt) << code;
  for (int index : {-1, 6}) EXPECT_EQ(TierFromPayIndex(index), std::nullopt) << index;
  for (const char* tag : {"Box", "ProductObj", "Stand", "Op6"})
    EXPECT_EQ(TierOfTag(engine::Tag(tag)), Tier::None) << tag;
  EXPECT_EQ(TierOfTag(engine::Tag()), Tier::None) << "an untagged object";
}

TEST(TierTable, ThreeWorkersMergeIntoTheNextTierUpToTermalWhichNeverMerges) {
  const Tier chain[] = {Tier::Operator, Tier::Machine, Tier::Laser, Tier::Hexa, Tier::Press, Tier::Termal};
  // Stops one short of the end, since chain[i + 1] is read and Termal has no next tier. NextTier
  // is asked here just for tiers that merge.
  for (size_t i = 0; i + 1 < std::size(chain); ++i) {
    EXPECT_TRUE(Merges(chain[i])) << InfoOf(chain[i]).name;
    EXPECT_EQ(NextTier(chain[i]), chain[i + 1]) << InfoOf(chain[i]).name;
  }
  EXPECT_FALSE(Merges(Tier::Termal));
  EXPECT_FALSE(Merges(Tier::None));
  EXPECT_EQ(TopTier(), Tier::Termal);
}

TEST(TierTable, AWorkerLiftsAProductToTheFormOfItsTier) {
  // The form is the pay index plus one: Operator lifts a product to form 1 and Termal to form 6,
  // which leaves 0 for Tier::None.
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
    // Slot 1 has no starting operator, yet it holds a worker object for each tier: the objects are
    // there whichever tier the slot shows.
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

namespace {
// A row of tiers.json for tier i, named and tagged after it.
engine::Json TierRow(int i) {
  // i counts from 1, so TableOf(7) names its rows T1 to T7, and the row at index 2 is T3. The
  // numbered tags and slot objects keep the rows distinct, which the table requires.
  return {{"name", "T" + std::to_string(i)},
          {"tag", "Tag" + std::to_string(i)},
          {"slotObject", "Obj" + std::to_string(i)},
          {"color", {0.5, 0.5, 0.5}},
          {"shape", "Box"},
          {"size", {1, 1, 1}}};
}
engine::Json TableOf(int rows) {
  engine::Json tiers = engine::Json::array();
  for (int i = 1; i <= rows; ++i) tiers.push_back(TierRow(i));
  return {{"tiers", tiers}};
}
}  // namespace

TEST(TierTableContent, ASeventhRowIsASeventhTierAboveTermalWithTheNextCode) {
  engine::Log::Capture log;
  const TierTable table = TierTable::FromJson(TableOf(7));
  ASSERT_EQ(table.count(), 7);
  const Tier seventh = table.tiers().back();
  EXPECT_EQ(SlotCode(seventh), 7) << "a new tier takes the next code; saved codes never move";
  EXPECT_EQ(PayIndex(seventh), 6);
  EXPECT_EQ(table.Row(seventh).productForm, 7);
  EXPECT_EQ(table.Row(seventh).name, "T7");
  EXPECT_EQ(table.Row(seventh).tagId, engine::Tag("Tag7"));
  EXPECT_EQ(table.top(), seventh);
  EXPECT_TRUE(log.lines().empty());
}

TEST(TierTableContent, AsManyRowsAsTheGameHoldsArePlayedAndTheRestNamedInOneLine) {
  // One capture covers both loads. A table of exactly kMaxTiers rows leaves it empty, so the
  // single line counted below comes from the load with three rows too many, 12 + 3 = 15.
  engine::Log::Capture log;
  EXPECT_EQ(TierTable::FromJson(TableOf(kMaxTiers)).count(), kMaxTiers);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(TierTable::FromJson(TableOf(kMaxTiers + 3)).count(), kMaxTiers);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("lists 15 worker tiers, more than the 12 the game holds; the first 12 are played"));
}

// Content that cannot be played gets one line saying why and the six tiers the game shipped with,
// so that every save still loads to the floor it held.
TEST(TierTableContent, ATableThatCannotBePlayedFallsBackToTheShippedSixWithOneLine) {
  struct Case {
    const char* name;
    std::function<void(engine::Json&)> spoil;
    const char* why;
  };
  // Each case breaks one thing in a table that is otherwise playable. Messages count tiers from 1,
  // so a change to tiers[2] is reported as tier 3. The last two cases reuse a value of another
  // row: tiers[3] takes Tag1, which tiers[0] already has.
  const Case cases[] = {
      {"no tiers", [](engine::Json& j) { j["tiers"] = engine::Json::array(); }, "lists no tiers"},
      {"not a list", [](engine::Json& j) { j["tiers"] = "Operator"; }, "lists no tiers"},
      {"a row without a tag", [](engine::Json& j) { j["tiers"][2].erase("tag"); }, "tier 3 needs a name, a tag"},
      {"an unknown shape", [](engine::Json& j) { j["tiers"][0]["shape"] = "Star"; }, "tier 1 has no shape"},
      {"a short colour",
       [](engine::Json& j) {
         j["tiers"][1]["color"] = engine::Json::array({1, 0});
       },
       "tier 2 needs a color"},
      {"a negative size",
       [](engine::Json& j) {
         j["tiers"][4]["size"] = engine::Json::array({1, -1, 1});
       },
       "tier 5 needs a size"},
      {"a tag twice", [](engine::Json& j) { j["tiers"][3]["tag"] = "Tag1"; }, "gives the tag Tag1 to two tiers"},
      {"an object twice", [](engine::Json& j) { j["tiers"][5]["slotObject"] = "Obj2"; },
       "gives the slot object Obj2 to two tiers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new table for each case keeps the changes from adding up. It has seven rows, so a count of
    // 6 shows that it was not played, and the top tier's name, Termal instead of T7, rules out a
    // table that merely dropped the bad row.
    engine::Json content = TableOf(7);
    c.spoil(content);
    engine::Log::Capture log;
    const TierTable table = TierTable::FromJson(content);
    EXPECT_EQ(table.count(), 6);
    EXPECT_EQ(table.Row(table.top()).name, "Termal");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains(c.why)) << log.lines()[0];
    EXPECT_TRUE(log.Contains("the six shipped worker tiers are played")) << log.lines()[0];
  }
}

TEST(TierTableContent, TheShippedContentListsTheSixTiersTheGameShippedWith) {
  const TierTable content = TierTable::FromJson(engine::Resources::ReadJson("tiers.json"));
  const TierTable shipped = TierTable::Shipped();
  ASSERT_EQ(content.count(), shipped.count());
  for (Tier t : shipped.tiers()) {
    const TierInfo &a = content.Row(t), &b = shipped.Row(t);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.slotObject, b.slotObject);
    EXPECT_EQ(a.shape, b.shape);
    // Compared exactly, not within a tolerance: the file and the built-in table have to give the
    // same values.
    EXPECT_EQ(a.color.r, b.color.r);
    EXPECT_EQ(a.color.g, b.color.g);
    EXPECT_EQ(a.color.b, b.color.b);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.depth, b.depth);
  }
}

TEST(TierTableContent, AContentFolderWithoutATableIsPlayedWithTheShippedSixAndSaysSo) {
  // The content root is process-wide, so the old one is kept and put back at the end. The checks
  // in between are EXPECTs, which carry on after a failure, so a failed check does not skip the
  // restoring lines.
  const std::filesystem::path old = engine::Resources::contentRoot();
  // The process id in the name keeps test processes that run side by side out of each other's
  // folder.
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("no-tiers-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  engine::Resources::SetContentRoot(empty);
  // The capture starts after Reload and still gets the line, so the table is read at its next use,
  // here by TierCount(), and not by Reload itself.
  TierTable::Reload();
  engine::Log::Capture log;
  EXPECT_EQ(TierCount(), 6);
  EXPECT_EQ(log.Count("Content has no tiers.json; the six shipped worker tiers are played"), 1u);
  engine::Resources::SetContentRoot(old);
  // Without this second Reload the fallback table would stay in use for later tests in the same
  // process.
  TierTable::Reload();
  std::filesystem::remove_all(empty);
  EXPECT_EQ(TierCount(), 6);
}
