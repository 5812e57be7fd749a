// Places the widgets of a world on a screen: a RectTransform sits by anchor, pivot, offset and
// size inside its parent widget's rectangle (or the screen's safe area), in reference pixels of
// a 1080 x 1920 portrait canvas (1920 x 1080 on a landscape screen) scaled to the screen.
// Widgets come out in drawing order: top-level objects by their Canvas's sorting order, then in
// hierarchy order.
#pragma once

#include <utility>
#include <vector>

#include "platform/desktop/ComponentKinds.h"
#include "platform/engine/Math.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Slider;
class Text;
class World;
}  // namespace engine

namespace desktop {

// A rectangle in pixels from the bottom left corner of the screen.
struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(engine::Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  engine::Vec2 center() const { return {x + width / 2, y + height / 2}; }
};

// The part of a phone's screen that is not fit for widgets, in pixels: a notch (or camera hole)
// along the top edge of the upright phone, and the rounding of the screen's corners.
struct SafeArea {
  float notch = 0, cornerRadius = 0;

  // The device's, one screen per process: the host sets it when it opens, the layout, the camera
  // fitting and the click routing read it.
  static SafeArea& Current();
};

struct WidgetBox {
  engine::GameObject* object = nullptr;
  UiRect rect;
  engine::Vec2 scale{1, 1};  // the transforms' scale down to this widget (a pulse swells it)
  engine::Image* image = nullptr;
  engine::Text* text = nullptr;
  engine::Button* button = nullptr;  // enabled or not: a disabled one is drawn greyed
  engine::Slider* slider = nullptr;
  // No RectTransform on it or above it: a label of a scene object, drawn where the object is.
  bool inWorld = false;
  int layer = 0;  // the sorting order of its top-level object (engine::Canvas's layers)
};

class UiLayout {
 public:
  // The reference canvas of an upright screen; a landscape one swaps the sides.
  static constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;
  // How the scale follows the screen: 0 by its width, 1 by its height, between the two a blend
  // (in log space, so doubling either side scales alike).
  static constexpr float kMatch = 0.5f;

  // Screen pixels per reference pixel: the width/height match, but never so large that the
  // reference canvas's short side overflows the screen's short side.
  static float ScaleFor(int width, int height);
  static bool Landscape(int width, int height) { return width > height; }
  // Where widgets may go: the screen less the notch (on the top edge upright, the left edge
  // turned landscape) and the corners' rounding on every edge.
  static UiRect SafeRect(int width, int height, const SafeArea& safe);
  // The rectangle of rt inside parent; parentScale is the scale the parent passes down, ownScale
  // the widget's own transform scale (it swells the widget about its pivot).
  static UiRect Place(const engine::RectTransform& rt, const UiRect& parent, engine::Vec2 parentScale,
                      engine::Vec2 ownScale, float pixelsPerUnit, bool landscape = false);

  // Lays out every enabled widget on an active object of world for a width x height screen.
  void Compute(engine::World& world, int width, int height);
  const std::vector<WidgetBox>& widgets() const { return widgets_; }
  float scale() const { return scale_; }

 private:
  void Visit(engine::GameObject& go, const UiRect& parent, engine::Vec2 parentScale, bool underRect);
  // The layer order of a top-level object: its Canvas's sortingOrder, else 0.
  int SortingOrder(engine::GameObject& root);

  ComponentKinds kinds_;
  std::vector<std::pair<int, engine::GameObject*>> roots_;  // this frame's top-level objects, drawing order
  std::vector<WidgetBox> widgets_;
  float scale_ = 1;
  bool landscape_ = false;
  int layer_ = 0;  // of the top-level object being walked
};

}  // namespace desktop
