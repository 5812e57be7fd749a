// A stand only holds references; cloning points them at the copied stand's parts.
#include "game/line/StandManager.h"

#include "game/line/SlotManager.h"

void StandManager::VisitRefs(engine::CloneMap& map) {
  map(Box);
  map(Operators);
  map(TurnPiece);
  map(Slot);
  map(Stands);
}
