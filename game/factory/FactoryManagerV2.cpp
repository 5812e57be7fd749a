// The alternate floor's start, frame update and purchase requests: prices, queues and the
// three purchase buttons of the game controller.
#include "game/factory/FactoryManagerV2.h"

#include <algorithm>

#include "game/factory/EconomyManager.h"
#include "game/factory/FactoryManager.h"
#include "game/factory/FloorHost.h"
#include "game/factory/FloorTiers.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"

namespace {
constexpr float kFreshMoney = 20;     // every start is a fresh floor with this much money
constexpr int kStandPriceAddend = 4000;  // next stand = 2 x price + this
constexpr float kZoomRate = 2;
constexpr float kCameraMove = 0.4f;
constexpr size_t kFirstSlots = 3;

void SetButton(engine::Button* button, bool on) {
  if (!button) return;
  button->SetEnabled(on);
  if (button->image) button->image->SetEnabled(on);
}

void SetState(engine::Button* button, engine::ButtonState state) {
  if (button) button->SetState(state);
}

engine::ButtonState Affordable(bool affordable) {
  return affordable ? engine::ButtonState::Ready : engine::ButtonState::Locked;
}

// Workers weighted by powers of 5 up the tiers (not by the economy's pay): 1 for an Operator to
// 3125 for a Termal.
int WeightedWorkerCount(const FactoryManagerV2& f) {
  const FloorTiers tiers(f);
  size_t sum = 0, weight = 1;
  for (Tier t : kTiers) {
    sum += weight * tiers.List(t).size();
    weight *= 5;
  }
  return static_cast<int>(sum);
}

template <class T>
const T* At(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
}
}  // namespace

FactoryManagerV2::FactoryManagerV2() : CurrentSlot(3, nullptr) {}

void FactoryManagerV2::Start() {
  if (_mainCam) {
    if (const auto* p = At(PosCam2, StandValue)) _mainCam->transform().SetPosition(*p);
    if (const auto* r = At(RotCam, StandValue)) _mainCam->transform().SetRotation(engine::QuatFromEuler(*r));
    if (const auto* s = At(_camSize, StandValue)) _mainCam->orthographicSize = *s;
  }
  StartRoutine(Spawning());
  StandManager* first = Stand.empty() ? nullptr : Stand[0];
  for (size_t i = 0; first && i < kFirstSlots && i < first->Slot.size(); ++i) {
    if (Slot.size() <= i) Slot.resize(i + 1, nullptr);
    Slot[i] = first->Slot[i];
    EmptySlot.push_back(Slot[i]);
  }
  for (size_t i = 0; i < Slot.size(); ++i)
    if (Slot[i]) Slot[i]->hierarchy = static_cast<int>(i);
  if (economy) {
    economy->SelectAndCopy();
    opVar1 = economy->opVar1;
    opVar2 = economy->opVar2;
    upVar1 = economy->upVar1;
    upVar2 = economy->upVar2;
  } else {
    engine::Log::Warn("Alternate floor has no economy; its price coefficients and queues stay at 0");
  }
  money = kFreshMoney;
  _currentOpPrice = opPriceVar;
  _currentUpPrice = upgradePriceVar;
  _currentStandPrice = standPriceVar;
  if (economy) {
    opClickCapacity = economy->opClickCapacity;
    upClickCapacity = economy->upClickCapacity;
  }
  progress = progress2 = false;
}

void FactoryManagerV2::Update() {
  const float dt = engine::Time::deltaTime();
  if (const auto* s = At(_camSize, StandValue); s && _mainCam)
    _mainCam->orthographicSize = engine::Lerp(_mainCam->orthographicSize, *s, dt * kZoomRate);
  // Taps never reach this floor: its own tap speed and spawn interval only relax.
  tapSpeed = engine::Lerp(tapSpeed, 0.0f, dt);
  productSpeed = engine::Lerp(productSpeed, productSpeedDown, dt);
  RelaxLineTaps(dt);
  moneyPer = WeightedWorkerCount(*this);
  RefreshButtons();
  if (progressCount >= 1 && !progress && !EmptySlot.empty()) StartRoutine(AddingOperator());
  if (UpgradeCount >= 1 && !progress && !progress2) Upgrade2();
}

void FactoryManagerV2::RelaxLineTaps(float dt) {
  // Taps land on the switched-off template floor, whose tap speed the belts and products read;
  // with its own update off, this floor lets it relax at its own rate. The spawn interval a tap
  // writes there is read by nothing: this floor spawns on its own interval.
  if (line) line->tapSpeed = engine::Lerp(line->tapSpeed, 0.0f, dt);
}

void FactoryManagerV2::RefreshButtons() {
  const FloorHost* gm = FloorHost::Current();
  if (!gm) return;
  const FloorHost::PurchaseWidgets w = gm->Widgets();
  const FloorTiers tiers(*this);
  const bool three = std::any_of(kTiers.begin(), kTiers.end(), [&](Tier t) { return tiers.Count(t) >= 3; });
  const bool mergeAffordable = money >= static_cast<float>(_currentUpPrice);
  const bool opAffordable = !(money < static_cast<float>(_currentOpPrice));
  const bool standAffordable = !(money < static_cast<float>(_currentStandPrice));
  SetButton(w.UpgradeButton, three && mergeAffordable);
  SetButton(w.AddOpButton, opAffordable && !EmptySlot.empty());
  SetButton(w.AddStandButton, standAffordable);
  SetState(w.UpgradeButton, !three ? engine::ButtonState::Idle : Affordable(mergeAffordable));
  SetState(w.AddOpButton, EmptySlot.empty() ? engine::ButtonState::Full : Affordable(opAffordable));
  SetState(w.AddStandButton, Affordable(standAffordable));
}

// ---- purchases ----------------------------------------------------------------------------

void FactoryManagerV2::AddOperator() {
  if (progressCount >= opClickCapacity || money < static_cast<float>(_currentOpPrice)) return;
  progressCount += 1;
  money -= static_cast<float>(_currentOpPrice);
  _currentOpPrice += opVar1 + n * opVar2;
  ++paid_.workers;
}

void FactoryManagerV2::AddOperator2() {
  if (EmptySlot.empty()) return;
  StartRoutine(AddingOperator());
  ++granted_.workers;
}

void FactoryManagerV2::Upgrade() {
  if (UpgradeCount >= upClickCapacity || !(money > static_cast<float>(_currentUpPrice))) return;
  UpgradeCount += 1;
}

void FactoryManagerV2::Upgrade2() {
  const Tier tier = floor_merges::MergeableTier(*this);
  if (tier == Tier::None) return;
  money -= static_cast<float>(_currentUpPrice);
  _currentUpPrice += upVar1 + n * upVar2;
  ++paid_.merges;
  StartRoutine(floor_merges::PickAndMerge(*this, tier));
}

void FactoryManagerV2::AddStand() {
  if (StandValue >= static_cast<int>(Stand.size()) - 1 || money < static_cast<float>(_currentStandPrice)) return;
  const int price = _currentStandPrice;
  _currentStandPrice = 2 * price + kStandPriceAddend;
  money -= static_cast<float>(price);
  ++paid_.stands;
  if (StandManager* old = Stand[static_cast<size_t>(StandValue)]; old && old->Box) old->Box->SetActive(false);
  StandValue += 1;
  StandManager* stand = Stand[static_cast<size_t>(StandValue)];
  const int* firstSlot = At(SlotValue, StandValue);
  const size_t first = firstSlot ? static_cast<size_t>(*firstSlot) : Slot.size();
  const size_t k = stand ? stand->Slot.size() : 0;
  for (size_t i = first; i < first + k && i < Slot.size(); ++i) EmptySlot.push_back(Slot[i]);
  if (const auto* p = At(PosCam2, StandValue); p && _mainCam) tween::Move(_mainCam->transform(), *p, kCameraMove);
  StartRoutine(AddingStand());
}

FloorSnapshot FactoryManagerV2::Snapshot() const {
  FloorSnapshot s;
  s.kind = FloorSnapshot::Kind::Alternate;
  if (const FloorHost* host = FloorHost::Current()) s.factory = host->FactoryIndex();
  s.money = money;
  s.moneyPer = moneyPer;
  s.prices = {static_cast<double>(_currentOpPrice), static_cast<double>(_currentUpPrice),
              static_cast<double>(_currentStandPrice)};
  for (Tier t : kTiers) s.workers[static_cast<size_t>(PayIndex(t))] = Of(t).count;
  s.stands = StandValue;
  s.paid = paid_;
  s.granted = granted_;
  return s;
}

// ---- merge selection ----------------------------------------------------------------------

void FactoryManagerV2::HierarchyOp() { SelectForMerge(OpActiveSlot()); }
void FactoryManagerV2::HierarchyOpMac() { SelectForMerge(OpMacActiveSlot()); }
void FactoryManagerV2::HierarchyOpLaser() { SelectForMerge(OpLaserActiveSlot()); }
void FactoryManagerV2::HierarchyOpHexa() { SelectForMerge(OpHexaActiveSlot()); }
void FactoryManagerV2::HierarchyOpPress() { SelectForMerge(OpPressActiveSlot()); }

void FactoryManagerV2::SelectForMerge(const std::vector<SlotManager*>& list) {
  floor_merges::SelectForMerge(list, CurrentSlot);
}

void FactoryManagerV2::VisitRefs(engine::CloneMap& map) {
  map(_mainCam);
  map(Stand);
  map(Operator);
  map(OpMachine);
  map(OpLaser);
  map(OpHexa);
  map(OpPress);
  map(OpTermal);
  map(Slot);
  map(CurrentSlot);
  map(EmptySlot);
  for (TierWorkers& t : tierWorkers) map(t.slots);
  map(_enter);
  map(_product);
  map(Box);
  map(economy);
  map(line);
}
