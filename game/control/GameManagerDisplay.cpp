// The game controller's frame update: interstitial counter, boost timers, factory lock, income
// rows, the gliding money counter and the free-offer buttons; and the short money form.
#include <algorithm>
#include <cmath>

#include "game/control/GameManager.h"
#include "game/control/LevelSettings.h"
#include "game/factory/EconomyManager.h"
#include "game/factory/FactoryManager.h"
#include "game/factory/MoneyText.h"
#include "game/line/TapController.h"

namespace {
constexpr float kMoneyGlideRate = 8;  // the shown money closes 8 x dt of the gap per frame
// This is compared with the seconds left plus one, so the leading zero goes at the moment the
// number shown reaches 10.
constexpr int kTimerTwoDigits = 10;

// Gives null for a null text and for one at the top of the hierarchy, so callers must check before
// use.
engine::GameObject* ParentOf(engine::Text* text) {
  engine::Transform* p = text ? text->transform().parent() : nullptr;
  return p ? &p->gameObject() : nullptr;
}
}  // namespace

// Units are tested from the largest down and each bound belongs to its own unit: exactly 1,000
// takes the K branch. Anything below 1,000, negatives included, falls through to the plain form.
std::string GameManager::ShortMoney(double x) {
  // The unit is chosen on the value and the decimal point moved in its text: 999,999 rounds up
  // within K, and 1,150 is the tie 1.15 that rounds to "1.2K".
  if (x >= 1e9) return OneDecimalText(x, 9) + "B";
  if (x >= 1e6) return OneDecimalText(x, 6) + "M";
  if (x >= 1e3) return OneDecimalText(x, 3) + "K";
  return DefaultDecimalText(x);
}

void GameManager::ButtonText(double price, engine::Text* text) {
  if (text) text->text = ShortMoney(price);
}

void GameManager::ButtonPerText(double price, engine::Text* text) {
  if (text) text->text = "$" + ShortMoney(price) + "/sec";
}

std::string GameManager::TimerText(float secondsLeft) {
  const int n = static_cast<int>(std::trunc(secondsLeft)) + 1;
  return (secondsLeft + 1 >= kTimerTwoDigits ? "00:" : "00:0") + std::to_string(n);
}

// There is no K form here: 500,000 becomes 0.5 and shows as "$0.5M".
std::string GameManager::UnlockPriceText(double price) {
  if (price >= 1e9) return "$" + DefaultDecimalText(price / 1e9) + "B";
  return "$" + DefaultDecimalText(price / 1e6) + "M";
}

void GameManager::MoneyUp() {
  if (_currentFactory) _currentFactory->MoneyUp();
}

void GameManager::Update() {
  const float dt = engine::Time::deltaTime();
  UpdateInterstitialCounter(dt);
  for (Boost& b : boosts) UpdateTimer(b, dt);
  const int lastFactory = LastFactory();
  UpdateLock(lastFactory);
  timeCount += dt;
  RewardSpeedMultp() = rewardSpeedMultp;
  RewardPriceMultp() = rewardPriceMultp;
  if (!_currentFactory) return;
  money += (_currentFactory->money - money) * std::clamp(kMoneyGlideRate * dt, 0.0f, 1.0f);
  UpdateIncomeRows(lastFactory);
  double r = moneyPer * (_currentFactory->economy ? _currentFactory->economy->productSpeed : 1) * rewardSpeedMultp *
             rewardPriceMultp;
  if (_currentFactory->tapSpeed > 1) r *= 2;
  if (incomeText_ != _currentMoneyPerText) {
    incomeText_ = _currentMoneyPerText;
    incomeShown_.Reset();
  }
  if (incomeShown_.Changed(r)) ButtonPerText(r, _currentMoneyPerText);
  const double shownMoney = std::trunc(money);
  if (const MoneyForm form = MoneyFormOf(shownMoney); form != moneyForm_) {
    moneyForm_ = form;
    ButtonText(shownMoney, _moneyText);
  }
  if (rewardValue >= 3)
    OpenReward();
  else
    CloseRewardUpdate();
}

// Display only: ADSOpen ends the wait by its own clock and refills _interstitialAdTime. With no
// text assigned the time is not counted down, yet the wait still ends.
void GameManager::UpdateInterstitialCounter(float dt) {
  if (!ADSTimeText) return;
  if (InterstitialAdOpen) {
    ADSTimeText->SetEnabled(true);
    _interstitialAdTime -= dt;
    ADSTimeText->text = std::to_string(static_cast<int>(std::trunc(_interstitialAdTime)) + 1);
  } else {
    ADSTimeText->SetEnabled(false);
  }
}

void GameManager::UpdateTimer(Boost& b, float dt) {
  if (b.bustOpen) {
    if (b.BustTimeText) b.BustTimeText->gameObject().SetActive(true);
    b._bustTime -= dt;
    if (b.BustTimeText) b.BustTimeText->text = TimerText(b._bustTime);
    if (b._fillImage) b._fillImage->fillAmount -= b._fillFloat * dt;
  } else {
    if (b._fillImage) b._fillImage->fillAmount = 0;
    if (b.BustTimeText) b.BustTimeText->gameObject().SetActive(false);
  }
}

void GameManager::UpdateLock(int last) {
  const bool lastFactory = levelSettings && FactoryValue + 1 >= static_cast<int>(levelSettings->LevelOrder.size());
  auto lockNext = [this](bool locked) {
    if (_lock) _lock->SetActive(locked);
    if (NextMapButton) NextMapButton->SetEnabled(!locked);
  };
  if (lastFactory) {
    // Nothing lies beyond the last factory: its button stays locked.
    lockNext(true);
    if (_mapMoneyText && lockShown_.Changed(-1)) _mapMoneyText->text = "MAX";
  } else if (last > FactoryValue) {
    lockNext(false);
  } else {
    const double price =
        static_cast<size_t>(FactoryValue) < newMapPrice.size() ? newMapPrice[static_cast<size_t>(FactoryValue)] : 0;
    const bool locked = price > money;
    lockNext(locked);
    if (locked && _mapMoneyText && lockShown_.Changed(price)) _mapMoneyText->text = UnlockPriceText(price);
  }
  // There is no way back from the first factory, so its arrow is taken off the screen there. The
  // widgets are anchored on their own, so nothing else moves into its place.
  if (PreviousMapButton) {
    PreviousMapButton->SetEnabled(FactoryValue != 0);
    PreviousMapButton->gameObject().SetActive(FactoryValue != 0);
  }
}

engine::Image* GameManager::RowImage(size_t row, engine::GameObject* parent) {
  if (rowBackdrops_.size() <= row) rowBackdrops_.resize(row + 1);
  // Taken after the resize, which may move the elements and would invalidate an earlier reference.
  RowBackdrop& b = rowBackdrops_[row];
  // A backdrop removed or destroyed reads as dead and is looked up again, as is a new parent.
  if (b.parent != parent || !b.image) {
    b.parent = parent;
    b.image.Reset(parent ? parent->GetComponent<engine::Image>() : nullptr);
  }
  return b.image.get();
}

void GameManager::UpdateIncomeRows(int lastFactory) {
  if (!tapController_) tapController_.Reset(engine::FindObjectOfType<TapController>());
  if (rowShown_.size() != MoneyPerText.size()) rowShown_.resize(MoneyPerText.size());
  for (int i = 0; i <= lastFactory && i < static_cast<int>(MoneyPerText.size()); ++i) {
    engine::Text* row = MoneyPerText[static_cast<size_t>(i)];
    if (!row) continue;
    engine::GameObject* parent = ParentOf(row);
    if (parent) parent->SetActive(true);
    moneyPer = static_cast<double>(_currentFactory->moneyPer);
    engine::Image* image = RowImage(static_cast<size_t>(i), parent);
    if (i == FactoryValue) {
      if (image) image->color = colorGreen;
      if (TapController* tap = tapController_.get()) tap->perImage = &row->transform();
      _currentMoneyPerText = row;
    } else {
      if (image) image->color = colorWhite;
      const int number = FloorNumberAt(i);
      const double figure =
          number >= 0 && static_cast<size_t>(number) < MoneyPer.size() ? MoneyPer[static_cast<size_t>(number)] : 0;
      if (static_cast<size_t>(i) >= rowShown_.size() || rowShown_[static_cast<size_t>(i)].Changed(figure))
        ButtonPerText(figure, row);
    }
  }
}
