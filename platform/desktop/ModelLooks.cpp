// The marked things and their models. Models are laid out in world units in the frame of
// the thing, with the parts' sizes given whole (not halved), so the numbers read as a drawing.
#include "platform/desktop/ModelLooks.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Render.h"

namespace desktop {
namespace {

using engine::Color;
using engine::Mat4;
using engine::Vec3;
using Kind = engine::Look::Kind;
using S = MeshShape;

Color Shade(Color c, float k) {
  return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

// Fixed colours for details that look the same whatever colour the object itself has; the rest of
// a model is shaded from that colour.
const Color kDark{0.16f, 0.17f, 0.19f, 1};
const Color kSteel{0.62f, 0.65f, 0.7f, 1};
const Color kSkin{0.96f, 0.76f, 0.6f, 1};
const Color kHatYellow{0.98f, 0.8f, 0.15f, 1};
const Color kHazard{0.96f, 0.76f, 0.12f, 1};
const Color kHot{1.0f, 0.55f, 0.12f, 1};
const Color kLampGreen{0.35f, 1.0f, 0.45f, 1};
const Color kTape{0.93f, 0.85f, 0.62f, 1};
constexpr float kGroundSlab = 16;  // world units across one slab of the hall's ground

// Parts in the frame of one thing.
struct Parts {
  PartSink& out;
  Mat4 base;
  void Add(S shape, Color c, Vec3 at, Vec3 size, float bevel, float glow = 0, Surface surface = Surface::Plain,
           float stripes = 0) const {
    // With an angle of 0 the rotation is skipped, so the axis given here has no effect.
    AddTurned(shape, c, at, size, Vec3(0, 0, 1), 0, bevel, glow, surface, stripes);
  }
  void AddTurned(S shape, Color c, Vec3 at, Vec3 size, Vec3 axis, float degrees, float bevel, float glow = 0,
                 Surface surface = Surface::Plain, float stripes = 0) const {
    MeshInstance m;
    // Built as move, turn, scale, which reaches a corner in the opposite order: the part is sized
    // along its own axes, turned about its own centre and only then moved. Scaling before the turn
    // would skew slanted parts.
    m.model = glm::translate(base, at);
    if (degrees != 0) m.model = glm::rotate(m.model, glm::radians(degrees), axis);
    m.model = glm::scale(m.model, size);
    m.color = c;
    m.glow = glow;
    m.bevel = bevel;
    m.surface = static_cast<float>(surface);
    m.stripeShift = stripes;
    out.Add(shape, m);
  }
};

// The object's frame without its scale: world units, centred where the shape is.
Mat4 Unscaled(const Mat4& model, Vec3& size) {
  // Column lengths are the object's scale, without sign: a mirrored object gives positive sizes
  // and its mirroring stays in the returned frame.
  size = {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))};
  // Only the divisor is kept off zero. A flattened axis is still reported as size 0 to the caller.
  const Vec3 safe = glm::max(size, Vec3(1e-6f));
  return glm::scale(model, 1.0f / safe);
}

// Stands with the soles at y = 0 and faces +X, like the machines below, whose working arms reach
// that way too; Worker relies on this when it turns a model round. Left and right are the two
// signs of Z.
void Person(const Parts& p, Color c) {
  const Color trousers = Shade(c, 0.55f);
  for (float side : {-1.0f, 1.0f}) {
    p.Add(S::Box, trousers, {0, 0.24f, 0.11f * side}, {0.17f, 0.46f, 0.17f}, 0.05f);
    p.Add(S::Cube, kDark, {0.04f, 0.04f, 0.11f * side}, {0.24f, 0.08f, 0.19f}, 0);
    // Arms reach forward to the belt.
    p.Add(S::Box, c, {0.17f, 0.8f, 0.27f * side}, {0.36f, 0.13f, 0.13f}, 0.05f);
    p.Add(S::Cube, kSkin, {0.38f, 0.8f, 0.27f * side}, Vec3(0.12f), 0);
  }
  // The torso spans 0.7 - 0.23 = 0.47 to 0.93: it starts where the legs end and reaches just into
  // the head, whose lowest point is 0.92.
  p.Add(S::Box, c, {0, 0.7f, 0}, {0.3f, 0.46f, 0.44f}, 0.1f);
  // Slightly wider and deeper than the torso, so that it shows as a band around it.
  p.Add(S::Cube, kDark, {0, 0.5f, 0}, {0.32f, 0.06f, 0.46f}, 0);
  p.Add(S::Cube, Shade(c, 1.25f), {0.15f, 0.74f, 0}, {0.02f, 0.16f, 0.2f}, 0);  // a badge on the chest
  p.Add(S::Sphere, kSkin, {0, 1.07f, 0}, Vec3(0.3f), 0);
  for (float side : {-1.0f, 1.0f}) p.Add(S::Cube, kDark, {0.145f, 1.09f, 0.065f * side}, Vec3(0.04f), 0);
  // Wider than the head and centred higher, so it covers the crown and leaves the eyes free; the
  // flat cylinder below is the brim.
  p.Add(S::Sphere, kHatYellow, {0, 1.15f, 0}, {0.33f, 0.24f, 0.33f}, 0);
  p.Add(S::Cylinder, kHatYellow, {0.03f, 1.14f, 0}, {0.4f, 0.03f, 0.38f}, 0.01f);
}

// Parts are stacked by their centres: the base ends at 0.12, where the body, 0.42 - 0.3, begins.
// Changing one height means moving what stands on it.
void SmallMachine(const Parts& p, Color c) {
  p.Add(S::Box, kDark, {0, 0.06f, 0}, {0.9f, 0.12f, 0.9f}, 0.04f);
  p.Add(S::Box, c, {0, 0.42f, 0}, {0.74f, 0.6f, 0.74f}, 0.09f);
  p.Add(S::Box, Shade(c, 0.75f), {0, 0.77f, 0}, {0.5f, 0.1f, 0.5f}, 0.04f);
  p.Add(S::Box, Shade(c, 0.7f), {0.5f, 0.6f, 0}, {0.4f, 0.12f, 0.16f}, 0.04f);
  p.Add(S::Cylinder, kDark, {0.72f, 0.5f, 0}, {0.16f, 0.22f, 0.16f}, 0.03f);
  // The body's side lies at 0.37 and the panel reaches 0.385, so it stands out instead of fighting
  // with the wall for the same depth.
  p.Add(S::Cube, kLampGreen, {0, 0.45f, 0.375f}, {0.3f, 0.14f, 0.02f}, 0, 0.8f);
  p.Add(S::Cube, kLampGreen, {0, 0.45f, -0.375f}, {0.3f, 0.14f, 0.02f}, 0, 0.8f);
}

// The column rises from the top of the base at 0.54 into the arm, which begins at 1.03 and carries
// the head out to +X.
void LaserMachine(const Parts& p, Color c) {
  p.Add(S::Box, Shade(c, 0.45f), {0, 0.27f, 0}, {0.82f, 0.54f, 0.82f}, 0.08f);
  p.Add(S::Box, c, {0, 0.45f, 0}, {0.86f, 0.08f, 0.86f}, 0.03f);
  p.Add(S::Cylinder, kSteel, {-0.12f, 0.82f, 0}, {0.22f, 0.56f, 0.22f}, 0.04f);
  p.Add(S::Box, c, {0.28f, 1.14f, 0}, {0.96f, 0.22f, 0.3f}, 0.07f);
  p.Add(S::Cylinder, kDark, {0.68f, 0.96f, 0}, {0.15f, 0.16f, 0.15f}, 0.03f);
  // Full glow shows the colour unshaded. The ball is centred at 0.86, just under the nozzle's end
  // at 0.88, so that most of it hangs below.
  p.Add(S::Sphere, {1.0f, 0.25f, 0.2f, 1}, {0.68f, 0.86f, 0}, Vec3(0.1f), 0, 1.0f);
  p.Add(S::Cube, kLampGreen, {-0.12f, 1.3f, 0}, Vec3(0.08f), 0, 0.9f);
}

void HexaMachine(const Parts& p, Color c) {
  p.Add(S::Hex, kDark, {0, 0.1f, 0}, {1.0f, 0.2f, 1.0f}, 0.04f);
  p.Add(S::Hex, c, {0, 0.52f, 0}, {0.86f, 0.64f, 0.86f}, 0.06f);
  p.Add(S::Hex, Shade(c, 0.65f), {0, 0.66f, 0}, {0.94f, 0.08f, 0.94f}, 0.02f);
  // The centre is only 0.02 above the body's top at 0.84, so nearly half of the sphere is sunk and
  // the rest reads as a dome.
  p.Add(S::Sphere, Shade(c, 1.3f), {0, 0.86f, 0}, {0.62f, 0.46f, 0.62f}, 0);
  p.Add(S::Cylinder, kSteel, {0, 1.16f, 0}, {0.05f, 0.3f, 0.05f}, 0.01f);
  p.Add(S::Sphere, {0.95f, 0.6f, 1.0f, 1}, {0, 1.33f, 0}, Vec3(0.11f), 0, 0.9f);
  p.Add(S::Box, kSteel, {0.56f, 0.56f, 0}, {0.4f, 0.1f, 0.14f}, 0.03f);
  p.Add(S::Cylinder, kDark, {0.74f, 0.46f, 0}, {0.16f, 0.2f, 0.16f}, 0.03f);
}

void PressMachine(const Parts& p, Color c) {
  p.Add(S::Box, kDark, {0, 0.1f, 0}, {1.02f, 0.2f, 1.1f}, 0.05f);
  // A plate 0.02 larger than the base each way and reaching above it, so the warning stripes show
  // as a rim.
  p.Add(S::Box, kHazard, {0, 0.21f, 0}, {1.04f, 0.05f, 1.12f}, 0.01f, 0, Surface::Hazard);
  p.Add(S::Box, c, {-0.22f, 0.8f, 0}, {0.34f, 1.2f, 0.56f}, 0.08f);
  p.Add(S::Box, c, {0.26f, 1.3f, 0}, {1.04f, 0.26f, 0.5f}, 0.08f);
  p.Add(S::Cylinder, kSteel, {0.64f, 1.02f, 0}, {0.16f, 0.36f, 0.16f}, 0.03f);
  p.Add(S::Box, kDark, {0.64f, 0.8f, 0}, {0.4f, 0.1f, 0.4f}, 0.03f);
  p.Add(S::Box, kDark, {-0.22f, 0.55f, 0.34f}, {0.24f, 0.3f, 0.14f}, 0.03f);
  p.Add(S::Cube, kLampGreen, {-0.22f, 0.62f, 0.42f}, Vec3(0.07f), 0, 0.9f);
  // With a radius of 0.05 the lamp rests exactly on the beam, whose top is at 1.43.
  p.Add(S::Sphere, {1.0f, 0.3f, 0.2f, 1}, {-0.22f, 1.48f, 0}, Vec3(0.1f), 0, 0.9f);
}

void ThermalMachine(const Parts& p, Color c) {
  p.Add(S::Box, kDark, {0, 0.09f, 0}, {1.16f, 0.18f, 1.2f}, 0.05f);
  p.Add(S::Box, c, {0, 0.64f, 0}, {1.02f, 0.92f, 1.02f}, 0.13f);
  // Larger than the body by 0.01 on each side, so that one flat cube shows as a glowing band on
  // all four walls. The window on the +X face stands out in the same way.
  p.Add(S::Cube, kHot, {0, 0.86f, 0}, {1.04f, 0.07f, 1.04f}, 0, 1.0f);
  p.Add(S::Cube, kHot, {0.52f, 0.55f, 0}, {0.03f, 0.32f, 0.5f}, 0, 1.0f);
  p.Add(S::Box, Shade(c, 0.65f), {0, 1.17f, 0}, {0.8f, 0.14f, 0.8f}, 0.05f);
  p.Add(S::Cylinder, kSteel, {-0.22f, 1.5f, -0.2f}, {0.26f, 0.56f, 0.26f}, 0.04f);
  // The cap overlaps the chimney's upper end at 1.78, which leaves no gap between them.
  p.Add(S::Cylinder, kDark, {-0.22f, 1.79f, -0.2f}, {0.34f, 0.08f, 0.34f}, 0.02f);
  p.Add(S::Cylinder, kSteel, {0.26f, 1.38f, 0.22f}, {0.16f, 0.3f, 0.16f}, 0.03f);
  p.Add(S::Box, kSteel, {0.66f, 0.36f, 0}, {0.34f, 0.14f, 0.16f}, 0.03f);
  p.Add(S::Cylinder, kDark, {0.8f, 0.28f, 0}, {0.18f, 0.14f, 0.18f}, 0.03f);
}

void Worker(const engine::Look& look, const Mat4& model, Color c, PartSink& out) {
  Vec3 size;
  Mat4 base = Unscaled(model, size);
  base = glm::translate(base, Vec3(0, -0.5f * size.y, 0));  // feet on the slot
  if (look.flipped) base = glm::rotate(base, glm::radians(180.0f), Vec3(0, 1, 0));
  const Parts p{out, base};
  // A model index past the last (a tier added after these models) shows the largest machine.
  switch (look.index) {
    case 0: Person(p, c); break;
    case 1: SmallMachine(p, c); break;
    case 2: LaserMachine(p, c); break;
    case 3: HexaMachine(p, c); break;
    case 4: PressMachine(p, c); break;
    default: ThermalMachine(p, c); break;
  }
}

void Floor(const Mat4& model, Color c, PartSink& out) {
  Vec3 s;
  const Parts p{out, Unscaled(model, s)};
  p.Add(S::Box, c, Vec3(0), s, 0.06f, 0, Surface::FloorTiles);
  // A warning strip along each side. On a floor 10 wide the centres are at 4.7 either way and the
  // strips end 0.3 short of the front and back edges. Their tops are 0.015 above the floor, which
  // keeps the two surfaces from flickering.
  for (float side : {-1.0f, 1.0f})
    p.Add(S::Cube, kHazard, {side * (0.5f * s.x - 0.3f), 0.5f * s.y + 0.005f, 0}, {0.22f, 0.02f, s.z - 0.6f}, 0, 0,
          Surface::Hazard);
}

// The hall's ground around the line's floor, in the factory's own tint, reaches every screen's
// edge: it is the colour the picture is cleared with, and every other slab of it is laid a
// shade darker. (A ground drawn whole would cost a shaded pixel nearly everywhere, and the
// software rasteriser slows down badly on triangles far larger than the screen.)
void Ground(const Mat4& model, Color c, PartSink& out) {
  Vec3 s;
  const Parts p{out, Unscaled(model, s)};
  // Mostly the factory's own colour, a little concrete in it, so each hall keeps its theme.
  const Color concrete = Mix(c, {0.56f, 0.58f, 0.6f, 1}, 0.2f);
  out.Ground(concrete);
  const int across = static_cast<int>(s.x / kGroundSlab) / 2, along = static_cast<int>(s.z / kGroundSlab) / 2;
  for (int i = -across; i <= across; ++i)
    for (int k = -along; k <= along; ++k)
      if ((i + k) % 2 != 0)
        p.Add(S::Cube, Shade(concrete, 0.95f),
              {kGroundSlab * static_cast<float>(i), 0, kGroundSlab * static_cast<float>(k)},
              {kGroundSlab, s.y, kGroundSlab}, 0, 0, Surface::Ground);
}

void Table(const Mat4& model, Color c, PartSink& out) {
  Vec3 s;
  const Parts p{out, Unscaled(model, s)};
  p.Add(S::Box, c, Vec3(0), s, 0.1f, 0, Surface::Slab);
  // A dark rim just under the slab's edge outlines the stand against any floor.
  p.Add(S::Box, Shade(c, 0.35f), {0, -0.08f, 0}, {s.x + 0.18f, s.y, s.z + 0.18f}, 0.06f, 0, Surface::Slab);
  p.Add(S::Box, Shade(c, 0.6f), {0, -0.5f * s.y - 0.04f, 0}, {s.x - 0.3f, 0.12f, s.z - 0.3f}, 0.03f, 0, Surface::Slab);
}

void Belt(const Mat4& model, Color c, float stripes, PartSink& out) {
  Vec3 s;
  const Parts p{out, Unscaled(model, s)};
  // Narrower than the object, to leave room for the rails. Only this part gets the stripe shift,
  // so only the belt's surface appears to move.
  p.Add(S::Belt, c, Vec3(0), {s.x * 0.86f, s.y, s.z}, 0.03f, 0, Surface::Plain, stripes);
  for (float side : {-1.0f, 1.0f}) {
    // The rails are centred on the object's side edges and rise 0.07 above the belt.
    p.Add(S::Box, kSteel, {side * 0.5f * s.x, 0.03f, 0}, {0.09f, s.y + 0.08f, s.z + 0.1f}, 0.03f);
    // The cylinder stands along Y, so its length goes into the middle size and a quarter turn
    // about Z lays it across the belt as an end roller.
    p.AddTurned(S::Cylinder, Shade(kSteel, 0.7f), {0, 0, side * 0.5f * s.z}, {s.y + 0.02f, s.x * 0.9f, s.y + 0.02f},
                Vec3(0, 0, 1), 90, 0.02f);
  }
}

// A friendly, rounded hopper machine in the factory's colour: a soft body on a striped foot, a
// cream band with a round window glowing where the products are made, a funnel on top and the
// chute that lets them out towards the line (-Z).
void EntryMachine(const Mat4& model, Color c, PartSink& out) {
  Vec3 s;
  const Parts p{out, Unscaled(model, s)};
  const float h = s.y, w = s.x, d = s.z;
  const Color band{0.99f, 0.95f, 0.86f, 1};
  p.Add(S::Box, kDark, {0, -0.45f * h, 0}, {w + 0.06f, 0.1f * h, d + 0.06f}, 0.04f);
  p.Add(S::Box, kHazard, {0, -0.38f * h, 0}, {w + 0.04f, 0.06f * h, d + 0.04f}, 0.02f, 0, Surface::Hazard);
  p.Add(S::Box, c, {0, -0.02f * h, 0}, {w, 0.72f * h, d}, 0.3f);
  p.Add(S::Box, band, {0, 0.02f * h, 0}, {w + 0.03f, 0.2f * h, d + 0.03f}, 0.08f, 0.35f);
  // The window faces the player, on the side away from the line.
  p.AddTurned(S::Cylinder, Shade(c, 0.55f), {0, 0.02f * h, 0.5f * d + 0.02f}, {0.34f * w, 0.05f, 0.34f * w},
              Vec3(1, 0, 0), 90, 0.02f);
  p.AddTurned(S::Cylinder, {1.0f, 0.86f, 0.4f, 1}, {0, 0.02f * h, 0.5f * d + 0.04f}, {0.26f * w, 0.05f, 0.26f * w},
              Vec3(1, 0, 0), 90, 0.01f, 1.0f);
  // The funnel: a wide lip over a narrower neck, dark inside.
  p.Add(S::Cylinder, Shade(c, 1.25f), {0, 0.38f * h, 0.05f * d}, {0.5f * w, 0.1f * h, 0.5f * w}, 0.04f);
  p.Add(S::Cylinder, Shade(c, 1.4f), {0, 0.46f * h, 0.05f * d}, {0.72f * w, 0.08f * h, 0.72f * w}, 0.04f);
  p.Add(S::Cylinder, kDark, {0, 0.5f * h + 0.005f, 0.05f * d}, {0.46f * w, 0.01f, 0.46f * w}, 0);
  p.Add(S::Box, kDark, {0, -0.22f * h, -0.5f * d}, {0.5f * w, 0.26f * h, 0.04f}, 0.02f);
  p.Add(S::Box, kSteel, {0, -0.08f * h, -0.5f * d - 0.02f}, {0.6f * w, 0.04f * h, 0.06f}, 0.02f);
  for (float side : {-1.0f, 1.0f})
    p.Add(S::Sphere, side < 0 ? kLampGreen : kHot, {side * 0.4f * w, 0.36f * h, 0.36f * d}, Vec3(0.2f), 0, 1.0f);
}

void OpenCrate(const Mat4& model, Color c, PartSink& out) {
  Vec3 s;
  const Parts p{out, Unscaled(model, s)};
  const float wall = 0.07f;
  p.Add(S::Box, Shade(c, 0.55f), {0, -0.5f * s.y + 0.5f * wall, 0}, {s.x, wall, s.z}, 0.02f);
  for (float side : {-1.0f, 1.0f}) {
    p.Add(S::Box, c, {side * 0.5f * (s.x - wall), 0, 0}, {wall, s.y, s.z}, 0.02f);
    p.Add(S::Box, Shade(c, 0.92f), {0, 0, side * 0.5f * (s.z - wall)}, {s.x - 2 * wall, s.y, wall}, 0.02f);
    // Flaps folded open over the sides.
    p.AddTurned(S::Box, Shade(c, 1.08f), {side * (0.5f * s.x + 0.14f), 0.5f * s.y + 0.1f, 0},
                {0.36f, 0.03f, s.z * 0.96f}, Vec3(0, 0, 1), side * 35.0f, 0.01f);
    p.AddTurned(S::Box, Shade(c, 1.0f), {0, 0.5f * s.y + 0.1f, side * (0.5f * s.z + 0.14f)},
                {s.x * 0.96f, 0.03f, 0.36f}, Vec3(1, 0, 0), -side * 35.0f, 0.01f);
  }
}

void ClosedCrate(const Mat4& model, Color c, PartSink& out) {
  Vec3 s;
  const Parts p{out, Unscaled(model, s)};
  p.Add(S::Box, c, Vec3(0), s, 0.04f);
  // Rests on the box, from its top to 0.06 above, and overhangs it by 0.02 on each side.
  p.Add(S::Box, Shade(c, 1.1f), {0, 0.5f * s.y + 0.03f, 0}, {s.x + 0.04f, 0.06f, s.z + 0.04f}, 0.02f);
  // Pokes 0.011 out of the lid and a little past its front and back, so the tape stays visible on
  // top and at both ends.
  p.Add(S::Cube, kTape, {0, 0.5f * s.y + 0.065f, 0}, {0.22f, 0.012f, s.z + 0.05f}, 0);
}

}  // namespace

const engine::Look& ModelLooks::Plain() {
  static const engine::Look plain;
  return plain;
}

const engine::Look& ModelLooks::Of(const engine::GameObject& go) {
  const engine::Look* look = go.GetComponent<engine::Look>();
  return look && look->enabled() ? *look : Plain();
}

void ModelLooks::Append(const engine::Look& look, const engine::MeshRenderer& mesh, Color c, const Mat4& model,
                        PartSink& out) {
  switch (look.kind) {
    case Kind::Hidden: return;
    case Kind::Floor: Floor(model, c, out); return;
    case Kind::Ground: Ground(model, c, out); return;
    case Kind::Table: Table(model, c, out); return;
    case Kind::Belt: Belt(model, c, mesh.textureOffset.x + mesh.textureOffset.y, out); return;
    case Kind::EntryMachine: EntryMachine(model, c, out); return;
    case Kind::OpenCrate: OpenCrate(model, c, out); return;
    case Kind::ClosedCrate: ClosedCrate(model, c, out); return;
    case Kind::Worker: Worker(look, model, c, out); return;
    case Kind::Plain: break;
  }
  MeshInstance m;
  m.model = model;
  m.color = c;
  m.stripeShift = mesh.textureOffset.x + mesh.textureOffset.y;
  m.bevel =
      mesh.shape == engine::MeshRenderer::Shape::Sphere || mesh.shape == engine::MeshRenderer::Shape::Cone ? 0 : 0.04f;
  out.Add(ShapeMeshes::Of(mesh.shape), m);
}

}  // namespace desktop
