// Where the drawn view looks on a line of stands: at the newest, sliding smoothly to a stand the
// moment it is built, and wherever along the line the player drags it, coming back by itself a
// few seconds after they let go. Plain state stepped by the real frame time: LineView feeds it
// the line and the player's hands, CameraView turns the box it frames into pixels.
#pragma once

#include "platform/engine/Render.h"

namespace desktop {

class LineFraming {
 public:
  static constexpr float kReframeSeconds = 0.8f;  // a new aim is reached in this long
  static constexpr float kRestSeconds = 3;        // a look away stays this long after letting go,
  static constexpr float kReturnSeconds = 1;      // then eases back to the aim in this long

  // What to frame, and how far the player may look from it: from back (at most 0) to ahead (at
  // least 0) world units along the unit vector along. The first aim is taken at once; a new one
  // later is eased to from what is framed then, and ends any look away.
  void Aim(const engine::ViewBox& box, engine::Vec3 along, float back, float ahead);
  // Forgets the aim, so that the next one is taken at once (a new scene, another line).
  void Reset();

  // The player's hand on the view: while it holds, a drag moves the look along the line by world
  // units and nothing eases it back; a wheel turn is a drag with a release at once.
  void Grab();
  void Drag(float units);
  void Release();
  void Scroll(float units);

  // Advances the easing by real seconds.
  void Step(float seconds);

  // The box framed now: the eased aim moved by the look; unset before the first aim.
  engine::ViewBox Framed() const;
  engine::Vec3 along() const { return along_; }
  float look() const { return look_; }
  bool held() const { return held_; }

 private:
  void SetLook(float look);

  // the aim
  engine::ViewBox from_, to_;  // easing from what was framed to the aim
  float ease_ = 1;             // 0 to 1 of the way from from_ to to_
  engine::Vec3 along_{0, 0, 1};
  float back_ = 0, ahead_ = 0;  // how far the look may go
  // the player's look
  float look_ = 0;  // world units along the line from the aim
  bool held_ = false;
  float rest_ = 0;        // seconds the look stays before it comes back
  float returnFrom_ = 0;  // the look when the way back began
  float returned_ = -1;   // 0 to 1 of the way back; below 0 while not on the way
};

}  // namespace desktop
