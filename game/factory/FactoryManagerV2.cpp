// The alternate floor's start, frame update and purchase requests: prices, queues and the
// three purchase buttons of the game controller.
#include "game/factory/FactoryManagerV2.h"

#include <algorithm>

#include "game/factory/EconomyManager.h"
#include "game/factory/FloorFeedback.h"
#include "game/factory/FloorHost.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"

namespace {
constexpr double kFreshMoney = 20;  // every start is a fresh floor with this much money
constexpr float kZoomRate = 2;
constexpr float kCameraMove = 0.4f;
constexpr size_t kFirstSlots = 3;

// Button and image switch together here, so a button that cannot be pressed is also not drawn by
// its image.
void SetButton(engine::Button* button, bool on) {
  if (!button) return;
  button->SetEnabled(on);
  if (button->image) button->image->SetEnabled(on);
}

void SetState(engine::Button* button, engine::ButtonState state) {
  if (button) button->SetState(state);
}

// Covers just the question of money. Callers decide Idle and Full first, since those states hold
// whatever the player can pay.
engine::ButtonState Affordable(bool affordable) {
  return affordable ? engine::ButtonState::Ready : engine::ButtonState::Locked;
}

// Workers weighted by powers of 5 up the tiers (not by the economy's pay): 1 for an Operator to
// 3125 for a Termal.
int WeightedWorkerCount(const FactoryManagerV2& f) {
  // Two workers of the first tier and one of the second give 2 x 1 + 1 x 5 = 7. The weight is
  // multiplied after each tier, so the result depends on the order of WorkerTiers.
  size_t sum = 0, weight = 1;
  for (Tier t : WorkerTiers()) {
    sum += weight * f.Of(t).slots.size();
    weight *= 5;
  }
  return static_cast<int>(sum);
}

// Gives a null pointer for a negative index or one past the end, so lists shorter than the number
// of stands are allowed and the caller skips that step. The pointer refers into the vector and
// must not be kept across a change to it.
template <class T>
const T* At(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
}
}  // namespace

void FactoryManagerV2::Start() {
  if (_mainCam) {
    if (const auto* p = At(PosCam2, StandValue)) _mainCam->transform().SetPosition(*p);
    if (const auto* r = At(RotCam, StandValue)) _mainCam->transform().SetRotation(engine::QuatFromEuler(*r));
    if (const auto* s = At(_camSize, StandValue)) _mainCam->orthographicSize = *s;
  }
  StartRoutine(Spawning());
  // Up to three slots of the first stand replace the leading entries of Slot and become free for
  // workers. A shorter Slot list is grown to fit, and a first stand with two slots fills just two.
  StandManager* first = Stand.empty() ? nullptr : Stand[0];
  for (size_t i = 0; first && i < kFirstSlots && i < first->Slot.size(); ++i) {
    if (Slot.size() <= i) Slot.resize(i + 1, nullptr);
    Slot[i] = first->Slot[i];
    EmptySlot.push_back(Slot[i]);
  }
  // A slot's hierarchy is its index in the full list, so this runs after the first stand's slots
  // have been put in place.
  for (size_t i = 0; i < Slot.size(); ++i)
    if (Slot[i]) Slot[i]->hierarchy = static_cast<int>(i);
  // The price coefficients and the queue capacities are read from the economy where they live.
  if (economy)
    economy->SelectAndCopy();
  else
    engine::Log::Warn("Alternate floor has no economy; its price coefficients and queues stay at 0");
  money = kFreshMoney;
  _currentOpPrice = opPriceVar;
  _currentUpPrice = upgradePriceVar;
  _currentStandPrice = standPriceVar;
  progress = progress2 = false;
}

void FactoryManagerV2::Update() {
  const float dt = engine::Time::deltaTime();
  // The size closes a share of the remaining gap per frame: with dt 0.02 the share is 0.04, so
  // going from 5 toward 10 the first step reaches 5.2.
  if (const auto* s = At(_camSize, StandValue); s && _mainCam)
    _mainCam->orthographicSize = engine::Lerp(_mainCam->orthographicSize, *s, dt * kZoomRate);
  // Taps raise the tap speed the line reads; it relaxes at this floor's rate (dt, not the main
  // floor's dt x 0.6). Taps never shorten the spawn interval, which only relaxes.
  tapSpeed = engine::Lerp(tapSpeed, 0.0f, dt);
  productSpeed = engine::Lerp(productSpeed, productSpeedDown, dt);
  moneyPer = WeightedWorkerCount(*this);
  RefreshButtons();
  // A paid worker waits in progressCount until no worker or stand animation runs and a slot is
  // free. On a full floor the request is kept, not dropped, and can go ahead after a merge or a
  // new stand frees room.
  if (progressCount >= 1 && !progress && !EmptySlot.empty()) StartRoutine(AddingOperator());
  // Merges also wait for a running merge. If no tier has three workers, Upgrade2 returns without
  // charging and the request stays queued for a later frame.
  if (UpgradeCount >= 1 && !progress && !progress2) Upgrade2();
}

void FactoryManagerV2::RefreshButtons() {
  const FloorHost* gm = FloorHost::Current();
  if (!gm) return;
  const FloorHost::PurchaseWidgets w = gm->Widgets();
  // One tier with three workers is enough, whichever it is. Without it the merge button reads Idle
  // even if the money would suffice.
  const bool three = std::any_of(WorkerTiers().begin(), WorkerTiers().end(), [&](Tier t) { return Of(t).count >= 3; });
  const bool mergeAffordable = money >= static_cast<double>(_currentUpPrice);
  const bool opAffordable = !(money < static_cast<double>(_currentOpPrice));
  const bool standAffordable = !(money < static_cast<double>(_currentStandPrice));
  SetButton(w.UpgradeButton, three && mergeAffordable);
  SetButton(w.AddOpButton, opAffordable && !EmptySlot.empty());
  SetButton(w.AddStandButton, standAffordable);
  SetState(w.UpgradeButton, !three ? engine::ButtonState::Idle : Affordable(mergeAffordable));
  // Full takes precedence over the price, matching the press test above, which needs both money
  // and an empty slot.
  SetState(w.AddOpButton, EmptySlot.empty() ? engine::ButtonState::Full : Affordable(opAffordable));
  SetState(w.AddStandButton, Affordable(standAffordable));
}

// ---- purchases ----------------------------------------------------------------------------

void FactoryManagerV2::AddOperator() {
  // The limit is on waiting workers: with a capacity of 2 and two already queued, the press is
  // ignored. Without an economy the capacity stays 0, and 0 >= 0 refuses every paid request.
  if (progressCount >= Settings().opClickCapacity || money < static_cast<double>(_currentOpPrice)) return;
  progressCount += 1;
  // The worker is paid for when queued, so the current price must be subtracted before NextOp
  // replaces it. The next press in the queue already costs the grown price.
  money -= static_cast<double>(_currentOpPrice);
  _currentOpPrice = Prices().NextOp(_currentOpPrice, n);
  ++paid_.workers;
}

// Bypasses the queue and the price, so neither money nor _currentOpPrice changes and the worker
// counts as granted.
void FactoryManagerV2::AddOperator2() {
  if (EmptySlot.empty()) return;
  StartRoutine(AddingOperator());
  ++granted_.workers;
}

// Nothing is charged yet. The money test decides whether the request may enter the queue; the
// amount is taken in Upgrade2, at the price that holds when the merge is carried out.
void FactoryManagerV2::Upgrade() {
  if (UpgradeCount >= Settings().upClickCapacity || !(money > static_cast<double>(_currentUpPrice))) return;
  UpgradeCount += 1;
}

void FactoryManagerV2::Upgrade2() {
  const Tier tier = MergeableTier();
  if (tier == Tier::None) return;
  money -= static_cast<double>(_currentUpPrice);
  _currentUpPrice = Prices().NextUp(_currentUpPrice, n);
  ++paid_.merges;
  StartRoutine(AddingMerged(tier));
}

void FactoryManagerV2::AddStand() {
  if (StandValue >= static_cast<int>(Stand.size()) - 1 || money < static_cast<double>(_currentStandPrice)) return;
  // The old price is kept aside because the field is overwritten before the money is taken.
  // Subtracting the field instead would charge for the following stand.
  const int price = _currentStandPrice;
  _currentStandPrice = AlternatePrices::NextStand(price);
  money -= static_cast<double>(price);
  ++paid_.stands;
  if (StandManager* old = Stand[static_cast<size_t>(StandValue)]; old && old->Box) old->Box->SetActive(false);
  // Raised before the lookups below, which all use the new stand's index for its slots, its camera
  // position and its animation.
  StandValue += 1;
  StandManager* stand = Stand[static_cast<size_t>(StandValue)];
  const int* firstSlot = At(SlotValue, StandValue);
  // Without an entry in SlotValue the start lies at the end of Slot, so no slot is added. With a
  // start of 6 and three slots, entries 6 to 8 become free.
  const size_t first = firstSlot ? static_cast<size_t>(*firstSlot) : Slot.size();
  const size_t k = stand ? stand->Slot.size() : 0;
  for (size_t i = first; i < first + k && i < Slot.size(); ++i) EmptySlot.push_back(Slot[i]);
  if (const auto* p = At(PosCam2, StandValue); p && _mainCam) tween::Move(_mainCam->transform(), *p, kCameraMove);
  StartRoutine(AddingStand());
}

// Built anew from the economy's settings on each call, so a changed coefficient takes effect with
// the next purchase, while prices already set stay as they are.
AlternatePrices FactoryManagerV2::Prices() const {
  const EconomyValues& e = Settings();
  return {.opVar1 = e.opVar1, .opVar2 = e.opVar2, .upVar1 = e.upVar1, .upVar2 = e.upVar2};
}

// The line gets the separate tapped interval and not productSpeed, which keeps this floor's own
// spawning independent of taps.
LineFloor::State FactoryManagerV2::LineState() { return CoreLineState(tapSpeed, tappedSpawnInterval_); }

void FactoryManagerV2::ShowWorkerPay(engine::Vec3 at, double pay) { floor_feedback::ShowWorkerPay(*this, at, pay); }
void FactoryManagerV2::ShowBoxPay(engine::Vec3 at, double pay) { floor_feedback::ShowBoxPay(*this, at, pay, nullptr); }

FloorSnapshot FactoryManagerV2::Snapshot() const {
  FloorSnapshot s;
  s.kind = FloorSnapshot::Kind::Alternate;
  // The factory index comes from the controller; without one the snapshot keeps its default value.
  if (const FloorHost* host = FloorHost::Current()) s.factory = host->FactoryIndex();
  s.money = money;
  s.moneyPer = moneyPer;
  s.prices = {static_cast<double>(_currentOpPrice), static_cast<double>(_currentUpPrice),
              static_cast<double>(_currentStandPrice)};
  const size_t tiers = static_cast<size_t>(TierCount());
  for (size_t k = 0; k < tiers; ++k) s.workers.push_back(tierWorkers[k].count);
  s.stands = StandValue;
  s.paid = paid_;
  s.granted = granted_;
  return s;
}

// Object references held by this class must be passed to the map, and the shared ones go through
// VisitCoreRefs. A new pointer field needs a line here, or a cloned floor could go on pointing at
// the template's object.
void FactoryManagerV2::VisitRefs(engine::CloneMap& map) {
  map(_mainCam);
  VisitCoreRefs(map);
  map(Operator);
  map(OpMachine);
  map(OpLaser);
  map(OpHexa);
  map(OpPress);
  map(OpTermal);
  map(_enter);
  map(_product);
  map(Box);
}
