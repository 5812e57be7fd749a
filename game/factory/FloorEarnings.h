// Hands what the line pays into the game controller's current factory over to the alternate
// floor, which has no income of its own.
#pragma once

#include "platform/engine.h"

class FactoryManager;
class FactoryManagerV2;

class FloorEarnings : public engine::ComponentOf<FloorEarnings> {
 public:
  void Update() override;  // moves the whole balance of source into target
  void VisitRefs(engine::CloneMap& map) override;

  FactoryManager* source = nullptr;    // what the products pay into
  FactoryManagerV2* target = nullptr;  // the floor that spends it
};
