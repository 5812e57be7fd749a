// The factory's life and saved state: creation, start, Load and Save.
#include "game/factory/FactoryManager.h"

#include <algorithm>

#include "game/control/EconomyManager.h"
#include "game/control/GameManager.h"
#include "game/control/SavedAmount.h"
#include "game/guidance/TutorialManager.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"

namespace {
constexpr double kFreshMoney = 20;    // a first game starts with this much money
constexpr int kFreshBoxCapacity = 10;
constexpr int kLastFactoryWithoutTutorial = 1;
const char* const kFallbackOpKeys[] = {"COP_0", "COP_1", "COP_2"};
const char* const kFallbackUpKeys[] = {"CUP_0", "CUP_1", "CUP_2"};
const char* const kFallbackStandKeys[] = {"CSP_0", "CSP_1", "CSP_2"};

// A saved price from its own key, else from the fallback key, else the economy's base price.
double PriceFor(const std::string& own, const char* fallback, double base) {
  if (engine::PlayerPrefs::HasKey(own)) return SavedAmount(own, base);
  if (fallback && engine::PlayerPrefs::HasKey(fallback)) return SavedAmount(fallback, base);
  return base;
}
}  // namespace

FactoryManager::FactoryManager() : CurrentSlot(3, nullptr) {}

void FactoryManager::Awake() { gameManager = GameManager::Instance; }

void FactoryManager::Start() {
  // The holder's copy must precede the reads below, whatever order the starts run in.
  if (economy) economy->SelectAndCopy();
  _mainCam = engine::Camera::main();
  Load();
  if (gameManager)
    for (size_t i = 0; i < MoneyPer.size() && i < gameManager->MoneyPer.size(); ++i) MoneyPer[i] = gameManager->MoneyPer[i];
  StartRoutine(Spawning());
  if (engine::PlayerPrefs::GetInt("LastFactory") == kLastFactoryWithoutTutorial && tutorial)
    tutorial->gameObject().SetActive(false);
  StartRoutine(MoneyEnter());
  for (size_t i = 0; i < Slot.size(); ++i)
    if (Slot[i]) Slot[i]->hierarchy = static_cast<int>(i);
  if (StandValue >= 1 && tutorial) tutorial->gameObject().SetActive(false);
  moneyPer = IncomeEstimate();
  if (economy) {
    yuzdeOp = economy->yuzdeOp;
    yuzdeMerge = economy->yuzdeMerge;
    yuzdeStand = economy->yuzdeStand;
  }
}

int64_t FactoryManager::IncomeEstimate() const {
  if (!economy) return 0;
  const std::vector<SlotManager*>* lists[] = {&OpActiveSlot,      &OpMacActiveSlot,   &OpLaserActiveSlot,
                                              &OpHexaActiveSlot, &OpPressActiveSlot, &OpTermalActiveSlot};
  int64_t sum = 0;
  for (size_t k = 0; k < 6 && k < economy->payment.size(); ++k)
    sum += static_cast<int64_t>(lists[k]->size()) * economy->payment[k];
  return sum;
}

void FactoryManager::Load() {
  if (economy) {
    const EconomyManager& e = *economy;
    _keyMoneyPer = e._keyMoneyPer;
    _keyCurrentOpPrice = e._keyCurrentOpPrice;
    _keyCurrentUpPrice = e._keyCurrentUpPrice;
    _keyCurrentStandPrice = e._keyCurrentStandPrice;
    opPriceVar = e.opPriceVar;
    upgradePriceVar = e.upgradeVar;
    standPriceVar = e.standPriceVar;
    opVar1 = e.opVar1;
    opVar2 = e.opVar2;
    upVar1 = e.upVar1;
    upVar2 = e.upVar2;
    opClickCapacity = e.opClickCapacity;
    upClickCapacity = e.upClickCapacity;
    productSpeed = productSpeedDown = e.productSpeedDown;
  }
  progress = progress2 = false;
  n = engine::PlayerPrefs::GetInt(_keyN);
  n1 = engine::PlayerPrefs::GetInt(_keyN1);
  LoadPrices(gameManager ? gameManager->FactoryValue : 0);
  if (engine::PlayerPrefs::HasKey("MainMoney")) {
    money = SavedAmount("MainMoney", 0);
    StandValue = engine::PlayerPrefs::GetInt(_keyStandValue);
    boxCapacity = engine::PlayerPrefs::GetInt(_keyBoxCapacity);
    x = engine::PlayerPrefs::GetInt(_keyX);
    RestoreStands();
    RestoreSlots();
  } else {
    StartFresh();
  }
  const size_t s = static_cast<size_t>(StandValue);
  if (_mainCam && s < PosCam2.size()) _mainCam->transform().SetPosition(PosCam2[s]);
  if (_mainCam && s < _camSize.size()) _mainCam->orthographicSize = _camSize[s];
  ButtonText(_currentOpPrice, _opText);
  ButtonText(_currentUpPrice, _mergeText);
  if (StandValue < static_cast<int>(Stand.size()) - 1)
    ButtonText(_currentStandPrice, _standText);
  else if (_standText)
    _standText->text = "MAX";
}

void FactoryManager::LoadPrices(int factoryValue) {
  const double baseOp = economy ? economy->opPriceVar : 0;
  const double baseUp = economy ? economy->upgradeVar : 0;
  const double baseStand = economy ? economy->standPriceVar : 0;
  if (factoryValue == 0) {
    _currentOpPrice = PriceFor(_keyCurrentOpPrice, nullptr, baseOp);
    _currentUpPrice = PriceFor(_keyCurrentUpPrice, nullptr, baseUp);
    _currentStandPrice = PriceFor(_keyCurrentStandPrice, nullptr, baseStand);
  } else if (factoryValue >= 1 && factoryValue <= 3) {
    // With neither key a later factory would sell everything for 0 for ever: use the base prices.
    const size_t f = static_cast<size_t>(factoryValue - 1);
    _currentOpPrice = PriceFor(_keyCurrentOpPrice, kFallbackOpKeys[f], baseOp);
    _currentUpPrice = PriceFor(_keyCurrentUpPrice, kFallbackUpKeys[f], baseUp);
    _currentStandPrice = PriceFor(_keyCurrentStandPrice, kFallbackStandKeys[f], baseStand);
  }
}

void FactoryManager::RestoreStands() {
  const int last = static_cast<int>(Stand.size()) - 1;
  if (StandValue < 0 || StandValue > last) {
    engine::Log::Write("Saved stand count " + std::to_string(StandValue) + " of " + _keyStandValue +
                       " is out of range; using " + std::to_string(std::clamp(StandValue, 0, std::max(last, 0))));
    StandValue = std::clamp(StandValue, 0, std::max(last, 0));
  }
  for (int i = 1; i <= StandValue; ++i) {
    StandManager* stand = Stand[static_cast<size_t>(i)];
    stand->transform().SetLocalScale(engine::Vec3(1));
    stand->gameObject().SetActive(true);
    if (stand->Box) stand->Box->SetActive(true);
    for (int j = i - 1; j >= 0; --j)
      if (Stand[static_cast<size_t>(j)]->Box) Stand[static_cast<size_t>(j)]->Box->SetActive(false);
  }
}

void FactoryManager::RestoreSlots() {
  for (size_t s = 1; s < Slot.size(); ++s) {
    SlotManager* slot = Slot[s];
    if (!slot) continue;
    const int code = slot->type;
    if (code >= 1 && code <= 6) {
      std::vector<SlotManager*>& list = TierList(code);
      list.push_back(slot);
      if (OperatorController* worker = slot->TierObject(code)) {
        worker->transform().SetLocalScale(engine::Vec3(1));
        worker->gameObject().SetActive(true);
      }
      TierCount(code) = static_cast<int>(list.size());
    } else if (code == 0 && slot->gameObject().transform().parent() &&
               slot->transform().parent()->gameObject().activeInHierarchy()) {
      OpActiveSlot.erase(std::remove(OpActiveSlot.begin(), OpActiveSlot.end(), slot), OpActiveSlot.end());
      EmptySlot.push_back(slot);
      if (slot->Operator) {
        slot->Operator->transform().SetLocalScale(engine::Vec3(0));
        slot->Operator->gameObject().SetActive(false);
      }
    }
  }
}

void FactoryManager::StartFresh() {
  money = kFreshMoney;
  for (size_t s : {size_t{1}, size_t{2}})
    if (s < Slot.size() && Slot[s]) EmptySlot.push_back(Slot[s]);
  boxCapacity = kFreshBoxCapacity;
  x = 0;
  n = 1;
  n1 = 1;
}

void FactoryManager::Save() {
  using engine::PlayerPrefs;
  PlayerPrefs::SetFloat(_keyMoney, money);
  PlayerPrefs::SetInt(_keyN, n);
  PlayerPrefs::SetInt(_keyN1, n1);
  PlayerPrefs::SetFloat(_keyCurrentOpPrice, _currentOpPrice);
  PlayerPrefs::SetFloat(_keyCurrentUpPrice, _currentUpPrice);
  PlayerPrefs::SetFloat(_keyCurrentStandPrice, _currentStandPrice);
  PlayerPrefs::SetInt(_keyStandValue, StandValue);
  PlayerPrefs::SetFloat(_keyMoneyPer, static_cast<double>(moneyPer));
  PlayerPrefs::SetInt(_keyBoxCapacity, boxCapacity);
  // The wallet itself, not the gliding display copy: a save right after a purchase must not
  // restore money that was already spent.
  PlayerPrefs::SetFloat("MainMoney", money);
}

std::vector<SlotManager*>& FactoryManager::TierList(int code) { return floor_merges::TierList(*this, code); }
int& FactoryManager::TierCount(int code) { return floor_merges::TierCount(*this, code); }

void FactoryManager::VisitRefs(engine::CloneMap& map) {
  map(Stand);
  map(Slot);
  map(CurrentSlot);
  map(EmptySlot);
  map(OpActiveSlot);
  map(OpMacActiveSlot);
  map(OpLaserActiveSlot);
  map(OpHexaActiveSlot);
  map(OpPressActiveSlot);
  map(OpTermalActiveSlot);
  map(_enter);
  map(_product);
  map(spawnParticle);
  map(_enterAnim);
  map(economy);
}
