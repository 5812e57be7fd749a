// The trigger inside the box: counts each arriving product into the factory's box, takes the box
// multiplier from its form and destroys it; the product that finds the box full closes it.
#pragma once

#include "platform/engine.h"

class BoxController;
class GameManager;

class FinishManager : public engine::ComponentOf<FinishManager> {
 public:
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void VisitRefs(engine::CloneMap& map) override;

  // The box multiplier a product of this form sets, or 0 for forms that leave it unchanged.
  static int MultiplierOfForm(int form);

  BoxController* boxController = nullptr;  // on the trigger's parent, taken at start
  GameManager* gameManager = nullptr;      // the game controller, taken at start
};
