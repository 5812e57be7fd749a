// What the floor shows of its payments and purchases while a renderer draws it: one "+$N" over
// each paying stand, gathering its pays, coins from a paying box to the money icon, a squash of what was bought, each
// tier's name over its first worker. None of it changes the game or what it saves.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/line/BoxController.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

// Boots the main scene with drawing on, steps it frame by frame and reads back the labels, coin
// flights and squashes the world's effects hold. The tests empty the floor and place chosen
// workers, or make one purchase, so that each effect has a single known cause to compare with. The
// last fixture turns this round: it plays the same minute drawn and undrawn, each over its own
// recording store, and compares the writes and the final snapshots. The drawing flag and the store
// have to be set before Boot() in each run.
struct Feedback : MainSceneFixture {
  Feedback() { drawn = true; }
  engine::Effects& fx() { return world->effects(); }
  std::vector<std::string> LabelTexts() {
    std::vector<std::string> out;
    for (const auto& l : fx().labels()) out.push_back(l.text);
    return out;
  }
  // Counts exact matches, so 1 also proves that a text is not doubled and 0 that it has gone.
  int LabelsReading(const std::string& text) {
    const auto texts = LabelTexts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  // Steps frames until a label starting with "+$" is raised; the first such label, or nullptr.
  const engine::Effects::Label* StepUntilPayLabel(int maxFrames) {
    // Looks only after a step, and stops in the very frame the label is seen. Callers read the
    // returned label before they step again, as it belongs to the effects' list and not to this
    // fixture.
    for (int i = 0; i < maxFrames; ++i) {
      Frames(1);
      for (const auto& l : fx().labels())
        if (l.text.starts_with("+$")) return &l;
    }
    return nullptr;
  }
};

TEST_F(Feedback, APaidWorkerFloatsItsPayOverItsStand) {
  Boot();
  ClearWorkers();
  Place(Tier::Laser, {0});
  OperatorController* laser = factory().Slot[0]->TierObject(Tier::Laser);
  const engine::Effects::Label* label = StepUntilPayLabel(60 * 30);
  ASSERT_NE(label, nullptr) << "no worker paid in 30 s";
  // With one worker on the floor and the search ended at the first label, the text can only be one
  // pay. More workers on the stand could make it a sum.
  EXPECT_GT(laser->currentPayment, 0);
  EXPECT_EQ(label->text, "+" + FactoryManager::PriceLabel(laser->currentPayment));
  const engine::Vec3 at = laser->transform().position();
  // The key is the stand's address. The next test relies on it to tell the labels of two stands
  // apart.
  EXPECT_EQ(label->key, reinterpret_cast<uintptr_t>(factory().Stand[0])) << "the label is not its stand's";
  EXPECT_NEAR(label->position.x, factory().Stand[0]->transform().position().x, 1e-3) << "over the middle of the line";
  EXPECT_GT(label->position.y, at.y) << "the label starts above the workers";
}

// A busy stand: every slot worked by a high tier, the line sped up, for half a minute.
TEST_F(Feedback, PaysOnOneStandGatherIntoOneLabelThatShowsTheirSum) {
  Boot();
  ClearWorkers();
  // The first stand has slots 0 to 2 only; slots 3 to 6 used below need the second one.
  factory().AddFreeStand();
  SettlePurchases();
  Place(Tier::Press, {0, 1, 2, 3, 4, 5, 6});
  double mostGathered = 0;
  bool twoPaysGathered = false;
  for (int i = 0; i < 60 * 30; ++i) {
    // Set again before every frame, so the line stays fast whatever a frame does to the value.
    factory().LineState().tapSpeed = 3;
    Frames(1);
    // Collected anew for each frame: a stand may raise another label later, but never show two at
    // once.
    std::vector<uintptr_t> keys;
    for (const auto& l : fx().labels()) {
      if (!l.text.starts_with("+$")) continue;
      EXPECT_NE(l.key, 0u) << l.text << " belongs to no stand";
      EXPECT_EQ(std::count(keys.begin(), keys.end(), l.key), 0) << "two pay labels on one stand at frame " << i;
      keys.push_back(l.key);
      // Ties the shown text to the amount, so the largest amount kept below stands for what a
      // player could read.
      EXPECT_EQ(l.text, "+" + FactoryManager::PriceLabel(l.amount));
      mostGathered = std::max(mostGathered, l.amount);
    }
    EXPECT_LE(keys.size(), 2u) << "more pay labels than stands";
  }
  const double onePay = factory().Slot[0]->TierObject(Tier::Press)->currentPayment;
  // Halfway between one pay and two: with a pay of 100 the limit is 150, which a single pay misses
  // and a sum of 200 passes.
  twoPaysGathered = mostGathered > onePay * 1.5;
  EXPECT_TRUE(twoPaysGathered) << "no label gathered two pays: at most " << mostGathered << ", one pay " << onePay;
}

TEST_F(Feedback, APayingBoxSendsCoinsToTheMoneyIconAndShowsWhatItPaid) {
  Boot();
  ClearWorkers();  // no worker pays: the box's pay is the only change of the wallet
  FactoryManager& f = factory();
  f.boxMultp = 3;
  auto* box = world->FindObjectOfType<BoxController>();
  ASSERT_NE(box, nullptr);
  box->Filled();
  double paid = 0;
  // Ends with the frame that launches the coins. Each round overwrites the amount, so what remains
  // is the wallet's change in that frame alone: a wallet going 50, 50, 80 leaves 0 and then 30.
  for (int i = 0; i < 60 * 3 && fx().flights().empty(); ++i) {
    const double before = f.money;
    Frames(1);
    paid = f.money - before;
  }
  ASSERT_EQ(fx().flights().size(), 1u) << "the box paid no coins";
  // Refers into the effects' list, so all reads of the flight come before the two seconds below,
  // in which it is removed.
  const engine::Effects::Flight& coins = fx().flights()[0];
  EXPECT_EQ(coins.target.get(), &gm().moneyImage->gameObject());
  EXPECT_EQ(coins.sprite, "coin");
  EXPECT_GT(coins.count, 1);
  EXPECT_GT(paid, 0);
  EXPECT_EQ(LabelsReading("+" + FactoryManager::PriceLabel(paid)), 1)
      << "labels: " << ::testing::PrintToString(LabelTexts());
  Seconds(2);
  EXPECT_TRUE(fx().flights().empty()) << "the coins land and are gone";
}

struct Purchase {
  // Serves as the test's name suffix as well as the failure text, so it must be unique in the
  // suite and made of letters, digits or underscores.
  const char* what;
  // Makes the purchase and lets it play out; what was bought.
  engine::GameObject* (*buy)(MainSceneFixture&);
};

// GoogleTest finds this through the argument's namespace; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const Purchase& p, std::ostream* os) { *os << p.what; }

class Purchased : public Feedback, public ::testing::WithParamInterface<Purchase> {};

TEST_P(Purchased, WhatWasBoughtSquashesAsItLandsAndThenRests) {
  Boot();
  factory().money = 1e6;
  engine::GameObject* bought = GetParam().buy(*this);
  ASSERT_NE(bought, nullptr) << GetParam().what;
  // The squash must still be running when the purchase function returns, so settling a purchase
  // may not outlast it.
  EXPECT_NE(fx().SquashOf(*bought), nullptr) << GetParam().what;
  // The effect keeps the squash to itself. Were it written into the transform, the scale here
  // would differ from 1 and drawing would change the game's own state.
  EXPECT_EQ(bought->transform().localScale(), engine::Vec3(1)) << GetParam().what << ": the transform is left alone";
  Seconds(1);
  EXPECT_EQ(fx().SquashOf(*bought), nullptr) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Purchases, Purchased,
    ::testing::Values(Purchase{"Worker",
                               [](MainSceneFixture& t) -> engine::GameObject* {
                                 // Taken before the purchase, which fills the first empty slot;
                                 // afterwards the front of the list is a different slot.
                                 SlotManager* slot = t.factory().EmptySlot.at(0);
                                 t.factory().AddOperator();
                                 t.SettlePurchases();
                                 return &slot->Operator()->gameObject();
                               }},
                      Purchase{
                          "Stand",
                          [](MainSceneFixture& t) -> engine::GameObject* {
                            t.factory().AddStand();
                            t.SettlePurchases();
                            // Read after settling, when the value is already the index of the new
                            // stand.
                            return &t.factory().Stand.at(static_cast<size_t>(t.factory().StandValue))->gameObject();
                          }},
                      Purchase{"Merge",
                               [](MainSceneFixture& t) -> engine::GameObject* {
                                 // With the floor cleared, the only Laser found afterwards is the
                                 // one merged from these three Machines.
                                 t.ClearWorkers();
                                 t.Place(Tier::Machine, {0, 1, 2});
                                 t.factory().Upgrade();
                                 t.SettlePurchases();
                                 for (SlotManager* s : t.factory().OpLaserActiveSlot())
                                   return &s->TierObject(Tier::Laser)->gameObject();
                                 // No Laser means the merge did not happen; the test's null check
                                 // then fails with the case's name.
                                 return nullptr;
                               }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Feedback, EachTierIsNamedOverItsFirstWorkerOnly) {
  Boot();
  ClearWorkers();
  Place(Tier::Hexa, {0, 1});
  Frames(1);
  EXPECT_EQ(LabelsReading("Hexa"), 1) << "two workers appeared together: one name";
  Place(Tier::Press, {2});
  Frames(1);
  EXPECT_EQ(LabelsReading("Press"), 1);
  // The first name has to be gone before another Hexa is placed, or a label still up could be
  // mistaken for a new one.
  Seconds(5);
  EXPECT_EQ(LabelsReading("Hexa"), 0) << "the name goes after a while";
  Place(Tier::Hexa, {3});
  Frames(1);
  EXPECT_EQ(LabelsReading("Hexa"), 0) << "a later worker of a named tier is not named again";
}

// Forwards to a memory store and writes down every change made to it, in order.
class RecordingStore : public SharedStore {
 public:
  RecordingStore() : SharedStore(engine::MakeMemoryPreferenceStore()) {}
  // Doubles are logged with the six decimals of std::to_string, so the log compares them as text
  // to that precision.
  void SetInt(const std::string& k, int v) override { Log(k, std::to_string(v)), SharedStore::SetInt(k, v); }
  void SetFloat(const std::string& k, double v) override { Log(k, std::to_string(v)), SharedStore::SetFloat(k, v); }
  void SetString(const std::string& k, const std::string& v) override { Log(k, v), SharedStore::SetString(k, v); }
  void DeleteKey(const std::string& k) override { Log(k, "deleted"), SharedStore::DeleteKey(k); }
  std::vector<std::string> writes;

 private:
  void Log(const std::string& k, const std::string& v) { writes.push_back(k + "=" + v); }
};

// Holds its own copy of the writes, so the first run's result outlives the world and store that
// the second run replaces.
struct Played {
  std::vector<std::string> writes;
  FloorSnapshot floor;
};

// Not built on the fixture above, which always draws: here each run chooses.
struct FeedbackLeavesTheGameAlone : MainSceneFixture {
  // Plays a fixed minute with purchases, payouts and taps, drawn or not.
  Played Play(bool drawnRun) {
    // The old world goes before the process-wide state is reset, so that nothing of the first run
    // reaches the second.
    world.reset();
    ResetProcess();
    auto recording = std::make_shared<RecordingStore>();
    // In place before Boot(), so the writes made while loading are compared too. The local pointer
    // keeps the recorder's own type, which the log is read through at the end.
    store = recording;
    drawn = drawnRun;
    Boot();
    factory().money = 5000;
    gm().AddOperator();
    Seconds(10);
    factory().AddStand();
    Seconds(20);
    factory().LineState().tapSpeed += 3;
    Seconds(30);
    return {recording->writes, factory().Snapshot()};
  }
};

TEST_F(FeedbackLeavesTheGameAlone, ADrawnRunPlaysAndSavesExactlyAsAHeadlessOne) {
  // The drawn run comes last because the label check below looks at the world that the latest run
  // left standing.
  const Played headless = Play(false);
  const Played drawnRun = Play(true);
  EXPECT_FALSE(world->effects().labels().empty()) << "the drawn run showed its payments";
  EXPECT_EQ(drawnRun.writes, headless.writes);
  EXPECT_EQ(drawnRun.floor.money, headless.floor.money);
  EXPECT_EQ(drawnRun.floor.workers, headless.floor.workers);
  EXPECT_EQ(drawnRun.floor.paid, headless.floor.paid);
}

}  // namespace
}  // namespace gametest
