// Purchases as the player and the rewarded ads make them: counting toward the free offers, the
// one-time offer popups and the interstitial wait; the speed and double-pay boosts.
#include "game/control/GameManager.h"
#include "game/factory/FactoryManager.h"
#include "game/line/OperatorController.h"

namespace {
constexpr int kFreeOfferAfter = 3;     // paid purchases before the free offers show
constexpr int kSpeedOfferAt = 10;      // the speed popup opens on the purchase finding this count
constexpr int kPaymentOfferAt = 5;     // the double-pay popup likewise
constexpr double kBoostSeconds = 20;   // length of a boost's effect
constexpr float kBoostMultiplier = 2;
constexpr float kTimerTween = 0.2f;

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

void GameManager::AddFreeOperator() {
  if (_currentFactory) _currentFactory->AddFreeOperator();
  CloseReward();
  CountFreeOperatorForInterstitial();
  CountOffers();
}

void GameManager::UpgradeFree() {
  if (_currentFactory) _currentFactory->UpgradeFree();
  CloseReward();
  WrapInterstitialCount();
  CountOffers();
}

void GameManager::AddFreeStand() {
  if (_currentFactory) _currentFactory->AddFreeStand();
  CloseReward();
  CountOffers();
}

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
  if (rewardValue < kFreeOfferAfter) rewardValue += 1;
  WrapInterstitialCount();
  CountOffers();
}

void GameManager::WrapInterstitialCount() {
  if (_interstitialAdValue < _interstitialAdValueLimit)
    _interstitialAdValue += 1;
  else
    _interstitialAdValue = 0;
}

void GameManager::CountFreeOperatorForInterstitial() {
  if (_interstitialAdValue < _interstitialAdValueLimit) {
    _interstitialAdValue += 1;
  } else {
    StartRoutine(ADSOpen());
    _interstitialAdValue = 0;
  }
}

void GameManager::CountOffers() {
  if (engine::PlayerPrefs::GetInt("x4") != 1) {
    if (x4Value < kSpeedOfferAt) {
      x4Value += 1;
    } else if (x4Value == kSpeedOfferAt) {
      Show(x4Tab, true);
      GameButtonClose();
      engine::PlayerPrefs::SetInt("x4", 1);
      x4Value += 1;
    }
  }
  if (engine::PlayerPrefs::GetInt("x2") != 1) {
    if (x2Value < kPaymentOfferAt) {
      x2Value += 1;
    } else if (x2Value == kPaymentOfferAt) {
      Show(x2Tab, true);
      GameButtonClose();
      engine::PlayerPrefs::SetInt("x2", 1);
      x2Value += 1;
    }
  }
}

// ---- free-offer buttons -------------------------------------------------------------------

void GameManager::ShowRewardButton(engine::Button* button, bool on) {
  if (!button) return;
  button->SetEnabled(on);
  if (button->image) button->image->SetEnabled(on);
  if (button->transform().childCount() > 0) button->transform().GetChild(0)->gameObject().SetActive(on);
}

void GameManager::OpenReward() {
  if (!_currentFactory) return;
  ShowRewardButton(RewardOpButton, !_currentFactory->canBuyOp);
  ShowRewardButton(RewardUpButton, !_currentFactory->canBuyUp);
  ShowRewardButton(RewardStandButton, !_currentFactory->canBuyStand);
}

void GameManager::CloseRewardUpdate() {
  ShowRewardButton(RewardOpButton, false);
  ShowRewardButton(RewardUpButton, false);
  ShowRewardButton(RewardStandButton, false);
}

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

void GameManager::SpeedReward() {
  Show(x4Tab, false);
  // Granted again while it runs: the later grant governs and lasts its full length.
  if (Running(speedRewardRun_)) StopRoutine(speedRewardRun_);
  if (Running(bustOpen2Run_)) {
    StopRoutine(bustOpen2Run_);
    _bustTime2 = _bustTimeValue2;
  }
  speedRewardRun_ = StartRoutine(SpeedRewardTime());
  bustOpen2Run_ = StartRoutine(BustOpen2());
  if (BustTimeText && BustTimeText->gameObject().activeSelf()) SpreadTimers();
}

void GameManager::x4Speed() { SpeedReward(); }

void GameManager::x4Speed2() {
  Show(_gameCanvas, true);
  SpeedReward();
}

void GameManager::NoX4Speed() {
  Show(_gameCanvas, true);
  Show(x4Tab, false);
  Show(x4Button, true);
}

void GameManager::AddSpeedOnClick() {
  Show(x4Tab, false);
  StartRoutine(SpeedButtonTime());
}

void GameManager::PaymentReward() {
  Show(x2Tab, false);
  if (Running(paymentRewardRun_)) StopRoutine(paymentRewardRun_);
  if (Running(bustOpenRun_)) {
    StopRoutine(bustOpenRun_);
    _bustTime = _bustTimeValue;
  }
  paymentRewardRun_ = StartRoutine(PaymentRewardTime());
  bustOpenRun_ = StartRoutine(BustOpen());
  if (BustTimeText2 && BustTimeText2->gameObject().activeSelf()) SpreadTimers();
}

void GameManager::x2Price() { PaymentReward(); }

void GameManager::x2Price2() {
  Show(_gameCanvas, true);
  PaymentReward();
}

void GameManager::NoX2Price() {
  Show(_gameCanvas, true);
  Show(x2Tab, false);
  Show(x2Button, true);
}

void GameManager::AddPaymentOnClick() {
  Show(x2Tab, false);
  StartRoutine(PaymentButtonTime());
}

void GameManager::SpreadTimers() {
  if (BustTimeText) tween::MoveLocalX(BustTimeText->transform(), _bustTextMoveX, kTimerTween);
  if (BustTimeText2) tween::MoveLocalX(BustTimeText2->transform(), -_bustTextMoveX, kTimerTween);
}

engine::Routine GameManager::SpeedRewardTime() {
  Show(x4Button, false);
  OperatorController::fast = true;
  rewardSpeedMultp = kBoostMultiplier;
  co_await engine::WaitSeconds(kBoostSeconds);
  rewardSpeedMultp = 1;
  OperatorController::fast = false;
  Show(x4Button, true);
}

engine::Routine GameManager::PaymentRewardTime() {
  Show(x2Button, false);
  OperatorController::doublePay = true;
  rewardPriceMultp = kBoostMultiplier;
  co_await engine::WaitSeconds(kBoostSeconds);
  rewardPriceMultp = 1;
  OperatorController::doublePay = false;
  Show(x2Button, true);
}

engine::Routine GameManager::SpeedButtonTime() {
  Show(x4Button, false);
  co_await engine::WaitSeconds(kBoostSeconds);
  Show(x4Button, true);
}

engine::Routine GameManager::PaymentButtonTime() {
  Show(x2Button, false);
  co_await engine::WaitSeconds(kBoostSeconds);
  Show(x2Button, true);
}

engine::Routine GameManager::BustOpen() {
  if (BustTimeText) tween::Scale(BustTimeText->transform(), engine::Vec3(1), kTimerTween);
  if (_fillImage) _fillImage->fillAmount = 1;
  bustOpen = true;
  co_await engine::WaitSeconds(_bustTime);
  if (BustTimeText) {
    tween::Scale(BustTimeText->transform(), engine::Vec3(0), kTimerTween);
    tween::MoveLocalX(BustTimeText->transform(), 0, kTimerTween);
  }
  co_await engine::WaitSeconds(kTimerTween);
  bustOpen = false;
  _bustTime = _bustTimeValue;
}

engine::Routine GameManager::BustOpen2() {
  if (BustTimeText2) tween::Scale(BustTimeText2->transform(), engine::Vec3(1), kTimerTween);
  if (_fillImage2) _fillImage2->fillAmount = 1;
  bustOpen2 = true;
  co_await engine::WaitSeconds(_bustTime2);
  if (BustTimeText2) {
    tween::Scale(BustTimeText2->transform(), engine::Vec3(0), kTimerTween);
    tween::MoveLocalX(BustTimeText2->transform(), 0, kTimerTween);
  }
  co_await engine::WaitSeconds(kTimerTween);
  bustOpen2 = false;
  _bustTime2 = _bustTimeValue2;
}

engine::Routine GameManager::ADSOpen() {
  InterstitialAdOpen = true;
  co_await engine::WaitSeconds(_interstitialAdTime);
  InterstitialAdOpen = false;
  _interstitialAdTime = _interstitialAdTimeValue;
}
