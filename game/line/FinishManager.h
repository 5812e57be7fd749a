// The trigger inside the box: counts each arriving product into the factory's box, takes the box
// multiplier from its form and destroys it; the product that finds the box full closes it.
#pragma once

#include "game/line/LineContext.h"
#include "platform/engine.h"

class BoxController;

class FinishManager : public engine::ComponentOf<FinishManager> {
 public:
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void VisitRefs(engine::CloneMap& map) override;

  // The box multiplier a product of this form sets, or 0 for forms that leave it unchanged.
  static int MultiplierOfForm(int form);

  BoxController* boxController = nullptr;  // on the trigger's parent, taken at start
  LineHost* gameManager = nullptr;         // the game controller, taken at start

 private:
  // Counts the product into the floor's box, or closes the full box with it.
  void CountInto(const LineFloor::State& f, const engine::GameObject& product);
};
