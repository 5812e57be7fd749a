// The game's sounds on the real main scene: each purchase, payout, popup and boost is heard when
// it happens, a bot's run raises one sound for each, the music loops under the game, and the mute
// button silences it all with its choice kept in the save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/control/AutoPlayer.h"
#include "game/control/MuteButton.h"
#include "game/line/RunTally.h"
#include "tests/game/MainSceneFixture.h"
#include "tests/game/RecordingAudio.h"

namespace gametest {
namespace {

struct Sounds : MainSceneFixture {
  RecordedSound recorded;
  // Refers into the member above, so the two must stay declared in this order.
  SoundRecord& sound = recorded.record;

  // Looks the button up on each call, because a restart builds a new world and a kept pointer
  // would dangle. It does not check for null, so assert that the button exists before the first
  // use.
  MuteButton& Mute() { return *world->FindObjectOfType<MuteButton>(); }
  // The press goes through the world's input as a player's would, and the frame after it lets the
  // game respond.
  void Press(engine::Button& b) {
    world->input().PressButton(b);
    Frames(1);
  }
};

TEST_F(Sounds, EachPurchaseIsHeardAsWhatWasBoughtAppears) {
  Boot();
  factory().money = 1e6;
  gm().AddStand();
  EXPECT_EQ(sound.Names(), std::vector<std::string>{"stand"}) << "the stand shows in the frame it is bought";
  SettlePurchases();
  gm().AddOperator();
  EXPECT_EQ(sound.Last(), "worker");
  SettlePurchases();
  Place(Tier::Operator, {1, 2});
  gm().Upgrade();
  // Shorter than the walk of a merge, whose sound belongs to its end and not to the purchase.
  Seconds(0.3);
  EXPECT_EQ(sound.Count("merge"), 0) << "the two are still walking to the third";
  SettlePurchases();
  EXPECT_EQ(sound.Names(), (std::vector<std::string>{"stand", "worker", "merge"}));
  gm().AddFreeOperator();
  EXPECT_EQ(sound.Last(), "worker") << "a granted worker arrives as a bought one";
}

TEST_F(Sounds, APaidBoxIsHeardAndItsCoinsLandWithTheirsWhenTheirFlightEnds) {
  Boot();
  // One product short of a full box, so the first payout comes soon.
  factory().productBoxCount = static_cast<float>(factory().boxCapacity - 1);
  // Stops in the frame of the first payout, or after 3600 frames. Stopping at once keeps the box
  // and its coins as the last two sounds raised, which the checks below rely on.
  for (int i = 0; i < 60 * 60 && RunTally::earnedBy(RunTally::Source::Boxes) == 0; ++i) Frames(1);
  ASSERT_GT(RunTally::earnedBy(RunTally::Source::Boxes), 0) << "no box paid in a minute";
  ASSERT_GE(sound.raised.size(), 2u);
  const Raised& box = sound.raised[sound.raised.size() - 2];
  const Raised& coin = sound.raised.back();
  EXPECT_EQ(box.name, "box");
  EXPECT_EQ(box.delay, 0);
  EXPECT_EQ(coin.name, "coin");
  EXPECT_FLOAT_EQ(coin.delay, 1.1f) << "the coins fly to the money counter for 1.1 s";
  // Both are raised at the same moment; only the delay handed over with the coin sets them apart.
  EXPECT_EQ(coin.at, box.at);
}

TEST_F(Sounds, TheOfferPopupsOpenWithASoundAndEachBoostIsHeardStartingAndRunningOut) {
  Boot();
  factory().money = 0;  // every purchase is turned down; the counts toward the popups advance
  for (int i = 0; i < 6; ++i) gm().AddOperator();
  ASSERT_TRUE(boost("x2").tab->activeSelf());
  // The list holds the popup's sound alone, so purchases that are turned down must be silent.
  EXPECT_EQ(sound.Names(), std::vector<std::string>{"offer"});
  gm().x2Price2();
  EXPECT_EQ(sound.Last(), "boost-start");
  // Stops half a second before the boost's end, and the next wait goes half a second past it.
  Seconds(boost("x2")._bustTimeValue - 0.5);
  EXPECT_EQ(sound.Count("boost-end"), 0);
  Seconds(1);
  EXPECT_EQ(sound.Names(), (std::vector<std::string>{"offer", "boost-start", "boost-end"}));
  gm().x4Speed();
  gm().x4Speed();  // granted again while it runs: one boost, that ends once
  Seconds(boost("x4")._bustTimeValue + 1);
  // One start from the first boost and two from the repeated grant make 3; one end from each boost
  // makes 2.
  EXPECT_EQ(sound.Count("boost-start"), 3);
  EXPECT_EQ(sound.Count("boost-end"), 2);
}

TEST_F(Sounds, ABotsRunRaisesOneSoundForEachTapPurchaseAndPayout) {
  Boot();
  auto& bot = world->CreateObject("Bot").AddComponent<AutoPlayer>(AutoPlayPolicy::Of(AutoPlayPolicy::Style::Greedy));
  long payouts = 0;
  double paidByBoxes = 0;
  for (int frame = 0; frame < 3 * 60 * 60; ++frame) {
    Frames(1);
    const double now = RunTally::earnedBy(RunTally::Source::Boxes);
    // Adds one for each frame in which the box income rose, so the count equals the boxes paid as
    // long as no two pay in the same frame.
    payouts += now > paidByBoxes;
    paidByBoxes = now;
  }
  // The bot is stopped before settling so that it starts nothing new while the last purchases
  // finish. A merge sounds only at its end, and one still under way would leave the counts
  // unequal.
  bot.SetEnabled(false);
  SettlePurchases();
  const FloorSnapshot floor = factory().Snapshot();
  ASSERT_GT(floor.paid.workers, 3) << "the bot played";
  ASSERT_GT(payouts, 0);
  // Granted workers are added to the paid ones because both raise the same sound; merges and
  // stands are compared the same way.
  EXPECT_EQ(sound.Count("worker"), floor.paid.workers + floor.granted.workers);
  EXPECT_EQ(sound.Count("merge"), floor.paid.merges + floor.granted.merges);
  EXPECT_EQ(sound.Count("stand"), floor.paid.stands + floor.granted.stands);
  EXPECT_EQ(sound.Count("box"), payouts);
  EXPECT_EQ(sound.Count("coin"), payouts);
  EXPECT_EQ(sound.Count("tap"), bot.taps());
}

TEST_F(Sounds, TheMusicLoopsUnderTheGameAndGoesOnThroughAFactorySwitch) {
  Boot();
  EXPECT_EQ(sound.music, "music");
  // Marks the next factory as already reached, so the switch needs no money.
  SeedReached(1);
  gm().FactorySwitch();
  // Covers the one-frame delay, the reload and the new scene's first frame.
  Frames(3);
  EXPECT_EQ(sound.music, "music");
}

TEST_F(Sounds, TheMuteButtonSilencesTheGameAndTheSaveKeepsTheChoice) {
  Boot();
  ASSERT_TRUE(world->FindObjectOfType<MuteButton>()) << "the HUD has a mute button";
  // The record gains an entry each time the mute state is set, and start-up sets it once.
  EXPECT_EQ(sound.mutes, std::vector<bool>{false}) << "a new save plays";
  EXPECT_EQ(Mute().icon->sprite, MuteButton::kSoundSprite);
  Press(*Mute().gameObject().GetComponent<engine::Button>());
  EXPECT_EQ(sound.mutes, (std::vector<bool>{false, true}));
  EXPECT_EQ(Mute().icon->sprite, MuteButton::kMutedSprite);
  EXPECT_EQ(store->GetInt(MuteButton::kMutedKey), 1);
  // The recorder belongs to the fixture and outlives the world, so the list goes on: its third
  // entry comes from the new start reading the saved choice.
  Restart();
  EXPECT_EQ(sound.mutes, (std::vector<bool>{false, true, true})) << "the next run starts muted";
  EXPECT_EQ(Mute().icon->sprite, MuteButton::kMutedSprite);
  Press(*Mute().gameObject().GetComponent<engine::Button>());
  EXPECT_EQ(sound.mutes, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(store->GetInt(MuteButton::kMutedKey), 0);
  EXPECT_EQ(Mute().icon->sprite, MuteButton::kSoundSprite);
}

}  // namespace
}  // namespace gametest
