// Slot waking: the per-factory storage key, the tier objects by the factory's child layout, and
// the type code restored from the preference store.
#include "game/line/SlotManager.h"

#include <algorithm>

#include "game/factory/FactoryManager.h"
#include "game/line/OperatorController.h"

namespace {
constexpr int kTopTierCode = 6;  // Termal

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
  FactoryManager* factory = root ? root->gameObject().GetComponent<FactoryManager>() : nullptr;
  slotTransform = &transform();
  if (!factory) {
    engine::Log::Write("Slot " + gameObject().name() + " is not inside a factory; it stays as authored");
    return;
  }
  typeString = SavedKey(factory->factoryNum);
  keyed_ = true;
  BindTierObjects(*factory);
  RestoreType(*factory);
}

void SlotManager::BindTierObjects(const FactoryManager& factory) {
  const engine::Transform& t = transform();
  Operator = WorkerAt(t, 0);
  const int first = FirstHigherTierChild(factory.factoryNum);
  OpMachine = WorkerAt(t, first);
  OpLaser = WorkerAt(t, first + 1);
  OpHexa = WorkerAt(t, first + 2);
  OpPress = WorkerAt(t, first + 3);
  OpTermal = WorkerAt(t, first + 4);
}

void SlotManager::RestoreType(FactoryManager& factory) {
  if (type == 0) {
    const int code = engine::PlayerPrefs::GetInt(typeString);
    if (code >= 0 && code <= kTopTierCode) {
      type = code;
      return;
    }
    // An unknown code would keep the slot out of every list for good, and no tier can be told from
    // it: the slot restores as empty.
    engine::Log::Write("Saved value of " + typeString + " is no tier (" + std::to_string(code) + "); slot left empty");
    return;
  }
  // A key that cannot be read keeps the authored worker, as an absent key does.
  const bool emptiedEarlier = type == 1 && engine::PlayerPrefs::HasKey(typeString) &&
                              engine::PlayerPrefs::GetInt(typeString, type) == 0 && Operator &&
                              Operator->gameObject().activeSelf();
  if (!emptiedEarlier) return;
  auto& ops = factory.OpActiveSlot;
  ops.erase(std::remove(ops.begin(), ops.end(), this), ops.end());
  factory.EmptySlot.push_back(this);
  --factory.OpCount;
  type = 0;
  Operator->gameObject().SetActive(false);
  Operator->transform().SetLocalScale(engine::Vec3(0));
  engine::Log::Write(std::string(69, '/'));
}

std::string SlotManager::SavedKey(int factoryNum) const {
  return keyed_ ? typeString : typeString + "_" + std::to_string(factoryNum);
}

void SlotManager::SaveType() { engine::PlayerPrefs::SetInt(typeString, type); }
void SlotManager::SaveTypeAhead(int code) const { engine::PlayerPrefs::SetInt(typeString, code); }

OperatorController* SlotManager::TierObject(int code) const {
  switch (code) {
    case 1: return Operator;
    case 2: return OpMachine;
    case 3: return OpLaser;
    case 4: return OpHexa;
    case 5: return OpPress;
    case 6: return OpTermal;
    default: return nullptr;
  }
}

void SlotManager::VisitRefs(engine::CloneMap& map) {
  map(slotTransform);
  map(Operator);
  map(OpMachine);
  map(OpLaser);
  map(OpHexa);
  map(OpPress);
  map(OpTermal);
  map(mergeParticle);
}
