// The factory's life and saved state: creation, start, Load and Save.
#include "game/factory/FactoryManager.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "game/factory/EconomyManager.h"
#include "game/factory/FloorHost.h"
#include "game/factory/MoneyText.h"
#include "game/factory/SavedAmount.h"
#include "game/guidance/TutorialManager.h"
#include "game/line/Limits.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"

namespace {
constexpr double kFreshMoney = 20;  // a first game starts with this much money
constexpr int kFreshBoxCapacity = 10;
constexpr int kLastFactoryWithoutTutorial = 1;
// Indexed by factory index minus one, so factory 1 reads the entries ending in 0. Factory 0 has no
// fallback keys.
const char* const kFallbackOpKeys[] = {"COP_0", "COP_1", "COP_2"};
const char* const kFallbackUpKeys[] = {"CUP_0", "CUP_1", "CUP_2"};
const char* const kFallbackStandKeys[] = {"CSP_0", "CSP_1", "CSP_2"};

}  // namespace

// Taken before Start because Load asks it for the factory index. It may be null, and the index
// then counts as 0.
void FactoryManager::Awake() { gameManager = FloorHost::Current(); }

void FactoryManager::Start() {
  // The holder's copy must precede the reads below, whatever order the starts run in.
  if (economy) economy->SelectAndCopy();
  _mainCam = engine::Camera::main();
  Load();
  if (gameManager) {
    MoneyPer = gameManager->SavedIncome();
  }
  StartRoutine(Spawning());
  if (engine::PlayerPrefs::GetInt("LastFactory") == kLastFactoryWithoutTutorial && tutorial)
    tutorial->gameObject().SetActive(false);
  StartRoutine(MoneyEnter());
  for (size_t i = 0; i < Slot.size(); ++i)
    if (Slot[i]) Slot[i]->hierarchy = static_cast<int>(i);
  if (StandValue >= 1 && tutorial) tutorial->gameObject().SetActive(false);
  moneyPer = IncomeEstimate();
}

int64_t FactoryManager::IncomeEstimate() const {
  if (!economy) return 0;
  // By pay index, which is the tier's row of the worker lists.
  const std::vector<int>& pay = economy->payment;
  const size_t rows = std::min(static_cast<size_t>(TierCount()), pay.size());
  int64_t sum = 0;
  for (size_t k = 0; k < rows; ++k) sum += static_cast<int64_t>(tierWorkers[k].slots.size()) * pay[k];
  return sum;
}

void FactoryManager::Load() {
  // Prices, growth rules and price keys are read from the economy where they live (Settings()).
  if (economy) productSpeed = productSpeedDown = economy->productSpeedDown;
  progress = progress2 = false;
  if (HasSavedGame()) {
    const FoundPrices prices = SavedPrices();
    const PriceLadder ladder = LoadedLadder();
    money = SavedWallet();
    ProveStands(ladder, prices.stand);
    DropSlotsOfUnbuiltStands();
    boxCapacity = SavedCount(_keyBoxCapacity, 0, kCountMax, 0);
    x = SavedCount(_keyX, 0, kCountMax, 0);
    RestoreStands();
    RestoreSlots();
    ProveCounters(ladder, prices);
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

FactoryManager::FoundPrices FactoryManager::SavedPrices() const {
  auto found = [](const std::string& key) -> std::optional<double> {
    const SavedEntry e = ReadSavedFloat(key);
    if (e.readable && std::isfinite(e.value) && e.value > 0 && e.value <= kMoneyMax) return e.value;
    return std::nullopt;
  };
  const EconomyValues& e = Settings();
  return {found(e._keyCurrentOpPrice), found(e._keyCurrentUpPrice), found(e._keyCurrentStandPrice)};
}

PriceLadder FactoryManager::LoadedLadder() const {
  PriceLadder ladder = Ladder();
  // Settings data may give a later factory its first prices under these keys; its ladder starts there.
  const int f = factoryNum - 1;
  if (f < 0 || f >= 3) return ladder;
  for (auto [key, base] : {std::pair{kFallbackOpKeys[f], &ladder.opBase}, std::pair{kFallbackUpKeys[f], &ladder.upBase},
                           std::pair{kFallbackStandKeys[f], &ladder.standBase}}) {
    const SavedEntry e = ReadSavedFloat(key);
    if (e.readable && std::isfinite(e.value) && e.value > 0 && e.value <= kMoneyMax) *base = e.value;
  }
  return ladder;
}

bool FactoryManager::HasSavedGame() const {
  // "MainMoney" marks a game saved in any factory. This factory's own keys are written by the same
  // save, so with one of them present a lost "MainMoney" must not turn its floor into a fresh one.
  for (const std::string* key : {&_keyMoney, &_keyN, &_keyN1, &_keyStandValue})
    if (!key->empty() && engine::PlayerPrefs::HasKey(*key)) return true;
  return engine::PlayerPrefs::HasKey("MainMoney");
}

double FactoryManager::SavedWallet() const {
  const SavedEntry main = ReadSavedFloat("MainMoney");
  if (main.readable && std::isfinite(main.value) && main.value >= 0 && main.value <= kMoneyMax) return main.value;
  // The same save wrote this factory's own copy of the wallet.
  const double own = _keyMoney.empty() ? 0 : SavedAmount(_keyMoney, 0);
  const std::string use = DefaultDecimalText(own) + " from " + _keyMoney;
  if (!main.present)
    engine::Log::Warn("Saved value of MainMoney is missing; using " + use);
  else if (!main.readable)
    engine::Log::Warn("MainMoney is taken from the factory's own copy: " + use);
  else
    engine::Log::Warn("Saved value of MainMoney is not a valid amount; using " + use);
  return own;
}

// Searches from the last stand down and stops at the first one with a saved slot. Stand 0 needs no
// evidence, so it is the answer when nothing is found. With SlotValue {0, 3, 6} and nine slots,
// stand 1 owns slots 3 to 5 and stand 2 owns 6 to 8.
int FactoryManager::FurthestStandWithSavedSlots() const {
  // A slot key is written only for a slot of a built stand, so the slots tell how far the floor got.
  for (int i = static_cast<int>(Stand.size()) - 1; i > 0; --i)
    for (size_t s = FirstSlotOf(i); s < FirstSlotOf(i + 1); ++s)
      if (Slot[s] && engine::PlayerPrefs::HasKey(Slot[s]->SavedKey(factoryNum))) return i;
  return 0;
}

// The result can be used directly as a loop bound: a stand without an entry gives Slot.size(),
// which makes the range after the last stand empty, and an entry below 0 or past the end is
// clamped.
size_t FactoryManager::FirstSlotOf(int stand) const {
  if (stand < 0 || stand >= static_cast<int>(SlotValue.size())) return Slot.size();
  return std::min(static_cast<size_t>(std::max(SlotValue[static_cast<size_t>(stand)], 0)), Slot.size());
}

void FactoryManager::DropSlotsOfUnbuiltStands() {
  // A slot wakes, and restores its worker from its key, when its stand is built: such a worker would
  // come for free with the stand.
  for (size_t s = FirstSlotOf(StandValue + 1); s < Slot.size(); ++s) {
    const std::string key = Slot[s] ? Slot[s]->SavedKey(factoryNum) : std::string();
    if (key.empty() || !engine::PlayerPrefs::HasKey(key) || engine::PlayerPrefs::GetInt(key) == 0) continue;
    engine::Log::Warn("Saved value of " + key + " places a worker on a stand not built yet; removed it");
    engine::PlayerPrefs::DeleteKey(key);
  }
}

// Every stand in Stand up to StandValue must be non-null. Stand 0 is not switched on here; only
// its box is touched.
void FactoryManager::RestoreStands() {
  for (int i = 1; i <= StandValue; ++i) {
    StandManager* stand = Stand[static_cast<size_t>(i)];
    stand->transform().SetLocalScale(engine::Vec3(1));
    stand->gameObject().SetActive(true);
    if (stand->Box) stand->Box->SetActive(true);
    // Leaves just the newest stand's box showing. For StandValue 2, the first pass shows box 1 and
    // hides box 0, and the second shows box 2 and hides 1 and 0.
    for (int j = i - 1; j >= 0; --j)
      if (Stand[static_cast<size_t>(j)]->Box) Stand[static_cast<size_t>(j)]->Box->SetActive(false);
  }
}

void FactoryManager::RestoreSlots() {
  for (size_t s = 1; s < Slot.size(); ++s) {
    SlotManager* slot = Slot[s];
    if (!slot) continue;
    const bool built = slot->transform().parent() && slot->transform().parent()->gameObject().activeInHierarchy();
    const std::optional<Tier> tier = TierFromSlotCode(slot->type);
    if (tier && *tier != Tier::None) {
      std::vector<SlotManager*>& list = Of(*tier).slots;
      list.push_back(slot);
      if (OperatorController* worker = slot->TierObject(*tier)) {
        worker->transform().SetLocalScale(engine::Vec3(1));
        worker->gameObject().SetActive(true);
      }
      Of(*tier).count = static_cast<int>(list.size());
    } else if (tier == Tier::None && built) {
      OpActiveSlot().erase(std::remove(OpActiveSlot().begin(), OpActiveSlot().end(), slot), OpActiveSlot().end());
      EmptySlot.push_back(slot);
      if (slot->Operator()) {
        slot->Operator()->transform().SetLocalScale(engine::Vec3(0));
        slot->Operator()->gameObject().SetActive(false);
      }
    }
  }
}

void FactoryManager::StartFresh() {
  money = kFreshMoney;
  _currentOpPrice = Settings().opPriceVar;
  _currentUpPrice = Settings().upgradeVar;
  _currentStandPrice = Settings().standPriceVar;
  for (size_t s : {size_t{1}, size_t{2}})
    if (s < Slot.size() && Slot[s]) EmptySlot.push_back(Slot[s]);
  boxCapacity = kFreshBoxCapacity;
  x = 0;
  n = 1;
  n1 = 1;
}

void FactoryManager::Save() {
  using engine::PlayerPrefs;
  const EconomyValues& e = Settings();
  PlayerPrefs::SetFloat(_keyMoney, money);
  PlayerPrefs::SetInt(_keyN, n);
  PlayerPrefs::SetInt(_keyN1, n1);
  PlayerPrefs::SetFloat(e._keyCurrentOpPrice, _currentOpPrice);
  PlayerPrefs::SetFloat(e._keyCurrentUpPrice, _currentUpPrice);
  PlayerPrefs::SetFloat(e._keyCurrentStandPrice, _currentStandPrice);
  PlayerPrefs::SetInt(_keyStandValue, StandValue);
  PlayerPrefs::SetFloat(e._keyMoneyPer, static_cast<double>(moneyPer));
  PlayerPrefs::SetInt(_keyBoxCapacity, boxCapacity);
  // The wallet itself, not the gliding display copy: a save right after a purchase must not
  // restore money that was already spent.
  PlayerPrefs::SetFloat("MainMoney", money);
}

LineFloor::State FactoryManager::LineState() { return CoreLineState(tapSpeed, productSpeed); }

FloorSnapshot FactoryManager::Snapshot() const {
  FloorSnapshot s;
  s.kind = FloorSnapshot::Kind::Main;
  s.factory = gameManager ? gameManager->FactoryIndex() : 0;
  s.money = money;
  s.moneyPer = moneyPer;
  s.prices = {_currentOpPrice, _currentUpPrice, _currentStandPrice};
  const size_t tiers = static_cast<size_t>(TierCount());
  for (size_t k = 0; k < tiers; ++k) s.workers.push_back(tierWorkers[k].count);
  s.stands = StandValue;
  s.paid = paid_;
  s.granted = granted_;
  return s;
}

void FactoryManager::VisitRefs(engine::CloneMap& map) {
  VisitCoreRefs(map);
  map(_enter);
  map(_product);
  map(spawnParticle);
  map(_enterAnim);
}
