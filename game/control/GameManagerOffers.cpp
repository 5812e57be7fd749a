// Purchases as the player and the rewarded ads make them: counting toward the free offers, the
// one-time offer popups and the interstitial wait; the speed and double-pay boosts.
#include "game/control/GameManager.h"
#include "game/factory/FactoryManager.h"
#include "game/line/GameSounds.h"
#include "game/line/OperatorController.h"

namespace {
constexpr int kFreeOfferAfter = 3;     // paid purchases before the free offers show
constexpr int kSpeedOfferAt = 10;      // the speed popup opens on the purchase finding this count
constexpr int kPaymentOfferAt = 5;     // the double-pay popup likewise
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
      sounds::Play(sounds::kOffer);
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
      sounds::Play(sounds::kOffer);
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

GameManager::Boost GameManager::SpeedBoost() {
  return {.tab = x4Tab, .button = x4Button, .multiplier = rewardSpeedMultp,
          .workerFlag = OperatorController::fast(), .length = _bustTimeValue2,
          .timerText = BustTimeText2, .fill = _fillImage2, .timerOpen = bustOpen2, .timeLeft = _bustTime2,
          .otherTimerText = BustTimeText, .effectRun = speedRewardRun_, .timerRun = bustOpen2Run_};
}

GameManager::Boost GameManager::PaymentBoost() {
  return {.tab = x2Tab, .button = x2Button, .multiplier = rewardPriceMultp,
          .workerFlag = OperatorController::doublePay(), .length = _bustTimeValue,
          .timerText = BustTimeText, .fill = _fillImage, .timerOpen = bustOpen, .timeLeft = _bustTime,
          .otherTimerText = BustTimeText2, .effectRun = paymentRewardRun_, .timerRun = bustOpenRun_};
}

void GameManager::SpeedReward() { GrantBoost(SpeedBoost(), SpeedRewardTime(), BustOpen2()); }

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

void GameManager::PaymentReward() { GrantBoost(PaymentBoost(), PaymentRewardTime(), BustOpen()); }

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

void GameManager::GrantBoost(const Boost& b, engine::Routine effect, engine::Routine timer) {
  Show(b.tab, false);
  // Granted again while it runs: the later grant governs and lasts its full length.
  if (Running(b.effectRun)) StopRoutine(b.effectRun);
  if (Running(b.timerRun)) {
    StopRoutine(b.timerRun);
    b.timeLeft = b.length;
  }
  b.effectRun = StartRoutine(std::move(effect));
  b.timerRun = StartRoutine(std::move(timer));
  if (b.otherTimerText && b.otherTimerText->gameObject().activeSelf()) SpreadTimers();
}

void GameManager::SpreadTimers() {
  if (BustTimeText) tween::MoveLocalX(BustTimeText->transform(), _bustTextMoveX, kTimerTween);
  if (BustTimeText2) tween::MoveLocalX(BustTimeText2->transform(), -_bustTextMoveX, kTimerTween);
}

engine::Routine GameManager::SpeedRewardTime() { return BoostTime(SpeedBoost()); }
engine::Routine GameManager::PaymentRewardTime() { return BoostTime(PaymentBoost()); }
engine::Routine GameManager::SpeedButtonTime() { return BoostButtonTime(SpeedBoost()); }
engine::Routine GameManager::PaymentButtonTime() { return BoostButtonTime(PaymentBoost()); }
engine::Routine GameManager::BustOpen() { return BoostTimer(PaymentBoost()); }
engine::Routine GameManager::BustOpen2() { return BoostTimer(SpeedBoost()); }

// The boost's effect.
engine::Routine GameManager::BoostTime(Boost b) {
  Show(b.button, false);
  b.workerFlag = true;
  b.multiplier = kBoostMultiplier;
  sounds::Play(sounds::kBoostStart);
  co_await engine::WaitSeconds(b.length);
  sounds::Play(sounds::kBoostEnd);
  b.multiplier = 1;
  b.workerFlag = false;
  Show(b.button, true);
}

// The boost button pressed: hidden for as long as a boost lasts, whatever the ad then does.
engine::Routine GameManager::BoostButtonTime(Boost b) {
  Show(b.button, false);
  co_await engine::WaitSeconds(b.length);
  Show(b.button, true);
}

// The boost's on-screen timer: pops in, shows for the seconds it has left, then shrinks back to
// its place and starts from the scene's length again.
engine::Routine GameManager::BoostTimer(Boost b) {
  if (b.timerText) tween::Scale(b.timerText->transform(), engine::Vec3(1), kTimerTween);
  if (b.fill) b.fill->fillAmount = 1;
  b.timerOpen = true;
  co_await engine::WaitSeconds(b.timeLeft);
  if (b.timerText) {
    tween::Scale(b.timerText->transform(), engine::Vec3(0), kTimerTween);
    tween::MoveLocalX(b.timerText->transform(), 0, kTimerTween);
  }
  co_await engine::WaitSeconds(kTimerTween);
  b.timerOpen = false;
  b.timeLeft = b.length;
}

engine::Routine GameManager::ADSOpen() {
  InterstitialAdOpen = true;
  co_await engine::WaitSeconds(_interstitialAdTime);
  InterstitialAdOpen = false;
  _interstitialAdTime = _interstitialAdTimeValue;
}
