// What the alternate floor shows a player: its money and the three purchase prices ("MAX" where
// nothing is left to buy), written into the texts of its HUD. It only reads the floor.
#pragma once

#include "game/factory/ShownValue.h"
#include "platform/engine.h"

class FactoryManagerV2;

class AlterFloorLabels : public engine::ComponentOf<AlterFloorLabels> {
 public:
  FactoryManagerV2* floor = nullptr;
  engine::Text* money = nullptr;
  engine::Text* opPrice = nullptr;
  engine::Text* upPrice = nullptr;
  engine::Text* standPrice = nullptr;

  void Update() override;
  void VisitRefs(engine::CloneMap& map) override;

 private:
  ShownValue money_, op_, up_, stand_;
};
