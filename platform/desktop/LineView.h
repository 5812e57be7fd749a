// Frames the work on the line in the drawn view. Every stepped frame it finds the world's view
// sections, aims the framing at the newest active one, eases it by the real frame time and hands
// the framed box to the main camera, where every view of the camera (drawing, taps, labels,
// the layout report) picks it up; it turns the player's drags and wheel turns on the scene into
// looks along the line. One per window; the game never sees it.
#pragma once

#include "platform/desktop/LineFraming.h"

namespace engine {
class World;
}

namespace desktop {

class LineView {
 public:
  // A press moves the view only once it has travelled this far: a tap stays a tap.
  static constexpr float kDragStartPixels = 8;
  // How far along the line one notch of the wheel looks, in pixels of the screen's short side.
  static constexpr float kWheelShare = 0.12f;

  // Once per stepped frame, after the world's step.
  void Track(engine::World& world);
  // Or once for several stepped frames, after the last: seconds is the real time they stood for.
  void Track(engine::World& world, float seconds);

  // The player's hand, in pixels from the top left of a width x height screen. A press holds the
  // view only when it lands on the scene, not on a button; true when it did.
  bool Press(engine::World& world, int width, int height, float x, float yFromTop);
  // The held pointer moved by (dx, dy) pixels, y growing down.
  void Move(int width, int height, float dx, float dyDown);
  void Release();
  // Wheel notches, away from the player positive: toward the newest stand.
  void Wheel(int width, int height, float notches);

  const LineFraming& framing() const { return framing_; }

 private:
  // World units along the line that a move of (dx, dy) pixels (y up) takes the look by.
  float UnitsAlong(int width, int height, float dx, float dyUp) const;
  // The line's direction on the screen as drawn: pixels (y up) per world unit along it.
  engine::Vec2 LineOnScreen(int width, int height) const;

  LineFraming framing_;
  int loads_ = -1;                   // the scene loads seen: a new scene is a new line
  bool pressed_ = false;             // a press on the scene is held
  bool dragging_ = false;            // it has travelled far enough to move the view
  float travelX_ = 0, travelY_ = 0;  // pixels moved since the press, y up
};

}  // namespace desktop
