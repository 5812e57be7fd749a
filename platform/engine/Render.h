// What the renderer draws and the state the game drives on it: camera, shapes with colours,
// animators, particles, trails and the splash video. Headless runs keep the state and draw nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Camera : public ComponentOf<Camera> {
 public:
  bool orthographic = true;
  float orthographicSize = 5;  // half the view height in world units
  float fieldOfView = 60;
  Color background{0.55f, 0.75f, 0.95f, 1};
  // What an orthographic camera must show, as shares of orthographicSize: a framing of
  // framingWidth x framingHeight half-extents around the camera's axis. The renderer fits it,
  // whole, into the part of the screen the HUD leaves free: each entry of the margins for the
  // screen's shape (top, bottom, left and right, in the widgets' reference pixels from the safe
  // area's edges) is one free part, and the one that shows the framing largest wins. A framing
  // of 0 keeps the plain view: orthographicSize is half the screen height.
  float framingWidth = 0, framingHeight = 0;
  std::vector<Vec4> portraitMargins, landscapeMargins;
  // An upright screen may see a framed line along its length instead: the view turns by
  // portraitTurn degrees about the world vertical through the point the camera's axis meets the
  // ground, takes portraitPitch degrees down (0 keeps the authored pitch), and fits the framing
  // portraitFramingWidth x portraitFramingHeight instead. A turn of 0 keeps the authored view.
  float portraitTurn = 0, portraitPitch = 0;
  float portraitFramingWidth = 0, portraitFramingHeight = 0;

  // The camera tagged "MainCamera" in the world, or nullptr.
  static Camera* main();
};

// A flat-shaded shape made in code; each shape fills the unit cube centred on its origin (a
// cylinder or cone stands along local Y, a belt is a box whose top face carries the stripes).
class MeshRenderer : public ComponentOf<MeshRenderer> {
 public:
  enum class Shape { Box, Cylinder, Sphere, Belt, Cone };
  Shape shape = Shape::Box;
  Color color{0.8f, 0.8f, 0.8f, 1};
  Vec2 textureOffset{0, 0};  // scrolls the stripes of a belt
  bool boosted = false;      // drawn as boosted: a belt while the player's taps speed it up
};

// Records the triggers set on it; the renderer plays the matching motion. The trigger before the
// last one is kept too: a motion followed at once by a return to rest still plays out.
class Animator : public ComponentOf<Animator> {
 public:
  void SetTrigger(const std::string& name) {
    previousTrigger = lastTrigger;
    previousTriggerTime = triggerTime;
    lastTrigger = name;
    ++triggerCount;
    triggerTime = 0;
  }
  std::string lastTrigger;
  int triggerCount = 0;
  float triggerTime = 0;  // seconds since the last trigger, advanced by the renderer
  std::string previousTrigger;
  float previousTriggerTime = 0;  // seconds since the previous trigger, advanced by the renderer
};

class ParticleSystem : public ComponentOf<ParticleSystem> {
 public:
  void Play() { ++playCount; }
  void Stop() {}
  int playCount = 0;
  Color color{1, 0.85f, 0.2f, 1};
};

class TrailRenderer : public ComponentOf<TrailRenderer> {
 public:
  float time = 0;  // seconds of motion the trail shows
  Color color{1, 1, 1, 0.6f};
};

// Plays a clip of a given length in game time and then reports its end.
class VideoPlayer : public ComponentOf<VideoPlayer> {
 public:
  double length = 2;       // seconds
  bool reportsEnd = true;  // false stands for a clip whose end notification never comes
  void Play();
  bool isPlaying() const { return playing_; }
  double playedSeconds() const { return played_; }
  void AddEndListener(std::function<void()> f) { onEnd_.push_back(std::move(f)); }
  void Update() override;

 private:
  bool playing_ = false;
  double played_ = 0;
  std::vector<std::function<void()>> onEnd_;
};

}  // namespace engine
