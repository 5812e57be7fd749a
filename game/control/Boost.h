// One boost of the main scene, as the scene's content describes it and the game controller runs
// it: a one-time offer popup makes it known, its button grants it for a rewarded ad, and while it
// runs it multiplies the line's speed or its pay and shows a timer.
#pragma once

#include <string>

#include "platform/engine.h"

// What a boost multiplies while it runs: the speed (spawning, travel, turns, the workers' fast
// animations) or the pay (every worker's pay, the workers' double-pay effect).
// Content names them "speed" and "pay".
enum class BoostEffect { Speed, Pay };

struct Boost {
  // from content
  std::string key;  // saved as 1 once its offer popup has opened ("x4", "x2")
  BoostEffect effect = BoostEffect::Speed;
  float multiplier = 2;       // on its effect while it runs
  int offerAt = 0;            // the popup opens on the purchase finding offerValue here
  float _bustTimeValue = 20;  // seconds the boost and its timer last
  float _fillFloat = 0.05f;   // fill drained per second from its timer's bar
  // widgets
  engine::GameObject* tab = nullptr;     // its offer popup
  engine::GameObject* button = nullptr;  // grants it; shown once its offer was made, hidden while it runs
  engine::Text* BustTimeText = nullptr;  // its timer
  engine::Image* _fillImage = nullptr;   // its timer's fill bar
  // run state
  int offerValue = 0;                         // purchases counted toward its popup
  bool running = false;                       // its effect is on
  bool bustOpen = false;                      // its timer shows; the frame update counts it down
  float _bustTime = 20;                       // seconds its timer shows; the first run takes content's value
  engine::RoutineHandle effectRun, timerRun;  // granted again, it restarts them
};
