// The tap area over the line: each tap raises the factory's tap speed, shortens the spawn interval,
// pulses the current income text and, with vibration on, paces a short vibration.
#pragma once

#include "game/line/LineContext.h"
#include "platform/engine.h"

class TapController : public engine::ComponentOf<TapController> {
 public:
  void Start() override;
  void Update() override;         // follows the economy's spawn interval after a tap
  void OnPointerDown() override;  // a tap
  void VisitRefs(engine::CloneMap& map) override;

  float productSpeedUp = 1;                        // spawn interval while tapping
  engine::Transform* perImage = nullptr;           // pulsed on each tap (the current income text)
  LineHost* gameManager = nullptr;                 // the game controller, taken at start
  const VibrationSwitch* levelSettings = nullptr;  // the level group; its vibrationOn switches vibration
  int _vibValue = 3;                               // taps since the last vibration, paced to every sixth

 private:
  engine::Routine PerInflate();
};
