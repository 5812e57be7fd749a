// The entry machine: keeps the name of the work animation its two flags call for. Its animator
// is triggered by the factory's spawning routine.
#pragma once

#include <string>

#include "game/line/LineContext.h"
#include "platform/engine.h"

class EnterMachineController : public engine::ComponentOf<EnterMachineController> {
 public:
  void Update() override;
  // Recomputes animString from fast and tapFast.
  void Product();
  void VisitRefs(engine::CloneMap& map) override;

  engine::Animator* animator = nullptr;                               // nothing assigns or reads it
  static bool& fast() { return LineBoosts::Of().machineFast; }        // latched from OperatorController::fast()
  static bool& tapFast() { return LineBoosts::Of().machineTapFast; }  // latched from OperatorController::tapFast()
  std::string animString;
};
