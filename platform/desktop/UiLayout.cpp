// The layout walk: each object's rectangle is worked out once and handed to its children.
#include "platform/desktop/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/desktop/SceneRoots.h"
#include "platform/engine/Ui.h"

namespace desktop {

// Turns the object tree into a flat list of widget boxes in screen pixels, rebuilt from scratch on
// each Compute. Compute fixes the scale, the orientation and the safe rectangle, sorts the active
// top-level objects by layer, then has Visit walk each one depth first. Visit gets an object's
// rectangle from Place and passes it, with the accumulated scale, to the children. Compute sets
// scale_, landscape_ and layer_ before the walk because Visit reads them.
SafeArea& SafeArea::Current() {
  static SafeArea area;
  return area;
}

// Sides below 1 count as 1, which keeps the logarithms finite. On 1080 x 2400 the blend gives
// sqrt(1 * 1.25), about 1.118, but the short side caps the result at 1.
float UiLayout::ScaleFor(int width, int height) {
  const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
  const bool wide = Landscape(width, height);
  const float refW = wide ? kReferenceHeight : kReferenceWidth, refH = wide ? kReferenceWidth : kReferenceHeight;
  const float matched = std::exp((1 - kMatch) * std::log(w / refW) + kMatch * std::log(h / refH));
  return std::min(matched, std::min(w, h) / kReferenceWidth);
}

UiRect UiLayout::SafeRect(int width, int height, const SafeArea& safe) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // A widget's corner touching the inset rectangle's corner stays inside a rounded corner.
  const float corner = std::max(0.0f, safe.cornerRadius) * (1 - 1 / std::sqrt(2.0f));
  // Notch and rounding share an edge by the larger of the two, not their sum: a radius of 100
  // insets by about 29, so a notch of 80 alone decides its edge.
  const float notch = std::max(0.0f, safe.notch);
  const bool wide = Landscape(width, height);
  const float left = wide ? std::max(notch, corner) : corner, top = wide ? corner : std::max(notch, corner);
  const UiRect r{left, corner, w - left - corner, h - top - corner};
  return {r.x, r.y, std::max(r.width, 0.0f), std::max(r.height, 0.0f)};
}

UiRect UiLayout::Place(const engine::RectTransform& rt, const UiRect& parent, engine::Vec2 parentScale,
                       engine::Vec2 ownScale, float pixelsPerUnit, bool landscape) {
  if (rt.stretch) return parent;
  const engine::Placement p = rt.For(landscape);
  const engine::Vec2 anchorPoint{parent.x + p.anchor.x * parent.width, parent.y + p.anchor.y * parent.height};
  // The offset takes the parent's scale but not the widget's own, so the pivot stays put while the
  // widget swells. With the pivot at x 550 and pivot.x 0.5, a width of 100 starts at 500; doubled
  // by ownScale, it starts at 450.
  const engine::Vec2 pivotPoint = anchorPoint + p.offset * parentScale * pixelsPerUnit;
  const engine::Vec2 size = p.size * parentScale * ownScale * pixelsPerUnit;
  return {pivotPoint.x - p.pivot.x * size.x, pivotPoint.y - p.pivot.y * size.y, size.x, size.y};
}

void UiLayout::Compute(engine::World& world, int width, int height) {
  widgets_.clear();
  scale_ = ScaleFor(width, height);
  landscape_ = Landscape(width, height);
  const UiRect screen = SafeRect(width, height, SafeArea::Current());
  roots_.clear();
  ForEachActiveRoot(world, [&](engine::GameObject& go) { roots_.emplace_back(SortingOrder(go), &go); });
  // Stable, so roots of equal order keep the order in which they were gathered.
  std::stable_sort(roots_.begin(), roots_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [order, root] : roots_) {
    layer_ = order;
    Visit(*root, screen, {1, 1}, false);
  }
}

int UiLayout::SortingOrder(engine::GameObject& root) {
  for (const auto& c : root.components())
    if (c->enabled() && kinds_.Of(*c) == ComponentKind::Canvas)
      return static_cast<engine::Canvas*>(c.get())->sortingOrder;
  return 0;
}

void UiLayout::Visit(engine::GameObject& go, const UiRect& parent, engine::Vec2 parentScale, bool underRect) {
  WidgetBox box;
  box.object = &go;
  const engine::RectTransform* rt = nullptr;
  for (const auto& c : go.components()) {
    // A disabled button still shows, greyed; only its presses stop.
    if (!c->enabled() && kinds_.Of(*c) != ComponentKind::Button) continue;
    switch (kinds_.Of(*c)) {
      case ComponentKind::RectTransform: rt = static_cast<engine::RectTransform*>(c.get()); break;
      case ComponentKind::Image: box.image = static_cast<engine::Image*>(c.get()); break;
      case ComponentKind::Text: box.text = static_cast<engine::Text*>(c.get()); break;
      case ComponentKind::Button: box.button = static_cast<engine::Button*>(c.get()); break;
      case ComponentKind::Slider: box.slider = static_cast<engine::Slider*>(c.get()); break;
      default: break;
    }
  }
  const engine::Vec3 s3 = go.transform().localScale();
  const engine::Vec2 ownScale{s3.x, s3.y};
  // An object without a RectTransform takes its parent's rectangle.
  box.rect = rt ? Place(*rt, parent, parentScale, ownScale, scale_, landscape_) : parent;
  box.scale = parentScale * ownScale;
  box.inWorld = !rt && !underRect;
  box.layer = layer_;
  const bool isWidget = box.image || box.text || box.button || box.slider;
  // Outside the screen layout only texts make sense: labels over scene objects.
  if (isWidget && (!box.inWorld || box.text)) {
    // Dropped from the box only; the components themselves are untouched.
    if (box.inWorld) box.image = nullptr, box.button = nullptr, box.slider = nullptr;
    // Added before the children are visited, so a parent is drawn beneath them.
    widgets_.push_back(box);
  }
  const bool childrenUnderRect = underRect || rt;
  // Scales of plain scene objects stop here: accumulation starts at the first RectTransform, and a
  // scene label is sized by its own object's scale alone.
  const engine::Vec2 childScale = childrenUnderRect ? box.scale : engine::Vec2(1, 1);
  for (engine::Transform* child : go.transform().children())
    if (child->gameObject().activeInHierarchy() && !child->gameObject().destroying())
      Visit(child->gameObject(), box.rect, childScale, childrenUnderRect);
}

}  // namespace desktop
