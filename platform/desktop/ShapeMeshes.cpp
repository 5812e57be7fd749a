// Builds boxes, belts, cylinders, cones and spheres as indexed triangles.
#include "platform/desktop/ShapeMeshes.h"

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace desktop {
namespace {

using Shape = engine::MeshRenderer::Shape;
constexpr float kPi = 3.14159265f;
constexpr int kRoundSides = 20;                    // sides of cylinders and cones
constexpr int kSphereSlices = 14, kSphereRings = 8;

// Collects triangles, each turned to face outwards (every shape is convex around the origin)
// with counter-clockwise corners seen from outside; equal corners of one face are stored once.
struct Builder {
  ShapeMesh mesh;
  std::map<std::tuple<float, float, float, float, float, float, float>, uint16_t> known;
  void Corner(engine::Vec3 p, engine::Vec3 n, float s) {
    const ShapeVertex v{p.x, p.y, p.z, n.x, n.y, n.z, s};
    auto [it, added] = known.try_emplace({p.x, p.y, p.z, n.x, n.y, n.z, s}, static_cast<uint16_t>(mesh.vertices.size()));
    if (added) mesh.vertices.push_back(v);
    mesh.indices.push_back(it->second);
  }
  void Tri(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, float s = 0) {
    engine::Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    if (glm::dot(n, a + b + c) < 0) {
      std::swap(b, c);
      n = -n;
    }
    // Rounded to keep the corners of one flat face equal despite float noise.
    n = glm::round(n * 1e4f) / 1e4f;
    Corner(a, n, s);
    Corner(b, n, s);
    Corner(c, n, s);
  }
  void Quad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, float s = 0) {
    Tri(a, b, c, s);
    Tri(a, c, d, s);
  }
};

void Box(Builder& b, bool stripedTop) {
  const float h = 0.5f;
  const engine::Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                             {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  b.Quad(p[0], p[3], p[2], p[1]);                        // -Z
  b.Quad(p[4], p[5], p[6], p[7]);                        // +Z
  b.Quad(p[0], p[4], p[7], p[3]);                        // -X
  b.Quad(p[1], p[2], p[6], p[5]);                        // +X
  b.Quad(p[0], p[1], p[5], p[4]);                        // -Y
  b.Quad(p[3], p[7], p[6], p[2], stripedTop ? 1.f : 0);  // +Y
}

engine::Vec3 Rim(int i, float y) {
  const float a = 2 * kPi * static_cast<float>(i) / kRoundSides;
  return {0.5f * std::cos(a), y, 0.5f * std::sin(a)};
}

void Cylinder(Builder& b) {
  const engine::Vec3 top{0, 0.5f, 0}, bottom{0, -0.5f, 0};
  for (int i = 0; i < kRoundSides; ++i) {
    const engine::Vec3 a0 = Rim(i, -0.5f), a1 = Rim(i + 1, -0.5f), b0 = Rim(i, 0.5f), b1 = Rim(i + 1, 0.5f);
    b.Quad(a0, b0, b1, a1);
    b.Tri(top, b1, b0);
    b.Tri(bottom, a0, a1);
  }
}

void Cone(Builder& b) {
  const engine::Vec3 apex{0, 0.5f, 0}, bottom{0, -0.5f, 0};
  for (int i = 0; i < kRoundSides; ++i) {
    const engine::Vec3 a0 = Rim(i, -0.5f), a1 = Rim(i + 1, -0.5f);
    b.Tri(a0, apex, a1);
    b.Tri(bottom, a0, a1);
  }
}

engine::Vec3 SpherePoint(int slice, int ring) {
  const float theta = kPi * static_cast<float>(ring) / kSphereRings;
  const float phi = 2 * kPi * static_cast<float>(slice) / kSphereSlices;
  return {0.5f * std::sin(theta) * std::cos(phi), 0.5f * std::cos(theta), 0.5f * std::sin(theta) * std::sin(phi)};
}

void Sphere(Builder& b) {
  for (int r = 0; r < kSphereRings; ++r)
    for (int s = 0; s < kSphereSlices; ++s) {
      const engine::Vec3 a = SpherePoint(s, r), c = SpherePoint(s + 1, r + 1);
      const engine::Vec3 bb = SpherePoint(s + 1, r), d = SpherePoint(s, r + 1);
      if (r > 0) b.Tri(a, bb, c);
      if (r < kSphereRings - 1) b.Tri(a, c, d);
    }
}

}  // namespace

ShapeMesh ShapeMeshes::Make(Shape shape) {
  Builder b;
  switch (shape) {
    case Shape::Box: Box(b, false); break;
    case Shape::Belt: Box(b, true); break;
    case Shape::Cylinder: Cylinder(b); break;
    case Shape::Cone: Cone(b); break;
    case Shape::Sphere: Sphere(b); break;
  }
  return std::move(b.mesh);
}

}  // namespace desktop
