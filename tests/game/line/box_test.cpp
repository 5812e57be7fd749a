// The box cycle: counting products, the multiplier by form, closing a full box, its label and
// its payout of the next box's capacity times the multiplier.
#include <gtest/gtest.h>

#include "LineFixture.h"
#include "game/line/Limits.h"

namespace {
using linetest::LineFixture;

// A box with the child layout the controller relies on: a visual root with the replacement box,
// the filled box (animator, burst), two idle visuals and the label holder; the finish trigger.
struct BoxTest : LineFixture {
  BoxController* box = nullptr;
  FinishManager* finish = nullptr;
  engine::Collider* finishTrigger = nullptr;
  engine::Text* label = nullptr;
  engine::GameObject* filled = nullptr;
  engine::ParticleSystem* burst = nullptr;

  // The camera's second child, the anchor at height 8, is where the filled box is expected to fly,
  // and animSize 1.5 is the scale it should have there. The children of "Visual" are created in
  // the order in which Visual(i) looks them up, so a new child belongs after them or the indexes
  // shift. The closing frame lets the components start before a test touches them.
  void SetUp() override {
    engine::GameObject& camera = world.CreateObject("Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<engine::Camera>();
    world.CreateObject("Stand-in", &camera.transform());
    world.CreateObject("Anchor", &camera.transform()).transform().SetLocalPosition({0, 8, 0});

    engine::GameObject& root = world.CreateObject("Box");
    root.SetTag("Box");
    root.transform().SetPosition({0, 0, -10});
    box = &root.AddComponent<BoxController>();
    box->animator = &root.AddComponent<engine::Animator>();
    box->animSize = 1.5f;
    engine::Transform& visual = world.CreateObject("Visual", &root.transform()).transform();
    // The replacement waits 50 below the box. The fill sequence has to bring it back to this same
    // offset when it ends.
    world.CreateObject("Replacement", &visual).transform().SetLocalPosition({0, -50, 0});
    filled = &world.CreateObject("Filled", &visual);
    filled->AddComponent<engine::Animator>();
    burst = &world.CreateObject("Burst", &filled->transform()).AddComponent<engine::ParticleSystem>();
    filled->SetActive(false);
    world.CreateObject("IdleA", &visual);
    world.CreateObject("IdleB", &visual);
    engine::GameObject& holder = world.CreateObject("LabelHolder", &visual);
    label = &world.CreateObject("Label", &holder.transform()).AddComponent<engine::Text>();
    engine::GameObject& trigger = world.CreateObject("Finish", &root.transform());
    finishTrigger = &trigger.AddComponent<engine::BoxCollider>();
    finish = &trigger.AddComponent<FinishManager>();
    Frames(1);
  }

  // A product of this form arriving at the finish trigger; returns a handle to it.
  engine::Ref<engine::GameObject> Arrive(int form) {
    // The product is created away from the box and handed to the trigger directly, so counting
    // does not depend on physics or on frames. Its form is set by hand, which spares the tests a
    // worker. The returned handle turns false once the product is destroyed.
    ProductController& p = MakeProduct({0, 5, 0});
    p.currentForm = form;
    finish->OnTriggerEnter(*p.gameObject().GetComponent<engine::Collider>());
    return engine::Ref<engine::GameObject>(&p.gameObject());
  }
  // Indexes follow the creation order in SetUp: 0 is the replacement, 1 the filled box, 2 and 3
  // the idle visuals, 4 the label holder.
  engine::Transform* Visual(int i) const { return box->transform().GetChild(0)->GetChild(i); }
};

// The product that finds the box full closes it and is not counted itself, so the new box starts
// at 0. The step x is raised to 20 and added to the capacity: 10 + 20 = 30. Both values are saved
// at once, under "X" and "BoxCapacity".
TEST_F(BoxTest, TenProductsFillABoxOfTenAndTheEleventhClosesIt) {
  for (int i = 0; i < 10; ++i) Arrive(2);
  Frames(1);
  EXPECT_EQ(label->text, "10/10");
  EXPECT_EQ(box->animator->lastTrigger, "Idle");
  EXPECT_EQ(box->animator->triggerCount, 20);  // "Blob" then "Idle" for each

  Arrive(2);
  Frames(1);
  EXPECT_EQ(factory->boxCapacity, 30);
  EXPECT_EQ(factory->x, 20);
  EXPECT_EQ(factory->productBoxCount, 0);
  EXPECT_EQ(label->text, "0/30");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("X"), 20);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BoxCapacity"), 30);
  EXPECT_EQ(box->animator->triggerCount, 20);  // the closing product is not counted
  EXPECT_EQ(RunTally::boxes(), 1);
}

// With capacity 0 the empty box already counts as full, so the first arrival closes it. The step
// is raised by 20 before it is added: 0 + 20 = 20, 20 + 40 = 60, 60 + 60 = 120, 120 + 80 = 200.
TEST_F(BoxTest, EachClosingGrowsTheCapacityTwentyMoreThanTheOneBefore) {
  factory->boxCapacity = 0;
  const int expected[] = {20, 60, 120, 200};
  for (int capacity : expected) {
    Arrive(1);
    EXPECT_EQ(factory->boxCapacity, capacity);
    // Closing sets the count back to 0, so the box is filled by hand to make the next arrival
    // close it too.
    factory->productBoxCount = static_cast<float>(factory->boxCapacity);
  }
}

// A corrupted save can hand over any capacity and step; closing such a box must not overflow them.
TEST_F(BoxTest, ABoxAtTheLargestCapacityClosesWithoutOverflowingAndPaysAFiniteAmount) {
  // Capacity and step both start at the limit, so a plain sum would pass it. Both must stay at
  // kCountMax, in the save as well. The payout is computed as a double: the unchanged capacity
  // times 11.
  factory->boxCapacity = kCountMax;
  factory->x = kCountMax;
  factory->productBoxCount = static_cast<float>(kCountMax);
  factory->boxMultp = 11;
  Arrive(6);
  EXPECT_EQ(factory->x, kCountMax);
  EXPECT_EQ(factory->boxCapacity, kCountMax);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("BoxCapacity"), kCountMax);
  Seconds(1.5);
  EXPECT_DOUBLE_EQ(factory->money, 11.0 * kCountMax);
}

// Ten products of form 3 leave the multiplier at 5, and the eleventh closes the box and raises the
// capacity to 30. The checks at 1.35 s and 1.45 s bracket the payout at 1.4 s, which is 30 * 5 =
// 150.
TEST_F(BoxTest, ThePayoutComesAtOnePointFourSecondsAndPaysTheNextBoxsCapacity) {
  for (int i = 0; i < 10; ++i) Arrive(3);  // multiplier 5
  const double before = factory->money;
  Arrive(3);
  Seconds(1.35);
  EXPECT_DOUBLE_EQ(factory->money, before);
  Seconds(0.1);
  EXPECT_DOUBLE_EQ(factory->money, before + 30 * 5);
  EXPECT_DOUBLE_EQ(RunTally::earned(), 30 * 5);
  EXPECT_EQ(burst->playCount, 1);
}

// The multiplier is read when the payout falls due, not when the box closes. The form 6 product
// arrives at 1.0 s, before the payout at 1.4 s, so the closed box pays 30 * 11 = 330.
TEST_F(BoxTest, AProductCountedDuringThePayoutSetsTheMultiplierItUses) {
  factory->productBoxCount = 10;
  Arrive(1);
  Seconds(1.0);
  Arrive(6);  // counted into the new box: multiplier 11
  Seconds(0.5);
  EXPECT_DOUBLE_EQ(factory->money, 30 * 11);
}

// Three moments of the sequence are checked. At 0.3 s the filled box and the replacement are shown
// and the idle visuals hidden, with no trigger fired yet. At 0.45 s the filled box is at the
// anchor in full size and has played "Fill". By 2.95 s visibility, positions and scale are as
// before, so the next box can run the same sequence.
TEST_F(BoxTest, TheFillSequenceFliesTheFilledBoxAwayAndPutsEverythingBack) {
  factory->productBoxCount = 10;
  factory->boxMultp = 1;
  Arrive(0);
  Seconds(0.3);
  EXPECT_TRUE(filled->activeSelf());
  EXPECT_TRUE(Visual(0)->gameObject().activeSelf());
  EXPECT_FALSE(Visual(2)->gameObject().activeSelf());
  EXPECT_FALSE(Visual(3)->gameObject().activeSelf());
  EXPECT_EQ(filled->GetComponent<engine::Animator>()->lastTrigger, "");
  Seconds(0.15);
  EXPECT_NEAR(filled->transform().position().y, 8, 1e-4);  // at the screen anchor
  EXPECT_EQ(filled->transform().localScale(), engine::Vec3(1.5f));
  EXPECT_EQ(filled->GetComponent<engine::Animator>()->lastTrigger, "Fill");
  Seconds(2.5);
  EXPECT_FALSE(filled->activeSelf());
  EXPECT_FALSE(Visual(0)->gameObject().activeSelf());
  EXPECT_TRUE(Visual(2)->gameObject().activeSelf());
  EXPECT_EQ(filled->transform().position(), box->transform().position());
  EXPECT_EQ(filled->transform().localScale(), engine::Vec3(1));
  EXPECT_EQ(Visual(0)->position(), box->transform().position() - engine::Vec3(0, 50, 0));
}

// Forms 1 to 6 give twice the form minus one, so form 4 gives 7. Form 0 comes last, after form 6,
// to show that it keeps the 11 already set. Seven products stay below the capacity of 10, so no
// box closes in between.
TEST_F(BoxTest, TheFormSetsTheMultiplierAndFormZeroLeavesIt) {
  const int forms[] = {1, 2, 3, 4, 5, 6, 0};
  const int multipliers[] = {1, 3, 5, 7, 9, 11, 11};
  for (int i = 0; i < 7; ++i) {
    Arrive(forms[i]);
    EXPECT_EQ(factory->boxMultp, multipliers[i]) << "form " << forms[i];
  }
  EXPECT_EQ(factory->productBoxCount, 7);
}

// Counting a product and closing a box with it are separate outcomes, and the product has to go in
// both. The handles are read after a frame, when the destruction has taken effect.
TEST_F(BoxTest, ArrivingProductsAreDestroyed) {
  auto counted = Arrive(2);
  factory->productBoxCount = 10;
  auto closing = Arrive(2);
  Frames(1);
  EXPECT_FALSE(counted);
  EXPECT_FALSE(closing);
}

// The stray has a collider but no ProductController, and that component is what makes an object
// count.
TEST_F(BoxTest, AnObjectThatIsNoProductIsNeitherCountedNorDestroyed) {
  engine::GameObject& other = world.CreateObject("Stray");
  auto& c = other.AddComponent<engine::BoxCollider>();
  engine::Ref<engine::GameObject> stray(&other);
  finish->OnTriggerEnter(c);
  Frames(1);
  EXPECT_TRUE(stray);
  EXPECT_EQ(factory->productBoxCount, 0);
}

// The box is switched off 0.5 s after closing, well before the payout is due at 1.4 s. The payout
// therefore must not depend on the box staying active, or the player would lose 30 * 3 = 90.
TEST_F(BoxTest, ABoxSwitchedOffBeforeItsPayoutStillPaysWhatItClosed) {
  factory->productBoxCount = 10;
  factory->boxMultp = 3;
  Arrive(2);
  Seconds(0.5);
  box->gameObject().SetActive(false);  // a newer stand was bought
  Seconds(1.2);
  EXPECT_DOUBLE_EQ(factory->money, 30 * 3);
}

// The label is at its peak scale of 1.4 after 0.2 s and exactly back at 1 by 0.35 s.
TEST_F(BoxTest, TheLabelPulsesWhenABoxIsClosed) {
  factory->productBoxCount = 10;
  Arrive(1);
  Seconds(0.2);
  EXPECT_NEAR(label->transform().localScale().x, 1.4f, 1e-4);
  Seconds(0.15);
  EXPECT_EQ(label->transform().localScale(), engine::Vec3(1));
}

// Here the contact comes from the running world, not from a direct call as in Arrive. The trigger
// sits at the origin of the box, which stands at z -10, the same point where the product is made.
TEST_F(BoxTest, TheFinishTriggerCountsAProductThatFallsIntoIt) {
  finishTrigger->transform().SetLocalPosition({0, 0, 0});
  ProductController& p = MakeProduct({0, 0, -10});
  engine::Ref<engine::GameObject> item(&p.gameObject());
  Frames(2);
  EXPECT_FALSE(item);
  EXPECT_EQ(factory->productBoxCount, 1);
}

}  // namespace
