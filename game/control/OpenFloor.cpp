#include "game/control/OpenFloor.h"

#include "game/control/GameManager.h"
#include "game/factory/FactoryManager.h"
#include "game/factory/FactoryManagerV2.h"

std::optional<FloorSnapshot> OpenFloorSnapshot() {
  const GameManager* gm = GameManager::Instance();
  const FactoryManager* current = gm ? gm->_currentFactory : nullptr;
  if (current && current->enabled()) return current->Snapshot();
  // The alternate scene's controller opens no factory: the floor that plays there is the alternate one.
  if (const auto* alternate = engine::FindObjectOfType<FactoryManagerV2>(); alternate && alternate->enabled())
    return alternate->Snapshot();
  return std::nullopt;
}
