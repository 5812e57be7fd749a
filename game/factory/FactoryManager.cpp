// The factory's life and saved state: creation, start, Load and Save.
#include "game/factory/FactoryManager.h"

#include <algorithm>
#include <optional>

#include "game/factory/EconomyManager.h"
#include "game/factory/FloorHost.h"
#include "game/factory/FloorTiers.h"
#include "game/factory/MoneyText.h"
#include "game/factory/SavedAmount.h"
#include "game/guidance/TutorialManager.h"
#include "game/line/Limits.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"

namespace {
constexpr double kFreshMoney = 20;    // a first game starts with this much money
constexpr int kFreshBoxCapacity = 10;
constexpr int kLastFactoryWithoutTutorial = 1;
// Indexed by factory index minus one, so factory 1 reads the entries ending in 0. Factory 0 has no
// fallback keys.
const char* const kFallbackOpKeys[] = {"COP_0", "COP_1", "COP_2"};
const char* const kFallbackUpKeys[] = {"CUP_0", "CUP_1", "CUP_2"};
const char* const kFallbackStandKeys[] = {"CSP_0", "CSP_1", "CSP_2"};

// A saved price from its own key, else from the fallback key, else the economy's base price.
double PriceFor(const std::string& own, const char* fallback, double base) {
  // The own key wins by being present: if its value is invalid the result is the base price, and
  // the fallback key is not tried.
  if (engine::PlayerPrefs::HasKey(own)) return SavedAmount(own, base);
  if (fallback && engine::PlayerPrefs::HasKey(fallback)) return SavedAmount(fallback, base);
  return base;
}
}  // namespace

FactoryManager::FactoryManager() : CurrentSlot(3, nullptr) {}

// Taken before Start because Load asks it for the factory index. It may be null, and the index
// then counts as 0.
void FactoryManager::Awake() { gameManager = FloorHost::Current(); }

// The order matters: the economy copy feeds Load, Load sets StandValue and fills the slot lists,
// and the tutorial check and the income estimate below read those results.
void FactoryManager::Start() {
  // The holder's copy must precede the reads below, whatever order the starts run in.
  if (economy) economy->SelectAndCopy();
  _mainCam = engine::Camera::main();
  Load();
  if (gameManager) {
    const std::vector<double>& saved = gameManager->SavedIncome();
    for (size_t i = 0; i < MoneyPer.size() && i < saved.size(); ++i) MoneyPer[i] = saved[i];
  }
  StartRoutine(Spawning());
  if (engine::PlayerPrefs::GetInt("LastFactory") == kLastFactoryWithoutTutorial && tutorial)
    tutorial->gameObject().SetActive(false);
  StartRoutine(MoneyEnter());
  // A slot's number is its position in Slot, so a null entry leaves a gap and does not shift the
  // slots after it.
  for (size_t i = 0; i < Slot.size(); ++i)
    if (Slot[i]) Slot[i]->hierarchy = static_cast<int>(i);
  if (StandValue >= 1 && tutorial) tutorial->gameObject().SetActive(false);
  // Counted afresh from the restored workers; Save writes the figure under _keyMoneyPer, but Load
  // does not read it back.
  moneyPer = IncomeEstimate();
  if (economy) {
    yuzdeOp = economy->yuzdeOp;
    yuzdeMerge = economy->yuzdeMerge;
    yuzdeStand = economy->yuzdeStand;
  }
}

// Adds up workers times pay for each tier: two workers paid 5 and one paid 12 give 22. The count
// is widened to 64 bits before multiplying, so large payments do not overflow an int. A tier
// without a payment entry adds nothing, and paymentMultiplier is not applied.
int64_t FactoryManager::IncomeEstimate() const {
  if (!economy) return 0;
  const FloorTiers tiers(*this);
  int64_t sum = 0;
  for (Tier t : kTiers) {
    const size_t k = static_cast<size_t>(PayIndex(t));
    if (k < economy->payment.size()) sum += static_cast<int64_t>(tiers.List(t).size()) * economy->payment[k];
  }
  return sum;
}

// Takes keys and base values from the economy holder first, since the reads below look up those
// keys. Then come the prices, either the saved floor or a fresh one, and last the camera and the
// labels, which show the result.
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
  n = SavedCount(_keyN, 0, kCountMax, 0);
  n1 = SavedCount(_keyN1, 0, kCountMax, 0);
  LoadPrices(gameManager ? gameManager->FactoryIndex() : 0);
  if (HasSavedGame()) {
    money = SavedWallet();
    StandValue = SavedStandValue();
    // Needs the final StandValue, which decides where the unbuilt slots begin.
    DropSlotsOfUnbuiltStands();
    boxCapacity = SavedCount(_keyBoxCapacity, 0, kCountMax, 0);
    x = SavedCount(_keyX, 0, kCountMax, 0);
    // Must come before RestoreSlots, which lists a slot as empty only while its parent is active;
    // the free slots of a stand still switched off would be missed.
    RestoreStands();
    RestoreSlots();
  } else {
    StartFresh();
  }
  // Position and size are looked up separately by stand index; where a table is too short the
  // camera keeps what it has.
  const size_t s = static_cast<size_t>(StandValue);
  if (_mainCam && s < PosCam2.size()) _mainCam->transform().SetPosition(PosCam2[s]);
  if (_mainCam && s < _camSize.size()) _mainCam->orthographicSize = _camSize[s];
  ButtonText(_currentOpPrice, _opText);
  ButtonText(_currentUpPrice, _mergeText);
  // StandValue is the index of the last built stand, so with four stands a value of 3 means there
  // is none left to buy.
  if (StandValue < static_cast<int>(Stand.size()) - 1)
    ButtonText(_currentStandPrice, _standText);
  else if (_standText)
    _standText->text = "MAX";
}

// An index outside 0 to 3 leaves the three prices as they were.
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

bool FactoryManager::HasSavedGame() const {
  // "MainMoney" marks a game saved in any factory. This factory's own keys are written by the same
  // save, so with one of them present a lost "MainMoney" must not turn its floor into a fresh one.
  for (const std::string* key : {&_keyMoney, &_keyN, &_keyN1, &_keyStandValue})
    if (!key->empty() && engine::PlayerPrefs::HasKey(*key)) return true;
  return engine::PlayerPrefs::HasKey("MainMoney");
}

// The shared "MainMoney" takes precedence over the factory's copy. The copy is used only when that
// key is absent; a present but invalid value gives 0.
double FactoryManager::SavedWallet() const {
  if (engine::PlayerPrefs::HasKey("MainMoney")) return SavedAmount("MainMoney", 0);
  // The same save wrote this factory's own copy of the wallet.
  const double own = _keyMoney.empty() ? 0 : SavedAmount(_keyMoney, 0);
  engine::Log::Write("Saved value of MainMoney is missing; using " + DefaultDecimalText(own) + " from " + _keyMoney);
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

// The result stays within 0 and the last stand index, which RestoreStands relies on when it
// indexes Stand. With four stands, a saved 7 becomes 3, and a saved -1 becomes 2 if stand 2 is the
// furthest with saved slots.
int FactoryManager::SavedStandValue() const {
  const int last = std::max(static_cast<int>(Stand.size()) - 1, 0);
  const int fromSlots = FurthestStandWithSavedSlots();
  if (!engine::PlayerPrefs::HasKey(_keyStandValue)) {
    if (fromSlots > 0)
      engine::Log::Write("Saved value of " + _keyStandValue + " is missing; using " + std::to_string(fromSlots) +
                         ", the furthest stand with saved slots");
    return fromSlots;
  }
  // Unreadable or below 0, the count must not empty the slots of the stands that were built.
  const int v = engine::PlayerPrefs::GetInt(_keyStandValue, fromSlots);
  if (v >= 0 && v <= last) return v;
  const int use = v < 0 ? fromSlots : last;
  engine::Log::Write("Saved value of " + _keyStandValue + " is out of range (" + std::to_string(v) + "); using " +
                     std::to_string(use));
  return use;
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
    // A stored 0 places no worker, so that key can stay.
    if (key.empty() || !engine::PlayerPrefs::HasKey(key) || engine::PlayerPrefs::GetInt(key) == 0) continue;
    engine::Log::Write("Saved value of " + key + " places a worker on a stand not built yet; removed it");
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

// Sorts the slots into the tier lists or EmptySlot by their type, which must already hold the
// restored value. Slot 0 is skipped, just as StartFresh does not offer it.
void FactoryManager::RestoreSlots() {
  const FloorTiers tiers(*this);
  for (size_t s = 1; s < Slot.size(); ++s) {
    SlotManager* slot = Slot[s];
    if (!slot) continue;
    const bool built = slot->transform().parent() && slot->transform().parent()->gameObject().activeInHierarchy();
    // A code that maps to no tier gives nullopt, which matches neither branch below, so such a
    // slot enters no list.
    const std::optional<Tier> tier = TierFromSlotCode(slot->type);
    if (tier && *tier != Tier::None) {
      std::vector<SlotManager*>& list = tiers.List(*tier);
      list.push_back(slot);
      if (OperatorController* worker = slot->TierObject(*tier)) {
        worker->transform().SetLocalScale(engine::Vec3(1));
        worker->gameObject().SetActive(true);
      }
      // Taken from the list's size, so count and list agree however many slots were restored.
      tiers.Count(*tier) = static_cast<int>(list.size());
    } else if (tier == Tier::None && built) {
      // Removed before it is added to EmptySlot, so that one slot is not both occupied and free.
      OpActiveSlot.erase(std::remove(OpActiveSlot.begin(), OpActiveSlot.end(), slot), OpActiveSlot.end());
      EmptySlot.push_back(slot);
      if (slot->Operator) {
        slot->Operator->transform().SetLocalScale(engine::Vec3(0));
        slot->Operator->gameObject().SetActive(false);
      }
    }
  }
}

// Prices are left as LoadPrices set them, and nothing is written to the store until Save runs.
void FactoryManager::StartFresh() {
  money = kFreshMoney;
  for (size_t s : {size_t{1}, size_t{2}})
    if (s < Slot.size() && Slot[s]) EmptySlot.push_back(Slot[s]);
  boxCapacity = kFreshBoxCapacity;
  x = 0;
  n = 1;
  n1 = 1;
}

// The key names come from Load, so it has to run first. Slot contents are not written here; each
// slot has a key of its own.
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

LineFloor::State FactoryManager::LineState() {
  // Designated initializers must follow the order in which State declares its members, so a new
  // field has to go in its declared place.
  return {.tapSpeed = tapSpeed,
          .productSpeed = productSpeed,
          .money = money,
          .productBoxCount = productBoxCount,
          .boxCapacity = boxCapacity,
          .x = x,
          .boxMultp = boxMultp,
          .storesBox = storesBox};
}

const LineEconomy* FactoryManager::Economy() const { return economy; }

// Call it once per slot found empty: a second call would list the slot twice in EmptySlot and
// lower OpCount again.
void FactoryManager::SlotFoundEmpty(SlotManager& slot) {
  OpActiveSlot.erase(std::remove(OpActiveSlot.begin(), OpActiveSlot.end(), &slot), OpActiveSlot.end());
  EmptySlot.push_back(&slot);
  --OpCount;
}

FloorSnapshot FactoryManager::Snapshot() const {
  FloorSnapshot s;
  s.kind = FloorSnapshot::Kind::Main;
  s.factory = gameManager ? gameManager->FactoryIndex() : 0;
  s.money = money;
  s.moneyPer = moneyPer;
  s.prices = {_currentOpPrice, _currentUpPrice, _currentStandPrice};
  // Stored by PayIndex, so workers[k] lines up with payment[k] in the economy.
  for (Tier t : kTiers) s.workers[static_cast<size_t>(PayIndex(t))] = FloorTiers(*this).Count(t);
  s.stands = StandValue;
  s.paid = paid_;
  s.granted = granted_;
  return s;
}

// gameManager and _mainCam are left out because Awake and Start look them up again on each
// instance.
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
