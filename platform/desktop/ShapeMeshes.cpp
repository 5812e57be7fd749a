// Builds bevelled boxes, belts, cylinders and hexagonal prisms, smooth spheres and cones as
// indexed triangles.
#include "platform/desktop/ShapeMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace desktop {
namespace {

using engine::Vec3;
constexpr float kPi = 3.14159265f;
constexpr int kRoundSides = 12;  // sides of cylinders and cones
constexpr int kSphereSlices = 10, kSphereRings = 6;
constexpr int kCoarseSides = 8;      // sides of the low round shapes
constexpr float kProxyBevel = 0.1f;  // the bevel the faces are oriented and lit by when made

// A corner: its place on the unit cube, where it moves as the bevel widens, and its normal
// (zero: the flat normal of the face it belongs to).
struct P {
  Vec3 p;
  Vec3 o{0};
  Vec3 n{0};
  Vec3 proxy() const { return p + kProxyBevel * o; }
};

// Collects triangles, each turned to face outwards (every shape is convex around the origin)
// with counter-clockwise corners seen from outside; equal corners of one face are stored once.
struct Builder {
  ShapeMesh mesh;
  std::map<std::array<float, 10>, uint16_t> known;
  void Corner(const P& c, Vec3 n, float s) {
    const ShapeVertex v{c.p.x, c.p.y, c.p.z, n.x, n.y, n.z, s, c.o.x, c.o.y, c.o.z};
    const std::array<float, 10> key{v.x, v.y, v.z, v.nx, v.ny, v.nz, v.stripes, v.bx, v.by, v.bz};
    auto [it, added] = known.try_emplace(key, static_cast<uint16_t>(mesh.vertices.size()));
    if (added) mesh.vertices.push_back(v);
    mesh.indices.push_back(it->second);
  }
  void Tri(P a, P b, P c, float s = 0) {
    Vec3 n = glm::normalize(glm::cross(b.proxy() - a.proxy(), c.proxy() - a.proxy()));
    if (glm::dot(n, a.proxy() + b.proxy() + c.proxy()) < 0) {
      std::swap(b, c);
      n = -n;
    }
    // Rounded to keep the corners of one flat face equal despite float noise.
    auto normal = [&](const P& x) { return glm::round((x.n == Vec3(0) ? n : x.n) * 1e4f) / 1e4f; };
    Corner(a, normal(a), s);
    Corner(b, normal(b), s);
    Corner(c, normal(c), s);
  }
  // Four corners of one flat face, in any order.
  void Quad(std::array<P, 4> q, float s = 0) {
    Vec3 mid(0);
    for (const P& c : q) mid += c.proxy() / 4.0f;
    const Vec3 n = glm::normalize(glm::cross(q[1].proxy() - q[0].proxy(), q[2].proxy() - q[0].proxy()));
    const Vec3 u = glm::normalize(q[0].proxy() - mid), v = glm::cross(n, u);
    std::sort(q.begin(), q.end(), [&](const P& a, const P& b) {
      return std::atan2(glm::dot(a.proxy() - mid, v), glm::dot(a.proxy() - mid, u)) <
             std::atan2(glm::dot(b.proxy() - mid, v), glm::dot(b.proxy() - mid, u));
    });
    Tri(q[0], q[1], q[2], s);
    Tri(q[0], q[2], q[3], s);
  }
};

// The corner of the box at signs sg that belongs to the face across axis a: it moves inwards
// along the two other axes as the bevel widens.
P BoxCorner(Vec3 sg, int a) {
  Vec3 o = -sg;
  o[a] = 0;
  return {0.5f * sg, o};
}

void Cube(Builder& b) {
  const float h = 0.5f;
  const Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                     {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
  for (const auto& f : faces) b.Quad({P{p[f[0]]}, P{p[f[1]]}, P{p[f[2]]}, P{p[f[3]]}});
}

void Box(Builder& b, bool stripedTop) {
  auto sign = [](int bit, int i) { return (i >> bit) & 1 ? 1.0f : -1.0f; };
  // Six faces.
  for (int a = 0; a < 3; ++a)
    for (float s : {-1.0f, 1.0f}) {
      std::array<P, 4> q;
      for (int i = 0; i < 4; ++i) {
        Vec3 sg;
        sg[a] = s;
        sg[(a + 1) % 3] = sign(0, i);
        sg[(a + 2) % 3] = sign(1, i);
        q[static_cast<size_t>(i)] = BoxCorner(sg, a);
      }
      b.Quad(q, stripedTop && a == 1 && s > 0 ? 1.0f : 0.0f);
    }
  // The edge bevels between faces a and c, running along the third axis. The four round the
  // bottom face are left open: the camera looks down on every scene, and the slit they leave
  // faces the floor.
  for (int a = 0; a < 3; ++a) {
    const int c = (a + 1) % 3, along = (a + 2) % 3;
    for (int i = 0; i < 4; ++i) {
      if ((a == 1 && sign(0, i) < 0) || (c == 1 && sign(1, i) < 0)) continue;
      std::array<P, 4> q;
      for (int k = 0; k < 2; ++k) {
        Vec3 sg;
        sg[a] = sign(0, i);
        sg[c] = sign(1, i);
        sg[along] = k ? 1.0f : -1.0f;
        q[static_cast<size_t>(k * 2)] = BoxCorner(sg, a);
        q[static_cast<size_t>(k * 2 + 1)] = BoxCorner(sg, c);
      }
      b.Quad(q);
    }
  }
  // The four top corner bevels.
  for (int i = 0; i < 8; ++i) {
    const Vec3 sg{sign(0, i), sign(1, i), sign(2, i)};
    if (sg.y < 0) continue;
    b.Tri(BoxCorner(sg, 0), BoxCorner(sg, 1), BoxCorner(sg, 2));
  }
}

Vec3 Around(int i, int sides) {
  const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
  return {std::cos(a), 0, std::sin(a)};
}

// A prism standing along Y with a bevelled top rim: smooth sides make a cylinder, flat ones a
// hexagon. The bottom rim stays sharp: the camera looks down on every scene.
void Prism(Builder& b, int sides, bool smooth, bool bevelled = true) {
  const Vec3 up{0, 1, 0};
  const P top{0.5f * up}, bottom{-0.5f * up};
  for (int i = 0; i < sides; ++i) {
    const Vec3 d0 = Around(i, sides), d1 = Around(i + 1, sides);
    const Vec3 n0 = smooth ? d0 : Vec3(0), n1 = smooth ? d1 : Vec3(0);
    const Vec3 rim0 = 0.5f * (d0 + up), rim1 = 0.5f * (d1 + up);
    // The side's top corners sink by the bevel; the cap's edge moves in by it.
    const P side0{rim0, bevelled ? -up : Vec3(0), n0}, side1{rim1, bevelled ? -up : Vec3(0), n1};
    const P cap0{rim0, bevelled ? -d0 : Vec3(0), up}, cap1{rim1, bevelled ? -d1 : Vec3(0), up};
    b.Tri(top, cap0, cap1);
    if (bevelled) {
      const Vec3 e0 = smooth ? glm::normalize(d0 + up) : Vec3(0), e1 = smooth ? glm::normalize(d1 + up) : Vec3(0);
      b.Quad({P{cap0.p, cap0.o, e0}, P{cap1.p, cap1.o, e1}, P{side1.p, side1.o, e1}, P{side0.p, side0.o, e0}});
    }
    const P low0{0.5f * (d0 - up), Vec3(0), n0}, low1{0.5f * (d1 - up), Vec3(0), n1};
    b.Quad({side0, side1, low1, low0});
    b.Tri(bottom, {low0.p, Vec3(0), -up}, {low1.p, Vec3(0), -up});
  }
}

void Cone(Builder& b, int sides) {
  const P apex{{0, 0.5f, 0}}, bottom{{0, -0.5f, 0}};
  // Height 1 over radius 0.5: the side leans back by half a unit per unit out.
  auto slope = [](Vec3 d) { return glm::normalize(d + Vec3(0, 0.5f, 0)); };
  for (int i = 0; i < sides; ++i) {
    const Vec3 d0 = Around(i, sides), d1 = Around(i + 1, sides);
    const P a0{0.5f * d0 - Vec3(0, 0.5f, 0), Vec3(0), slope(d0)}, a1{0.5f * d1 - Vec3(0, 0.5f, 0), Vec3(0), slope(d1)};
    b.Tri(a0, {apex.p, Vec3(0), slope(glm::normalize(d0 + d1))}, a1);
    b.Tri(bottom, {a0.p}, {a1.p});
  }
}

Vec3 SpherePoint(int slice, int ring, int slices, int rings) {
  const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);
  const float phi = 2 * kPi * static_cast<float>(slice) / static_cast<float>(slices);
  return {0.5f * std::sin(theta) * std::cos(phi), 0.5f * std::cos(theta), 0.5f * std::sin(theta) * std::sin(phi)};
}

void Sphere(Builder& b, int slices, int rings) {
  auto at = [&](int s, int r) {
    const Vec3 p = SpherePoint(s, r, slices, rings);
    return P{p, Vec3(0), p * 2.0f};
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < slices; ++s) {
      if (r > 0) b.Tri(at(s, r), at(s + 1, r), at(s + 1, r + 1));
      if (r < rings - 1) b.Tri(at(s, r), at(s + 1, r + 1), at(s, r + 1));
    }
}

}  // namespace

ShapeMesh ShapeMeshes::Make(MeshShape shape) {
  Builder b;
  switch (shape) {
    case MeshShape::Box: Box(b, false); break;
    case MeshShape::Belt: Box(b, true); break;
    case MeshShape::Cylinder: Prism(b, kRoundSides, true); break;
    case MeshShape::Hex: Prism(b, 6, false); break;
    case MeshShape::Cone: Cone(b, kRoundSides); break;
    case MeshShape::Sphere: Sphere(b, kSphereSlices, kSphereRings); break;
    case MeshShape::Cube: Cube(b); break;
    case MeshShape::LowCylinder: Prism(b, kCoarseSides, true, false); break;
    case MeshShape::LowSphere: Sphere(b, kCoarseSides, 4); break;
    case MeshShape::LowCone: Cone(b, kCoarseSides); break;
    case MeshShape::kCount: break;
  }
  return std::move(b.mesh);
}

MeshShape ShapeMeshes::Simpler(MeshShape shape) {
  switch (shape) {
    case MeshShape::Box: return MeshShape::Cube;
    case MeshShape::Cylinder: return MeshShape::LowCylinder;
    case MeshShape::Sphere: return MeshShape::LowSphere;
    case MeshShape::Cone: return MeshShape::LowCone;
    default: return shape;
  }
}

}  // namespace desktop
