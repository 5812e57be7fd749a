/*
 * Builds one JSON text from two sources: the widget boxes the layout already holds, and the
 * world's active colliders, whose bounds are projected through the camera view. Both go through
 * FromTop with the same height, so their rectangles share one coordinate system. The height must
 * therefore belong to the frame that layout and view describe; the width is only passed on.
 */
#include "platform/web/PageLayout.h"

#include <algorithm>
#include <limits>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/LayoutReport.h"
#include "platform/desktop/UiLayout.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SettingsAsset.h"
#include "platform/engine/Ui.h"
#include "platform/engine/World.h"

namespace web {
namespace {

using desktop::FromTop;
using desktop::PathOf;

// The screen box of a world box: its eight corners projected; null when none is in front of the camera.
engine::Json ScreenBox(const engine::Bounds& b, const desktop::CameraView& view, int height) {
  // The extremes start inverted, so the first projected corner sets all four.
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  bool seen = false;
  for (int i = 0; i < 8; ++i) {
    // The three bits of i pick min or max per axis: i = 5 takes max.x, min.y and max.z.
    const engine::Vec3 corner{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
    engine::Vec2 p;
    // A corner that does not project is skipped, so a box partly behind the camera is measured by
    // its remaining corners alone.
    if (!view.WorldToScreen(corner, p)) continue;
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    seen = true;
  }
  return seen ? FromTop({x0, y0, x1 - x0, y1 - y0}, height) : engine::Json();
}

}  // namespace

std::string PageLayout(engine::World& world, const desktop::UiLayout& layout, const desktop::CameraView& view,
                       int width, int height) {
  engine::Json widgets = engine::Json::array();
  for (const desktop::WidgetBox& box : layout.widgets()) {
    if (box.inWorld) continue;
    engine::Json w{{"path", PathOf(*box.object)}, {"rect", FromTop(box.rect, height)}};
    if (box.text) w["text"] = box.text->text;
    // As the pointer router takes a press: a button that can be pressed, its picture shown.
    if (const engine::Button* b = box.button)
      w["pressable"] = b->CanPress() && (!b->image || b->image->isActiveAndEnabled());
    widgets.push_back(std::move(w));
  }
  engine::Json colliders = engine::Json::array();
  for (engine::Collider* c : world.FindObjectsOfType<engine::Collider>()) {
    if (!c->isActiveAndEnabled()) continue;
    engine::Json rect = ScreenBox(c->worldBounds(), view, height);
    // A collider with no projected corner is left out instead of being listed with an empty
    // rectangle.
    if (!rect.is_null()) colliders.push_back({{"path", PathOf(c->gameObject())}, {"rect", std::move(rect)}});
  }
  return engine::Json{
      {"width", width}, {"height", height}, {"widgets", std::move(widgets)}, {"colliders", std::move(colliders)}}
      .dump();
}

}  // namespace web
