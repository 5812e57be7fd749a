// Triangle lists of the shapes made in code, each filling the unit cube centred on the origin.
// Normals are not stored: the shader shades each triangle flat from its screen derivatives.
#pragma once

#include <vector>

#include "platform/engine/Render.h"

namespace desktop {

struct ShapeVertex {
  float x, y, z;
  float stripes;  // 1 on the faces that carry a belt's scrolling stripes
};

class ShapeMeshes {
 public:
  // The triangles (three vertices each) of one shape.
  static std::vector<ShapeVertex> Make(engine::MeshRenderer::Shape shape);
  static constexpr int kShapeCount = 5;
};

}  // namespace desktop
