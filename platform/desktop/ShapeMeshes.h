// Indexed triangles of the shapes made in code, each filling the unit cube centred on the origin.
// Every face carries its own outward normal, so the shapes are shaded flat, face by face.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Render.h"

namespace desktop {

struct ShapeVertex {
  float x, y, z;
  float nx, ny, nz;  // the face's outward normal
  float stripes;     // 1 on the faces that carry a belt's scrolling stripes
};

struct ShapeMesh {
  std::vector<ShapeVertex> vertices;
  std::vector<uint16_t> indices;  // three per triangle
};

class ShapeMeshes {
 public:
  static ShapeMesh Make(engine::MeshRenderer::Shape shape);
  static constexpr int kShapeCount = 5;
};

}  // namespace desktop
