// What a drawn frame is made of, as JSON, for checks that need more than the picture: the safe
// area, the part of the screen left free for the scene, every laid-out widget's rectangle and,
// per top-level object and each of its children, the screen rectangle their shapes cover, and what
// the view frames ("view": its framing and, by order along the line, each view section's
// rectangle, the newest marked). Rectangles are [x, y, width, height] in pixels from the top left, as in the screenshot.
#pragma once

#include <string>

namespace engine {
class World;
}

namespace desktop {

class CameraView;
class UiLayout;

std::string LayoutReport(engine::World& world, const UiLayout& layout, const CameraView& view, int width, int height);

}  // namespace desktop
