// What a drawn frame is made of, as JSON, for checks that need more than the picture: the safe
// area, the part of the screen left free for the scene, every laid-out widget's rectangle with
// its layer ("hud", "modal", "notice", "ads"), its place in the drawing order and, for a text,
// its colour and the rectangle the text covered; the labels of scene objects and the effects'
// labels and coins (layer "world", the coins "hud") with theirs; and, per top-level object and
// each of its children, the screen rectangle their shapes cover. Rectangles are [x, y, width,
// height] in pixels from the top left, as in the screenshot; "order" counts from 0, drawn first.
// The view's framing is under "view": by order along the line, each view section's rectangle, the
// newest marked.
#pragma once

#include <string>

#include "platform/engine/SettingsAsset.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace desktop {

class CameraView;
class UiRenderer;
struct UiRect;

std::string LayoutReport(engine::World& world, const UiRenderer& ui, const CameraView& view, int width, int height);

// The report's own words, shared with the page's layout: an object's names from its root down,
// "Root/Child/Object"; and a rectangle of the UI's (from the bottom left) as [x, y, width, height]
// from the top left of a picture that tall.
std::string PathOf(const engine::GameObject& go);
engine::Json FromTop(const UiRect& r, int height);

}  // namespace desktop
