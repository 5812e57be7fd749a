// The alternate floor sounds like the main one: a worker placed, a stand raised and a merge are
// heard as each appears.
#include "tests/game/RecordingAudio.h"
#include "tests/game/factory/AlterSceneFixture.h"

namespace gametest {
namespace {

struct AlterSounds : AlterSceneFixture {
  RecordedSound recorded;
  SoundRecord& sound = recorded.record;
};

TEST_F(AlterSounds, EachPurchaseIsHeardAsItsAnimationShowsIt) {
  Boot();
  FactoryManagerV2& f = floor();
  f.money = 1e6;
  f.AddOperator();
  EXPECT_TRUE(sound.Names().empty()) << "a request waits for the frame update";
  Settle();
  EXPECT_EQ(sound.Names(), std::vector<std::string>{"worker"});
  f.AddStand();
  Settle();
  EXPECT_EQ(sound.Last(), "stand");
  Place(Tier::Operator, {1, 2});
  f.Upgrade();
  Settle();
  EXPECT_EQ(sound.Names(), (std::vector<std::string>{"worker", "stand", "merge"}));
}

}  // namespace
}  // namespace gametest
