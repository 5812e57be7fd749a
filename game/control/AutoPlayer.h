// The autoplay bot: plays the open floor (the main scene's, or the alternate scene's) through the
// player's own input (buttons, taps on the line), cheapest purchase first by the floor's snapshot,
// then the next factory; rewarded offers only with an ad layer.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "game/control/AutoPlayPolicy.h"
#include "platform/engine.h"

class GameManager;
struct FloorSnapshot;

class AutoPlayer : public engine::ComponentOf<AutoPlayer> {
 public:
  explicit AutoPlayer(AutoPlayPolicy policy = {});

  void Update() override;
  const AutoPlayPolicy& policy() const { return policy_; }
  // Tells the bot whether rewarded ads can be shown now; without it (or while it says no) the bot
  // declines every offer, whatever its policy.
  void SetAdLayer(std::function<bool()> adsReady) { adsReady_ = std::move(adsReady); }

  // What the bot has done so far (the simulator reports them).
  int64_t presses() const { return presses_; }
  int64_t taps() const { return taps_; }

 private:
  // One look at the screen: at most one button press.
  void Look();
  // Answers an open offer popup: "Accept" when the bot takes rewarded offers now, else "Decline".
  bool AnswerOfferPopup(GameManager& gm);
  // Presses a shown free-offer or boost button, when the bot takes rewarded offers now.
  bool TakeRewardedOffer(GameManager& gm);
  bool TakesOffersNow() const;
  bool MoveOn(GameManager& gm);
  // Presses the cheapest enabled purchase of the open floor within the spending ceiling.
  bool BuyCheapest(GameManager& gm, const FloorSnapshot& floor);
  // The highest price the bot pays now: a share of the locked next factory's price, or no limit.
  double SpendingCeiling(const GameManager& gm) const;
  void Press(engine::Button& button);
  void Tap();
  // The scene's controller and tap area, found again after every scene load.
  GameManager* Controller();
  engine::Collider* TapArea();
  // A wait around mean seconds, jittered by the seed so that looks and taps do not beat in step.
  double Jittered(double mean);

  AutoPlayPolicy policy_;
  std::function<bool()> adsReady_;
  std::mt19937 random_;
  engine::Ref<GameManager> controller_;
  engine::Ref<engine::Collider> tapArea_;
  double untilLook_ = 0;
  double untilTap_ = 0;
  int64_t presses_ = 0;
  int64_t taps_ = 0;
};
