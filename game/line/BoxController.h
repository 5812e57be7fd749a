// The box at the end of the line: shows the count of the box being filled and, when a box is
// closed, plays the fill sequence during which the factory is paid capacity x multiplier.
#pragma once

#include "game/line/LineContext.h"
#include "platform/engine.h"

class BoxController : public engine::ComponentOf<BoxController> {
 public:
  void Start() override;
  void Update() override;  // the label: count "/" capacity
  // A box was closed: the payout sequence and the label pulse.
  void Filled();
  // The label pulse alone.
  void Inflate();
  void VisitRefs(engine::CloneMap& map) override;

  engine::Animator* animator = nullptr;  // receives "Blob" and "Idle" for every counted product
  engine::Text* boxText = nullptr;       // no behaviour: the label is found by its place
  float productCount = 0;                // no behaviour
  int productCapacity = 10;              // no behaviour
  float animSize = 1.5f;                 // scale the filled box grows to while it flies away
  LineHost* gameManager = nullptr;       // the game controller, taken at start

 private:
  // Children of the box's visual root (its first child), by role.
  engine::Transform* Part(int index) const;
  // The label text (visual root child 4, its child 0), or nullptr in a box without one.
  engine::Text* Label() const;
  void ShowLabel();
  engine::Routine Fill();
  engine::Routine Inflating();

  engine::Transform* screenAnchor_ = nullptr;  // child 1 of the main camera, taken at start
  float shownCount_ = -1;                      // label values last written, to skip rewrites
  int shownCapacity_ = -1;
};
