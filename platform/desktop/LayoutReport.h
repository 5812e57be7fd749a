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

namespace engine {
class World;
}

namespace desktop {

class CameraView;
class UiRenderer;

std::string LayoutReport(engine::World& world, const UiRenderer& ui, const CameraView& view, int width, int height);

}  // namespace desktop
