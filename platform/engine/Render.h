// What the renderer draws and the state the game drives on it: camera, shapes with colours,
// animators, particles, trails and the splash video. Headless runs keep the state and draw nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// A box in the world: its centre, its half extents along its own axes and how those axes are
// turned; a box on the line runs across it along X, up along Y and along it along Z. The floor
// under it reaches floorHalfWidth to either side across the line.
struct ViewBox {
  bool set = false;
  Vec3 centre{0, 0, 0}, halfSize{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  float floorHalfWidth = 0;
};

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
  // Screens up to this width-to-height ratio take the upright view (1: upright screens only).
  float portraitUpToAspect = 1;
  // A view section the renderer frames is grown by these shares across and along the line, so
  // that a little of what lies around it shows.
  float sectionPaddingAcross = 1, sectionPaddingAlong = 1;
  // How close the view may come to a short section: the screen's short side always spans at
  // least this many world units (0: no limit).
  float closestShortSide = 0;

  // Set by the renderer, never by the game: the box the drawn view frames in place of the
  // framing above while the scene has view sections (see ViewSection). Unset, the view fits
  // the framing.
  ViewBox framedBox;

  // The camera tagged "MainCamera" in the world, or nullptr.
  static Camera* main();
};

// A stretch of the scene the drawn view frames by itself, such as a stand of the line: the
// renderer frames the active section of the highest order, its box whole and clear of the HUD
// and the floor it stands on across the screen, and lets the player look along the line to the
// others. The box is in the object's own axes, local Z along the line; the object's own scale
// does not count, so a section popping in does not swing the view.
class ViewSection : public ComponentOf<ViewSection> {
 public:
  int order = 0;
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  float floorWidth = 0;  // across the line, centred on the box; 0: no floor to keep in view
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
