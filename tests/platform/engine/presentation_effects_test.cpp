// The world's presentation effects: kept only while a renderer draws the world, aged by real time
// whatever the time scale, dropped at the end of their life or with their object, and capped.
#include "tests/platform/engine/WorldFixture.h"

namespace enginetest {
namespace {

// The fixture's world starts with its effects not shown, so a test that wants them kept calls
// SetShown(true) first.
struct PresentationEffectsTest : WorldFixture {
  engine::Effects& fx() { return world.effects(); }
  engine::GameObject& Object() { return world.CreateObject("Bought"); }
  size_t Kept() { return fx().labels().size() + fx().flights().size() + fx().squashes().size(); }
  // Each effect gets a life of 1 second, so Kept() is 3 while all of them live and 0 once they
  // have ended.
  void RaiseOneOfEach(engine::GameObject& target) {
    fx().FloatLabel("+$5", {1, 2, 3}, {0, 1, 0, 1}, 1);
    fx().FlyTo({0, 0, 0}, target, "coin", 5, 1);
    fx().SquashObject(target, 1);
  }
};

TEST_F(PresentationEffectsTest, AWorldNobodyDrawsKeepsNothingItIsAskedToShow) {
  RaiseOneOfEach(Object());
  EXPECT_EQ(Kept(), 0u);
  EXPECT_FALSE(fx().FirstTime(3)) << "no first appearance is used up while nothing is shown";
  fx().SetShown(true);
  EXPECT_TRUE(fx().FirstTime(3));
}

TEST_F(PresentationEffectsTest, ALabelKeepsWhatItWasRaisedWith) {
  fx().SetShown(true);
  fx().FloatLabel("+$1.2K", {1, 2, 3}, {0, 1, 0, 1}, 0.8f);
  ASSERT_EQ(fx().labels().size(), 1u);
  const engine::Effects::Label& l = fx().labels()[0];
  EXPECT_EQ(l.text, "+$1.2K");
  EXPECT_EQ(l.position, engine::Vec3(1, 2, 3));
  // Exact comparison is fine, as the same float is stored without arithmetic; the age is 0 because
  // no frame has run.
  EXPECT_EQ(l.life, 0.8f);
  EXPECT_EQ(l.age, 0);
}

TEST_F(PresentationEffectsTest, ALabelRaisedUnderAKeyIsFoundByItUntilItEnds) {
  fx().SetShown(true);
  fx().FloatLabel("+$1", {0, 0, 0}, {1, 1, 1, 1}, 0.5f);
  // The returned pointer is compared only before any frame runs. Once the label has ended it must
  // not be used, so the later check asks by key.
  engine::Effects::Label* mine = fx().FloatLabel("+$2", {0, 0, 0}, {1, 1, 1, 1}, 0.5f, 7);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(fx().LabelOf(7), mine);
  EXPECT_EQ(fx().LabelOf(8), nullptr);
  EXPECT_EQ(fx().LabelOf(0), nullptr) << "a label raised under no key is nobody's";
  // At 60 frames a second, 30 frames make 0.5 s; one more keeps rounding from deciding the result.
  Frames(31);  // past its half second
  EXPECT_EQ(fx().LabelOf(7), nullptr) << "an ended label is not found";
  fx().SetShown(false);
  EXPECT_EQ(fx().FloatLabel("+$3", {0, 0, 0}, {1, 1, 1, 1}, 1, 7), nullptr) << "nothing is raised while nobody draws";
}

TEST_F(PresentationEffectsTest, EffectsLiveTheirLifeInRealTimeEvenWhileTheGameIsPaused) {
  fx().SetShown(true);
  RaiseOneOfEach(Object());
  // Ageing by scaled time would leave every age at 0 from here on.
  engine::Time::SetTimeScale(0);
  Frames(54);  // 0.9 s
  EXPECT_EQ(Kept(), 3u);
  // The age is a sum of 54 small steps, hence the tolerance.
  EXPECT_NEAR(fx().labels()[0].age, 0.9f, 1e-4);
  // 61 frames in all, about 1.02 s, just past the life of 1 second.
  Frames(7);
  EXPECT_EQ(Kept(), 0u);
}

TEST_F(PresentationEffectsTest, AFlightOrSquashEndsWithItsObject) {
  fx().SetShown(true);
  engine::GameObject& target = Object();
  RaiseOneOfEach(target);
  world.Destroy(target);
  // Two frames are about 0.03 s of a 1 second life, so the flight and the squash cannot have ended
  // by age.
  Frames(1);  // destroyed at the end of this frame, and so the effects are dropped by its next
  Frames(1);
  EXPECT_TRUE(fx().flights().empty());
  EXPECT_TRUE(fx().squashes().empty());
  EXPECT_EQ(fx().labels().size(), 1u) << "a label belongs to no object";
}

TEST_F(PresentationEffectsTest, SquashingAnObjectAgainStartsItsSquashOver) {
  fx().SetShown(true);
  engine::GameObject& o = Object();
  fx().SquashObject(o, 1);
  // Half of the squash's life: without a restart its age would be about 0.5, and a second entry
  // would make the size 2.
  Frames(30);
  fx().SquashObject(o, 1);
  ASSERT_EQ(fx().squashes().size(), 1u);
  ASSERT_NE(fx().SquashOf(o), nullptr);
  EXPECT_EQ(fx().SquashOf(o)->age, 0);
  EXPECT_EQ(fx().SquashOf(Object()), nullptr);
}

TEST_F(PresentationEffectsTest, ABusyLineDropsItsOldestLabelsInsteadOfGrowing) {
  fx().SetShown(true);
  // Five over the cap, with no frame run, so nothing ends by age: labels "0" to "4" are dropped,
  // "5" becomes the front and the newest stays at the back.
  const int raised = static_cast<int>(engine::Effects::kMaxLabels) + 5;
  for (int i = 0; i < raised; ++i) fx().FloatLabel(std::to_string(i), {0, 0, 0}, {1, 1, 1, 1}, 1);
  ASSERT_EQ(fx().labels().size(), engine::Effects::kMaxLabels);
  EXPECT_EQ(fx().labels().front().text, "5");
  EXPECT_EQ(fx().labels().back().text, std::to_string(raised - 1));
}

TEST_F(PresentationEffectsTest, AMarkIsAFirstTimeOnceAndMarksOutsideTheRangeNever) {
  fx().SetShown(true);
  struct Ask {
    int mark;
    bool first;
  };
  // The asks share one state, so their order matters: 2 is new once and stays used after 5 is
  // marked. 63 is still accepted, while 64 and -1 are refused.
  for (const Ask& a :
       {Ask{2, true}, Ask{2, false}, Ask{5, true}, Ask{2, false}, Ask{63, true}, Ask{64, false}, Ask{-1, false}})
    EXPECT_EQ(fx().FirstTime(a.mark), a.first) << "mark " << a.mark;
  fx().Clear();
  EXPECT_TRUE(fx().FirstTime(2)) << "a cleared list forgets its marks";
}

}  // namespace
}  // namespace enginetest
