// A product's travel along its parent's -Z, its trail, and its fall into the box.
#include <gtest/gtest.h>

#include <ostream>

#include "LineFixture.h"

namespace {
using linetest::kFrame;
using linetest::LineFixture;

struct TravelTest : LineFixture {
  ProductController* product = nullptr;
  void SetUp() override {
    product = &MakeProduct();
    Frames(2);  // Start, then a frame that sets the speed
  }
  float Z() const { return product->transform().position().z; }
};

struct SpeedCase {
  const char* name;
  float tapSpeed;
  float speedBoost;
  float expected;  // units per second
};
inline void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class TravelSpeed : public TravelTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(TravelSpeed, FollowsTapsAndTheSpeedBoost) {
  factory->tapSpeed = GetParam().tapSpeed;
  GameManager::RewardSpeedMultp() = GetParam().speedBoost;
  Frames(1);  // the new speed is set at the end of this frame and used from the next
  const float z0 = Z();
  Frames(60);
  EXPECT_NEAR(z0 - Z(), GetParam().expected, 0.01);
}

// Travel uses speedUp only while the tap speed is above 1; exactly 1 still travels at speedDown.
INSTANTIATE_TEST_SUITE_P(Speeds, TravelSpeed,
                         testing::Values(SpeedCase{"Resting", 0, 1, 2}, SpeedCase{"TapOneIsStillSlow", 1, 1, 2},
                                         SpeedCase{"Tapping", 1.5f, 1, 4}, SpeedCase{"Boosted", 0, 2, 4},
                                         SpeedCase{"TappingAndBoosted", 2, 2, 8}),
                         [](const testing::TestParamInfo<SpeedCase>& i) { return i.param.name; });

TEST_F(TravelTest, TheTrailShowsWhileFastAndFadesAfterwards) {
  factory->tapSpeed = 1.5f;
  Frames(1);
  EXPECT_FLOAT_EQ(product->_trail->time, 0.15f);
  factory->tapSpeed = 0;
  Frames(1);
  EXPECT_NEAR(product->_trail->time, 0.15f * (1 - 10 * kFrame), 1e-5);
  Frames(30);
  EXPECT_LT(product->_trail->time, 0.001f);
  gm->rewardSpeedMultp = 2;
  Frames(1);
  EXPECT_FLOAT_EQ(product->_trail->time, 0.15f);
}

TEST_F(TravelTest, AWorkerOnTheWayProcessesTheProductOnce) {
  auto& worker = MakeWorker("Op1", {0, 0, -2});
  Seconds(2);
  EXPECT_DOUBLE_EQ(factory->money, 10);
  EXPECT_EQ(product->currentForm, 2);
  EXPECT_EQ(worker.gameObject().GetComponent<OperatorController>()->animString, "Working");
}

struct FallTest : TravelTest {
  engine::GameObject* box = nullptr;
  void SetUp() override {
    TravelTest::SetUp();
    box = &world.CreateObject("Box");
    box->SetTag("Box");
    box->transform().SetPosition({0, 0, -1});
    box->AddComponent<engine::BoxCollider>().size = engine::Vec3(2, 1, 0.2f);
  }
  // Frames until the product touches the box and starts to fall.
  void UntilFalling() {
    for (int i = 0; i < 120 && !product->falling; ++i) Frames(1);
    ASSERT_TRUE(product->falling);
  }
};

TEST_F(FallTest, AFallingProductRunsForwardAndDownAtTwiceItsSpeed) {
  UntilFalling();
  const engine::Vec3 p0 = product->transform().position();
  factory->tapSpeed = 2;  // a tap after the fall began changes nothing
  Frames(6);
  const engine::Vec3 p1 = product->transform().position();
  EXPECT_NEAR(p0.z - p1.z, 2 * 2 * 6 * kFrame, 1e-3);
  EXPECT_NEAR(p0.y - p1.y, 2 * 2 * 6 * kFrame, 1e-3);
  GameManager::RewardPriceMultp() = 2;
  Frames(1);
  EXPECT_DOUBLE_EQ(product->PaymentMultp, 2);
}

TEST_F(FallTest, HalfASecondIntoTheFallPhysicsTakesOver) {
  UntilFalling();
  auto* body = product->gameObject().GetComponent<engine::Rigidbody>();
  Seconds(0.45);
  EXPECT_TRUE(body->isKinematic);
  Seconds(0.1);
  EXPECT_FALSE(body->isKinematic);
}

TEST_F(FallTest, AProductWhoseBoxIsSwitchedOffWithinASecondIsDeactivatedNotDestroyed) {
  UntilFalling();
  engine::Ref<engine::GameObject> item(&product->gameObject());
  Seconds(0.7);
  box->SetActive(false);
  Seconds(0.4);
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->activeSelf());
}

TEST_F(FallTest, AProductThatMissesEveryFinishTriggerLeavesTheSceneWhenItsFallEnds) {
  UntilFalling();
  engine::Ref<engine::GameObject> item(&product->gameObject());
  Seconds(1.15);
  EXPECT_TRUE(item);
  Seconds(0.1);
  EXPECT_FALSE(item);
}

}  // namespace
