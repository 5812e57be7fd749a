// What the factory does on its own: the per-frame update, product spawning, the idle income of
// the other factories and the money icon pulse.
#include <limits>

#include "game/factory/EconomyManager.h"
#include "game/factory/FactoryManager.h"
#include "game/factory/FloorHost.h"
#include "game/line/Limits.h"
#include "game/line/OperatorController.h"
#include "game/line/RunTally.h"
#include "game/line/TweenSteps.h"

namespace {
constexpr float kZoomRate = 2;      // camera size eases toward the stand's size
constexpr float kTapDecay = 0.6f;   // tap boost decays toward 0
constexpr float kTapFastAbove = 2;  // tap speed above this makes the workers hurry
constexpr double kSpaceKeyMoney = 1000000;
constexpr double kMKeyMoney = 50;
constexpr double kSpawnStep = 0.1;       // fixed wait between a spawn and the machine animation
constexpr float kSpawnHeight = 10;       // products appear this far above the entry point
constexpr double kIdleIncomePeriod = 1;  // seconds between two idle income payments
constexpr float kInflateScale = 1.2f, kInflateStep = 0.1f;
}  // namespace

void FactoryManager::Update() {
  const float dt = engine::Time::deltaTime();
  const size_t s = static_cast<size_t>(StandValue);
  if (_mainCam && s < _camSize.size())
    _mainCam->orthographicSize = engine::Lerp(_mainCam->orthographicSize, _camSize[s], dt * kZoomRate);
  if (economy) productSpeedDown = economy->productSpeedDown;
  tapSpeed = engine::Lerp(tapSpeed, 0.0f, dt * kTapDecay);
  productSpeed = engine::Lerp(productSpeed, productSpeedDown, dt);
  moneyPer = IncomeEstimate();
  LineBoosts::Of().tapFast = tapSpeed > kTapFastAbove;
  if (!progress) RefreshButtons();
  if (engine::Input::GetKeyDown(engine::Key::Space)) money = AddMoney(money, kSpaceKeyMoney);
  if (engine::Input::GetKeyDown(engine::Key::M)) money = AddMoney(money, kMKeyMoney);
  RefreshLabels();
}

void FactoryManager::RefreshLabels() {
  // "MAX" is remembered as a value no price takes.
  constexpr double kMax = -std::numeric_limits<double>::infinity();
  auto show = [](engine::Text* text, ShownValue& shown, double value) {
    if (!text || !shown.Changed(value)) return;
    if (value == kMax)
      text->text = "MAX";
    else
      ButtonText(value, text);
  };
  show(_opText, opLabel_, EmptySlot.empty() ? kMax : _currentOpPrice);
  show(_mergeText, upLabel_, _currentUpPrice);
  show(_standText, standLabel_, StandValue >= static_cast<int>(Stand.size()) - 1 ? kMax : _currentStandPrice);
}

engine::Routine FactoryManager::Spawning() {
  for (;;) {
    co_await engine::WaitSeconds(productSpeed / LineBoosts::Of().RewardSpeedMultp - kSpawnStep);
    if (spawnParticle) spawnParticle->Play();
    if (_product && _enter)
      engine::World::Current().Instantiate(*_product, _enter->position() + engine::Vec3(0, kSpawnHeight, 0),
                                           engine::Quat(1, 0, 0, 0));
    co_await engine::WaitSeconds(kSpawnStep);
    if (_enterAnim) {
      _enterAnim->SetTrigger(OperatorController::WorkTrigger());
      _enterAnim->SetTrigger("Idle");
    }
    Save();
  }
}

engine::Routine FactoryManager::MoneyEnter() {
  for (;;) {
    co_await engine::WaitSeconds(kIdleIncomePeriod);
    // The figures are by factory number; this floor's own one is its live income, not idle income.
    for (int k = 0; k < static_cast<int>(MoneyPer.size()); ++k)
      if (k != factoryNum) {
        money = AddMoney(money, MoneyPer[static_cast<size_t>(k)]);
        RunTally::Earned(MoneyPer[static_cast<size_t>(k)], RunTally::Source::Idle);
      }
  }
}

void FactoryManager::MoneyInflate() {
  if (inflateMoney) return;
  inflateMoney = true;
  StartRoutine(MoneyInflating());
}

engine::Routine FactoryManager::MoneyInflating() {
  co_await ScaleThenWait(moneyImage, engine::Vec3(kInflateScale), kInflateStep);
  co_await ScaleThenWait(moneyImage, engine::Vec3(1), kInflateStep);
  inflateMoney = false;
}

void FactoryManager::MoneyUp() { money = AddMoney(money, kSpaceKeyMoney); }
