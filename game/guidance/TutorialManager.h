// The three pulsing tutorial hints (add a worker, merge, tap the line). It decides nothing: the
// factory opens and closes the hints and hides the whole tutorial. Of the hints open at once only
// one is drawn, so that the player sees one hand pointing at one thing: the worker hint before
// the merge hint before the tap hint. The others stay open, shrunk to nothing until their turn.
#pragma once

#include <vector>

#include "platform/engine.h"

class TutorialManager : public engine::ComponentOf<TutorialManager> {
 public:
  // Starts the three pulses.
  void Start() override;
  void OpImageOpen();
  void OpImageClose();
  void MergeImageOpen();
  void MergeImageClose();
  void TapImageOpen();
  void TapImageClose();
  // Open: child 0 shown and child 1's image drawn.
  static bool IsOpen(const engine::Transform* hint);
  // The open hint that is drawn, or nullptr when none is open.
  engine::Transform* Shown() const;
  void VisitRefs(engine::CloneMap& map) override;

  engine::Transform* OpTutorial = nullptr;     // worker hint
  engine::Transform* MergeTutorial = nullptr;  // merge hint
  engine::Transform* TapTutorial = nullptr;    // tap hint
  engine::GameObject* OpText = nullptr;        // no behaviour
  engine::GameObject* MergeText = nullptr;     // no behaviour
  engine::GameObject* TapText = nullptr;       // no behaviour
  float y = 0;                                 // no behaviour
  std::vector<engine::Vec3> posFirst;          // no behaviour

 private:
  void SetOpen(engine::Transform* hint, bool open);
  // Draws the first open hint of the order above at its own size and shrinks the others.
  void ShowOne();
  // Pulse routines, step time d.
  engine::Routine Op();
  engine::Routine Merge();
  engine::Routine Tap();
  engine::Routine Pulse(engine::Transform* hint, float d);
};
