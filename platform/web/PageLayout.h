// Where the last drawn frame put what a finger can press, as JSON for a test that taps the page
// as a player would: every laid-out widget (path, text, whether a press there reaches it) and the
// screen box of every collider a press can hit through the camera (the tap area over the line).
// Rectangles are [x, y, width, height] in the canvas's drawing-buffer pixels from its top left;
// "width" and "height" give that buffer's size, to scale them to the canvas's place on the page.
#pragma once

#include <string>

namespace engine {
class World;
}

namespace desktop {
class CameraView;
class UiLayout;
}  // namespace desktop

namespace web {

std::string PageLayout(engine::World& world, const desktop::UiLayout& layout, const desktop::CameraView& view,
                       int width, int height);

}  // namespace web
