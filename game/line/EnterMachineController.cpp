// The entry machine's animation name, latched from the workers' boost and tap flags.
#include "game/line/EnterMachineController.h"

#include "game/line/OperatorController.h"

void EnterMachineController::Update() {
  // Latched on purpose: the flags are set here and never cleared.
  if (OperatorController::fast()) fast() = true;
  if (OperatorController::tapFast()) tapFast() = true;
  Product();
}

void EnterMachineController::Product() {
  const int set = (fast() ? 1 : 0) + (tapFast() ? 1 : 0);
  animString = set == 0 ? "Working" : (set == 1 ? "Working1" : "Working2");
}

void EnterMachineController::VisitRefs(engine::CloneMap& map) { map(animator); }
