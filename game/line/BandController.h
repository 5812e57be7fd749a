// A conveyor belt: scrolls its stripes along U or V, twice as fast while the player taps.
#pragma once

#include "game/line/LineContext.h"
#include "platform/engine.h"

class BandController : public engine::ComponentOf<BandController> {
 public:
  void Start() override;
  void Update() override;
  void VisitRefs(engine::CloneMap& map) override;

  engine::MeshRenderer* mesh = nullptr;  // the belt's renderer
  float y = 0;                           // accumulated offset along V
  float x = 0;                           // accumulated offset along U
  float speed = 1;                       // texture units per second
  int matInt = 0;                        // material to scroll; shape renderers have one, index 0
  int multp = 1;                         // 2 while tapping
  bool rotX = false;                     // scroll along U (true) or V (false)
  LineHost* gameManager = nullptr;       // the game controller, taken at start
};
