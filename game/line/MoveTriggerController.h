// The turn trigger that travels with each product: on touching a stand's conveyor piece it makes
// the product a child of that piece, slides it onto the centre line and turns it to the piece.
#pragma once

#include "game/line/LineContext.h"
#include "platform/engine.h"

class MoveTriggerController : public engine::ComponentOf<MoveTriggerController> {
 public:
  void Start() override;
  void Update() override;  // turnTime follows the economy and the speed boost
  void OnTriggerEnter(engine::Collider& other) override;
  void VisitRefs(engine::CloneMap& map) override;

  engine::Transform* _parent = nullptr;  // the product's root: what is handed over
  float turnTime = 0.4f;                 // duration of the slide onto the centre line
  LineHost* gameManager = nullptr;       // the game controller, taken at start

 private:
  tween::TweenId slide_ = 0, turn_ = 0;  // the running hand-over, ended by the next one
};
