// A stand: the references the factory needs when it is bought (its box, its slots and the parent
// of its conveyor pieces).
#pragma once

#include <vector>

#include "platform/engine.h"

class SlotManager;

class StandManager : public engine::ComponentOf<StandManager> {
 public:
  void VisitRefs(engine::CloneMap& map) override;

  engine::GameObject* Box = nullptr;          // the stand's box; only the last stand's is shown
  std::vector<engine::Transform*> Operators;  // no behaviour
  engine::GameObject* TurnPiece = nullptr;    // no behaviour
  std::vector<SlotManager*> Slot;             // the stand's slots
  engine::Transform* Stands = nullptr;        // parent of the conveyor pieces (colliders)
};
