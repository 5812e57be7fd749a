// Places the widgets of a world on a screen: a RectTransform sits by anchor, pivot, offset and
// size inside its parent widget's rectangle (or the screen), in a 1280 x 720 reference layout
// scaled to the window. Widgets come out in drawing order: top-level objects by their Canvas's
// sorting order, then in hierarchy order.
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
};

class UiLayout {
 public:
  static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

  // Screen pixels per reference pixel: the layout keeps its proportions and fits the window.
  static float ScaleFor(int width, int height);
  // The rectangle of rt inside parent; parentScale is the scale the parent passes down, ownScale
  // the widget's own transform scale (it swells the widget about its pivot).
  static UiRect Place(const engine::RectTransform& rt, const UiRect& parent, engine::Vec2 parentScale,
                      engine::Vec2 ownScale, float pixelsPerUnit);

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
};

}  // namespace desktop
