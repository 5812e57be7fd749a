// Where a click on the window goes: to the topmost button under it that can be pressed, or
// else, through the main camera, to the nearest collider along the ray (the tap area).
#pragma once

namespace engine {
class Button;
class World;
}  // namespace engine

namespace desktop {

class PointerRouter {
 public:
  // Routes a press at pixel (x, y), measured from the top left, of a width x height screen. Queues
  // the button or collider press in world's input, so call it while the frame's input is applied
  // (from Input::Post work) to have the press handled in that same frame.
  static void Route(engine::World& world, int width, int height, float x, float yFromTop);
  // Whether a button lies under that pixel, greyed or not: a press there is not on the scene.
  static bool OverButton(engine::World& world, int width, int height, float x, float yFromTop);
};

}  // namespace desktop
