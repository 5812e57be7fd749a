// Screen-space widgets. Layout: each widget object has a RectTransform placing it by anchor and
// offset inside its parent's rectangle (or the screen). The desktop renderer draws them; tests
// read their state.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// Where a widget sits in its parent: the anchor is a point of the parent rectangle (0,0 bottom
// left, 1,1 top right), the pivot the point of the widget put there, offset and size are in
// reference pixels (a 1080 x 1920 portrait canvas, scaled to the screen).
struct Placement {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offset{0, 0};
  Vec2 size{100, 40};
};

// Placement of a widget. The fields are its placement on a portrait screen, and on a landscape
// one unless it has a placement of its own there. A stretched widget fills its parent.
class RectTransform : public ComponentOf<RectTransform> {
 public:
  Vec2 anchor{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offset{0, 0};
  Vec2 size{100, 40};
  bool stretch = false;
  bool hasLandscape = false;
  Placement landscape;

  Placement portrait() const { return {anchor, pivot, offset, size}; }
  // The placement used on a screen of that shape.
  Placement For(bool landscapeScreen) const { return landscapeScreen && hasLandscape ? landscape : portrait(); }
  void SetLandscape(const Placement& p) {
    landscape = p;
    hasLandscape = true;
  }
};

// On a top-level object: its widgets form one layer. Layers with a higher sortingOrder are drawn
// over lower ones and take clicks first; a top-level object without a Canvas is at order 0, and
// equal orders keep creation order.
class Canvas : public ComponentOf<Canvas> {
 public:
  // The screen's layers, bottom to top, as sorting orders. Under all of them lie the labels of
  // scene objects and the effects raised in the world: a screen that covers the game covers those
  // too, whatever order their objects were made in.
  static constexpr int kHud = 0;           // the game's own screen, and a top-level object without a Canvas
  static constexpr int kModal = 500;       // what the game opens over its screen: offers, the countdown to an ad
  static constexpr int kNotice = 900;      // the player's notices about the app itself
  static constexpr int kAdNetwork = 1000;  // the ad network's own views, over the whole app as on a phone

  int sortingOrder = kHud;
};

class Image : public ComponentOf<Image> {
 public:
  // Horizontal fills from the left; Radial shows a wedge clockwise from the top, as a dial that
  // empties while a timer runs down.
  enum class Fill { Horizontal, Radial };
  Color color{1, 1, 1, 1};
  float fillAmount = 1;  // 0..1
  Fill fillMethod = Fill::Horizontal;
  std::string sprite;  // name of the picture the renderer draws (a plain panel when empty)
};

class Text : public ComponentOf<Text> {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  int fontSize = 24;
  enum class Align { Left, Center, Right } align = Align::Center;
};

// What a purchase button tells the player at a glance; the renderer gives each its own style.
// Plain: the button's own colours, greyed while it cannot be pressed. Ready: it can be bought
// now. Locked: possible, but the money is short (its price drawn in a warning colour). Full:
// nothing is left to buy (every slot taken, every stand built). Idle: nothing to act on yet (no
// three equal workers to merge).
enum class ButtonState { Plain, Ready, Locked, Full, Idle };

class Button : public ComponentOf<Button> {
 public:
  bool interactable = true;
  Image* image = nullptr;  // the picture the button tints; usually on the same object
  // Pressing it plays a video ad for a reward: drawn with a video sign.
  bool rewarded = false;

  ButtonState state() const { return state_; }
  // Real time at which it last turned Ready from Locked (the player's money reached its price),
  // negative if never: the renderer pulses it once then.
  double readySince() const { return readySince_; }
  void SetState(ButtonState s);

  void AddListener(std::function<void()> f) { onClick_.push_back(std::move(f)); }
  void RemoveAllListeners() { onClick_.clear(); }
  // Runs the listeners if the button can be pressed now; returns whether it could.
  bool Press();
  bool CanPress() const;
  void VisitRefs(CloneMap& map) override;

 private:
  std::vector<std::function<void()>> onClick_;
  ButtonState state_ = ButtonState::Plain;
  double readySince_ = -1;
};

class Slider : public ComponentOf<Slider> {
 public:
  float minValue = 0, maxValue = 1, value = 0;
};

}  // namespace engine
