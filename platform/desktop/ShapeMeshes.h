// Indexed triangles of the shapes made in code, each filling the unit cube centred on the origin.
// Boxes, belts, cylinders and hexagonal prisms have bevelled edges whose width is given in world
// units when drawing: every corner carries the direction it moves in as the bevel widens, so one
// mesh serves a thin pad and a long floor alike. Flat faces carry their own normal; round sides
// carry smooth ones.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Render.h"

namespace desktop {

struct ShapeVertex {
  float x, y, z;
  float nx, ny, nz;  // the outward normal
  float stripes;     // 1 on the faces that carry a belt's scrolling stripes
  float bx, by, bz;  // where the corner moves per world unit of bevel, along the object's axes
};

struct ShapeMesh {
  std::vector<ShapeVertex> vertices;
  std::vector<uint16_t> indices;  // three per triangle
};

// The scene's shapes first, in the order of engine::MeshRenderer::Shape, then the renderer's own.
// A cube is a box with sharp edges and a quarter of its triangles, for sparks and small parts;
// the low shapes are the round ones with few sides, for things small on the screen and for the
// shadow map, where the outline is all that shows.
enum class MeshShape { Box, Cylinder, Sphere, Belt, Cone, Hex, Cube, LowCylinder, LowSphere, LowCone, kCount };

class ShapeMeshes {
 public:
  static ShapeMesh Make(MeshShape shape);
  // The shape's stand-in with a fraction of its triangles and sharp edges (itself when it has
  // none).
  static MeshShape Simpler(MeshShape shape);
  static constexpr int kShapeCount = static_cast<int>(MeshShape::kCount);
  static MeshShape Of(engine::MeshRenderer::Shape shape) { return static_cast<MeshShape>(shape); }
  // Whether the shape's normals turn with the object's axes alone (bevelled shapes, whose edges
  // keep their world width) rather than with its scale (spheres and cones).
  static bool Bevelled(MeshShape shape) {
    return shape == MeshShape::Box || shape == MeshShape::Cylinder || shape == MeshShape::Belt ||
           shape == MeshShape::Hex || shape == MeshShape::LowCylinder;
  }
};

}  // namespace desktop
