// Slot waking: the per-factory storage key, the tier objects by the factory's child layout, and
// the type code restored from the preference store.
#include "game/line/SlotManager.h"

#include <array>
#include <cassert>

#include "game/line/OperatorController.h"

namespace {
// Factories 0 and 2 keep their higher tiers in children 1..5, the others in children 6..10.
int FirstHigherTierChild(int factoryNum) { return factoryNum == 0 || factoryNum == 2 ? 1 : 6; }

OperatorController* WorkerAt(const engine::Transform& t, int index) {
  if (index < 0 || index >= t.childCount()) return nullptr;
  return t.GetChild(index)->gameObject().GetComponent<OperatorController>();
}
}  // namespace

void SlotManager::Awake() {
  engine::Transform* stand = transform().parent();
  engine::Transform* root = stand ? stand->parent() : nullptr;
  LineFloor* factory = root ? root->gameObject().GetComponent<LineFloor>() : nullptr;
  slotTransform = &transform();
  if (!factory) {
    engine::Log::Warn("Slot " + gameObject().name() + " is not inside a factory; it stays as authored");
    return;
  }
  typeString = SavedKey(factory->FactoryNum());
  keyed_ = true;
  BindTierObjects(*factory);
  RestoreType(*factory);
}

void SlotManager::BindTierObjects(const LineFloor& factory) {
  const engine::Transform& t = transform();
  // The Operator is the first child; the higher tiers follow in tier order from the factory's first.
  const int first = FirstHigherTierChild(factory.FactoryNum());
  for (size_t k = 0; k < static_cast<size_t>(TierCount()); ++k)
    workers[k] = WorkerAt(t, k == 0 ? 0 : first + static_cast<int>(k) - 1);
}

void SlotManager::RestoreType(LineFloor& factory) {
  const int none = SlotCode(Tier::None);
  if (type == none) {
    const int code = engine::PlayerPrefs::GetInt(typeString);
    if (TierFromSlotCode(code)) {
      type = code;
      return;
    }
    // An unknown code would keep the slot out of every list for good, and no tier can be told from
    // it: the slot restores as empty.
    engine::Log::Warn("Saved value of " + typeString + " is no tier (" + std::to_string(code) + "); slot left empty");
    return;
  }
  // A key that cannot be read keeps the authored worker, as an absent key does.
  const bool emptiedEarlier = type == SlotCode(Tier::Operator) && engine::PlayerPrefs::HasKey(typeString) &&
                              engine::PlayerPrefs::GetInt(typeString, type) == none && Operator() &&
                              Operator()->gameObject().activeSelf();
  if (!emptiedEarlier) return;
  factory.SlotFoundEmpty(*this);
  type = none;
  Operator()->gameObject().SetActive(false);
  Operator()->transform().SetLocalScale(engine::Vec3(0));
  engine::Log::Debug(std::string(69, '/'));
}

std::string SlotManager::SavedKey(int factoryNum) const {
  return keyed_ ? typeString : typeString + "_" + std::to_string(factoryNum);
}

void SlotManager::SaveType() { engine::PlayerPrefs::SetInt(typeString, type); }
void SlotManager::SaveTypeAhead(Tier tier) const { engine::PlayerPrefs::SetInt(typeString, SlotCode(tier)); }

OperatorController* SlotManager::TierObject(Tier tier) const {
  return tier == Tier::None ? nullptr : workers[static_cast<size_t>(PayIndex(tier))];
}

OperatorController*& SlotManager::TierObject(Tier tier) {
  assert(tier != Tier::None && "an empty slot holds no worker object");
  return workers[static_cast<size_t>(PayIndex(tier == Tier::None ? Tier::Operator : tier))];
}

void SlotManager::VisitRefs(engine::CloneMap& map) {
  map(slotTransform);
  for (OperatorController*& w : workers) map(w);
  map(mergeParticle);
}
