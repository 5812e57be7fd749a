// The autoplay bot: plays the main scene through the same input a player uses. It presses the
// purchase buttons that are enabled (cheapest first), taps the line, declines the offer popups
// it does not take and moves on to the next factory once its button is enabled.
#pragma once

#include <cstdint>
#include <random>

#include "game/control/AutoPlayPolicy.h"
#include "platform/engine.h"

class GameManager;

class AutoPlayer : public engine::ComponentOf<AutoPlayer> {
 public:
  explicit AutoPlayer(AutoPlayPolicy policy = {});

  void Update() override;
  const AutoPlayPolicy& policy() const { return policy_; }

  // What the bot has done so far (the simulator reports them).
  int64_t presses() const { return presses_; }
  int64_t taps() const { return taps_; }

 private:
  // One look at the screen: at most one button press.
  void Look();
  bool DeclineOfferPopup(GameManager& gm);
  bool MoveOn(GameManager& gm);
  bool BuyCheapest(GameManager& gm);
  void Press(engine::Button& button);
  void Tap();
  // The scene's controller and tap area, found again after every scene load.
  GameManager* Controller();
  engine::Collider* TapArea();
  // A wait around mean seconds, jittered by the seed so that looks and taps do not beat in step.
  double Jittered(double mean);

  AutoPlayPolicy policy_;
  std::mt19937 random_;
  engine::Ref<GameManager> controller_;
  engine::Ref<engine::Collider> tapArea_;
  double untilLook_ = 0;
  double untilTap_ = 0;
  int64_t presses_ = 0;
  int64_t taps_ = 0;
};
