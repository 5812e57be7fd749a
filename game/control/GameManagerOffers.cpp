// Purchases as the player and the rewarded ads make them: counting toward the free offers, the
// one-time offer popups and the interstitial wait; the boosts of the scene's list.
#include <algorithm>

#include "game/control/GameManager.h"
#include "game/factory/FactoryManager.h"
#include "game/line/GameSounds.h"
#include "game/line/OperatorController.h"

namespace {
constexpr int kFreeOfferAfter = 3;  // paid purchases before the free offers show
constexpr float kTimerTween = 0.2f;
// The boosts the game's own operations name (SpeedReward, x2Price, ...), by their saved keys.
constexpr const char* kSpeedKey = "x4";
constexpr const char* kPaymentKey = "x2";

// The handle is tested first, so a boost that was never started counts as not running.
bool Running(const engine::RoutineHandle& h) { return h && engine::World::Current().routines().Running(h); }
void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

// ---- purchases ----------------------------------------------------------------------------

void GameManager::AddOperator() {
  if (_currentFactory) _currentFactory->AddOperator();
  CountPaidPurchase();
}

void GameManager::Upgrade() {
  if (_currentFactory) _currentFactory->Upgrade();
  CountPaidPurchase();
}

void GameManager::AddStand() {
  if (_currentFactory) _currentFactory->AddStand();
  CountPaidPurchase();
}

// Of the purchases, paid or free, only this one can start the interstitial wait. Closing the
// offers also zeroes rewardValue, so the next free offer takes three more paid purchases.
void GameManager::AddFreeOperator() {
  if (_currentFactory) _currentFactory->AddFreeOperator();
  CloseReward();
  CountFreeOperatorForInterstitial();
  CountOffers();
}

void GameManager::UpgradeFree() {
  if (_currentFactory) _currentFactory->UpgradeFree();
  CloseReward();
  // Moves the shared interstitial count but never starts the wait, unlike a free operator.
  WrapInterstitialCount();
  CountOffers();
}

void GameManager::AddFreeStand() {
  if (_currentFactory) _currentFactory->AddFreeStand();
  CloseReward();
  CountOffers();
}

// AddFreeOperator has already closed the offers; closing them again changes nothing, and the same
// holds for the two rewards below.
void GameManager::OpReward() {
  AddFreeOperator();
  CloseReward();
}

void GameManager::UpReward() {
  UpgradeFree();
  CloseReward();
}

void GameManager::StandReward() {
  AddFreeStand();
  CloseReward();
}

void GameManager::CountPaidPurchase() {
  // Capped at three, the value at which Update opens the offers. LoadGame may already start it
  // there, in which case they show from the first frames on.
  if (rewardValue < kFreeOfferAfter) rewardValue += 1;
  WrapInterstitialCount();
  CountOffers();
}

// With a limit of 3 the count runs 1, 2, 3 and then back to 0, so a full cycle takes four
// purchases.
void GameManager::WrapInterstitialCount() {
  if (_interstitialAdValue < _interstitialAdValueLimit)
    _interstitialAdValue += 1;
  else
    _interstitialAdValue = 0;
}

// Walks the same cycle on the same counter, but the step that wraps also starts the wait. If a
// paid purchase finds the count at 3 instead, it wraps to 0 and that cycle passes without one.
void GameManager::CountFreeOperatorForInterstitial() {
  if (_interstitialAdValue < _interstitialAdValueLimit) {
    _interstitialAdValue += 1;
  } else {
    StartRoutine(ADSOpen());
    _interstitialAdValue = 0;
  }
}

void GameManager::CountOffers() {
  for (Boost& b : boosts) CountOffer(b);
}

// Each popup opens once per store: once its key is saved the offer is counted no more, in this
// run (the count passes offerAt) or any later one.
void GameManager::CountOffer(Boost& b) {
  if (engine::PlayerPrefs::GetInt(b.key) == 1) return;
  if (b.offerValue < b.offerAt) {
    b.offerValue += 1;
  } else if (b.offerValue == b.offerAt) {
    Show(b.tab, true);
    sounds::Play(sounds::kOffer);
    GameButtonClose();
    engine::PlayerPrefs::SetInt(b.key, 1);
    b.offerValue += 1;
  }
}

// ---- free-offer buttons -------------------------------------------------------------------

void GameManager::ShowRewardButton(engine::Button* button, bool on) {
  if (!button) return;
  // The button's own object stays active; the component, its image and its first child are
  // switched instead. Further children are not touched.
  button->SetEnabled(on);
  if (button->image) button->image->SetEnabled(on);
  if (button->transform().childCount() > 0) button->transform().GetChild(0)->gameObject().SetActive(on);
}

void GameManager::OpenReward() {
  if (!_currentFactory) return;
  // A free offer appears just for a purchase the factory currently reports as not buyable.
  ShowRewardButton(RewardOpButton, !_currentFactory->canBuyOp);
  ShowRewardButton(RewardUpButton, !_currentFactory->canBuyUp);
  ShowRewardButton(RewardStandButton, !_currentFactory->canBuyStand);
}

void GameManager::CloseRewardUpdate() {
  ShowRewardButton(RewardOpButton, false);
  ShowRewardButton(RewardUpButton, false);
  ShowRewardButton(RewardStandButton, false);
}

// The count must drop as well: with rewardValue still at 3, the next Update would show the buttons
// again.
void GameManager::CloseReward() {
  rewardValue = 0;
  CloseRewardUpdate();
}

void GameManager::AddRewardOnClick() { CloseReward(); }

void GameManager::GameButtonClose() {
  CloseReward();
  Show(_gameCanvas, false);
}

void GameManager::CallInterstitialAd() {}

// ---- boosts -------------------------------------------------------------------------------

void GameManager::AddBoost(Boost boost) {
  if (boost.key == kSpeedKey) x4Button = boost.button;
  if (boost.key == kPaymentKey) x2Button = boost.button;
  boosts.push_back(std::move(boost));
}

size_t GameManager::BoostSavedAs(const std::string& key) const {
  const auto it = std::find_if(boosts.begin(), boosts.end(), [&key](const Boost& b) { return b.key == key; });
  return static_cast<size_t>(it - boosts.begin());
}

void GameManager::RestoreBoostButtons() {
  for (Boost& b : boosts)
    if (engine::PlayerPrefs::GetInt(b.key) == 1) Show(b.button, true);
}

void GameManager::SpeedReward() { GrantBoost(BoostSavedAs(kSpeedKey)); }
void GameManager::x4Speed() { SpeedReward(); }
void GameManager::x4Speed2() { AcceptBoostOffer(BoostSavedAs(kSpeedKey)); }
void GameManager::NoX4Speed() { DeclineBoostOffer(BoostSavedAs(kSpeedKey)); }
void GameManager::AddSpeedOnClick() { AddBoostOnClick(BoostSavedAs(kSpeedKey)); }

void GameManager::PaymentReward() { GrantBoost(BoostSavedAs(kPaymentKey)); }
void GameManager::x2Price() { PaymentReward(); }
void GameManager::x2Price2() { AcceptBoostOffer(BoostSavedAs(kPaymentKey)); }
void GameManager::NoX2Price() { DeclineBoostOffer(BoostSavedAs(kPaymentKey)); }
void GameManager::AddPaymentOnClick() { AddBoostOnClick(BoostSavedAs(kPaymentKey)); }

void GameManager::AcceptBoostOffer(size_t boost) {
  Show(_gameCanvas, true);
  GrantBoost(boost);
}

void GameManager::DeclineBoostOffer(size_t boost) {
  Show(_gameCanvas, true);
  if (boost >= boosts.size()) return;
  Show(boosts[boost].tab, false);
  Show(boosts[boost].button, true);
}

void GameManager::AddBoostOnClick(size_t boost) {
  if (boost >= boosts.size()) return;
  Show(boosts[boost].tab, false);
  StartRoutine(BoostButtonTime(boost));
}

void GameManager::GrantBoost(size_t boost) {
  if (boost >= boosts.size()) return;
  Boost& b = boosts[boost];
  Show(b.tab, false);
  // Granted again while it runs: the later grant governs and lasts its full length.
  if (Running(b.effectRun)) StopRoutine(b.effectRun);
  if (Running(b.timerRun)) {
    StopRoutine(b.timerRun);
    b._bustTime = b._bustTimeValue;
  }
  b.effectRun = StartRoutine(BoostTime(boost));
  b.timerRun = StartRoutine(BoostTimer(boost));
  SpreadTimers(boost);
}

// The granted timer and those showing stand in a row around the middle, 2 x _bustTextMoveX apart,
// the first of the list on the right; a timer alone stays where it is.
void GameManager::SpreadTimers(size_t granted) {
  std::vector<engine::Text*> row;
  for (size_t i = 0; i < boosts.size(); ++i) {
    engine::Text* t = boosts[i].BustTimeText;
    if (i == granted || (t && t->gameObject().activeSelf())) row.push_back(t);
  }
  if (row.size() < 2) return;
  for (size_t i = 0; i < row.size(); ++i) {
    const float place = static_cast<float>(row.size() - 1) - 2.0f * static_cast<float>(i);
    if (row[i]) tween::MoveLocalX(row[i]->transform(), place * _bustTextMoveX, kTimerTween);
  }
}

void GameManager::ApplyBoosts(BoostEffect effect) {
  float multiplier = 1;
  bool on = false;
  for (const Boost& b : boosts)
    if (b.effect == effect && b.running) {
      multiplier *= b.multiplier;
      on = true;
    }
  if (effect == BoostEffect::Speed) {
    rewardSpeedMultp = multiplier;
    OperatorController::fast() = on;
  } else {
    rewardPriceMultp = multiplier;
    OperatorController::doublePay() = on;
  }
}

// The boost's effect. The list is fixed once the scene is built, so its place finds it again
// after every wait.
engine::Routine GameManager::BoostTime(size_t boost) {
  Show(boosts[boost].button, false);
  boosts[boost].running = true;
  ApplyBoosts(boosts[boost].effect);
  sounds::Play(sounds::kBoostStart);
  co_await engine::WaitSeconds(boosts[boost]._bustTimeValue);
  sounds::Play(sounds::kBoostEnd);
  boosts[boost].running = false;
  ApplyBoosts(boosts[boost].effect);
  Show(boosts[boost].button, true);
}

// The boost button pressed: hidden for as long as a boost lasts, whatever the ad then does.
engine::Routine GameManager::BoostButtonTime(size_t boost) {
  Show(boosts[boost].button, false);
  co_await engine::WaitSeconds(boosts[boost]._bustTimeValue);
  Show(boosts[boost].button, true);
}

// The boost's on-screen timer: pops in, shows for the seconds it has left, then shrinks back to
// its place and starts from its length again.
engine::Routine GameManager::BoostTimer(size_t boost) {
  {
    Boost& b = boosts[boost];
    if (b.BustTimeText) tween::Scale(b.BustTimeText->transform(), engine::Vec3(1), kTimerTween);
    if (b._fillImage) b._fillImage->fillAmount = 1;
    b.bustOpen = true;
  }
  co_await engine::WaitSeconds(boosts[boost]._bustTime);
  if (engine::Text* t = boosts[boost].BustTimeText) {
    tween::Scale(t->transform(), engine::Vec3(0), kTimerTween);
    tween::MoveLocalX(t->transform(), 0, kTimerTween);
  }
  co_await engine::WaitSeconds(kTimerTween);
  boosts[boost].bustOpen = false;
  boosts[boost]._bustTime = boosts[boost]._bustTimeValue;
}

engine::Routine GameManager::ADSOpen() {
  InterstitialAdOpen = true;
  // The full time is read before the frame update counts it down, so the wait and the number on
  // the screen run side by side.
  co_await engine::WaitSeconds(_interstitialAdTime);
  InterstitialAdOpen = false;
  // Refilled for the next wait, which takes its length from this field.
  _interstitialAdTime = _interstitialAdTimeValue;
}
