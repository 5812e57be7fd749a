// The turn trigger handing a product from conveyor piece to conveyor piece.
#include <gtest/gtest.h>

#include <cmath>

#include "LineFixture.h"

namespace {
using linetest::kFrame;
using linetest::LineFixture;

struct TurnTest : LineFixture {
  ProductController* product = nullptr;
  MoveTriggerController* turn = nullptr;
  void SetUp() override {
    // Starts 0.3 off the centre line of the pieces below, running along world -Z at 2 per second.
    product = &MakeProduct({0.3f, 0, 0});
    turn = product->transform().GetChild(7)->gameObject().GetComponent<MoveTriggerController>();
    Frames(2);
  }
  // Runs frames until the product belongs to piece; false if that never happens within 2 s.
  bool UntilOn(const engine::GameObject& piece) {
    for (int i = 0; i < 120; ++i) {
      if (product->transform().parent() == &piece.transform()) return true;
      Frames(1);
    }
    return false;
  }
  engine::Transform& T() const { return product->transform(); }
};

TEST_F(TurnTest, APieceAcrossTheWayTakesTheProductOverAndTurnsItOntoItsCentreLine) {
  // Runs along world +X, centre line at z = -1: its local -Z is world +X.
  engine::GameObject& piece = MakePiece({-1, 0, -1}, -90);
  ASSERT_TRUE(UntilOn(piece));
  EXPECT_GT(std::abs(T().localPosition().x), 0.3f);  // kept its world place when it was taken over
  Seconds(0.4 + kFrame);
  EXPECT_NEAR(T().localPosition().x, 0, 1e-4);
  EXPECT_NEAR(T().position().z, -1, 1e-4);
  EXPECT_NEAR(T().localEulerAngles().y, 0, 1e-3);
  const engine::Vec3 p0 = T().position();
  Seconds(0.5);
  EXPECT_NEAR(T().position().x - p0.x, 1, 0.05);  // now along the piece
  EXPECT_NEAR(T().position().z, -1, 1e-4);
}

TEST_F(TurnTest, TheSlideTakesTheEconomysTurnTimeAndHalfOfItDuringTheSpeedBoost) {
  EXPECT_FLOAT_EQ(turn->turnTime, 0.4f);
  gm->rewardSpeedMultp = 2;
  Frames(1);
  EXPECT_FLOAT_EQ(turn->turnTime, 0.2f);
}

TEST_F(TurnTest, DuringTheSpeedBoostTheSlideEndsSoonerThanTheTurn) {
  gm->rewardSpeedMultp = 2;
  Frames(1);
  engine::GameObject& piece = MakePiece({-1, 0, -1}, -90);
  ASSERT_TRUE(UntilOn(piece));
  Seconds(0.2 + kFrame);
  EXPECT_NEAR(T().localPosition().x, 0, 1e-4);
  EXPECT_GT(std::abs(T().localEulerAngles().y), 1);  // the turn takes 0.35 s whatever the boost
  Seconds(0.15);
  EXPECT_NEAR(T().localEulerAngles().y, 0, 1e-3);
}

TEST_F(TurnTest, ASecondPieceDuringTheSlideTakesTheProductAgainAndStartsANewSlide) {
  engine::GameObject& first = MakePiece({0, 0, -0.3f}, 0);
  engine::GameObject& second = MakePiece({-1, 0, -1.2f}, -90);
  ASSERT_TRUE(UntilOn(first));
  ASSERT_TRUE(UntilOn(second));
  EXPECT_GT(std::abs(T().localPosition().x), 0.1f);
  Seconds(0.4 + kFrame);
  EXPECT_NEAR(T().localPosition().x, 0, 1e-4);
  EXPECT_NEAR(T().position().z, -1.2f, 1e-4);  // on the second piece's centre line
}

TEST_F(TurnTest, CollidersThatAreNoStandPieceAreIgnored) {
  engine::GameObject& rail = MakePiece({-1, 0, -1}, -90);
  rail.SetTag("Rail");
  Seconds(1);
  EXPECT_EQ(T().parent(), nullptr);
  EXPECT_NEAR(T().position().x, 0.3f, 1e-5);
}

}  // namespace
