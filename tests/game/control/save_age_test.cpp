// How old the save can be when a kill comes: the frames' writes are committed as each frame ends,
// so a kill loses only what was earned since the floor last saved (its product spawns, purchases
// and moves). Each bot plays a long game frame by frame, and after every frame the saved wallet is
// compared with the live one: the longest stretch of play the save lags behind is what a kill at the
// worst moment loses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/control/AutoPlayer.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

constexpr double kMostSecondsLost = 2 + 2 * kFrame;  // the resting spawn interval, and the frame of the kill
constexpr double kPlayed = 3 * 60 * 60;              // into the fourth factory for the greedy bot

struct SaveAge : MainSceneFixture, ::testing::WithParamInterface<AutoPlayPolicy::Style> {};

TEST_P(SaveAge, AKillAtAnyFrameLosesAtMostTheLastTwoSecondsOfPlay) {
  Boot();
  engine::GameObject& o = world->CreateObject("Bot");
  world->DontDestroyOnLoad(o);
  o.AddComponent<AutoPlayer>(AutoPlayPolicy::Of(GetParam(), 1));
  double age = 0, worst = 0;
  double saved = store->GetFloat("MainMoney");
  for (double t = 0; t < kPlayed; t += kFrame) {
    Frames(1);
    const double now = store->GetFloat("MainMoney");
    const FactoryManager* floor = gm()._currentFactory;
    if (now != saved || (floor && now == floor->money))
      age = 0;
    else
      age += kFrame;
    saved = now;
    worst = std::max(worst, age);
  }
  std::printf("save age, %s bot: at most %.2f s of %.0f minutes of play behind\n", AutoPlayPolicy::NameOf(GetParam()),
              worst, kPlayed / 60);
  EXPECT_LE(worst, kMostSecondsLost);
}

INSTANTIATE_TEST_SUITE_P(Bots, SaveAge,
                         ::testing::Values(AutoPlayPolicy::Style::Greedy, AutoPlayPolicy::Style::Idle,
                                           AutoPlayPolicy::Style::Ads),
                         [](const auto& info) { return std::string(AutoPlayPolicy::NameOf(info.param)); });

}  // namespace
}  // namespace gametest
