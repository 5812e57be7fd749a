// The shapes on the GPU, one vertex array each, drawn instanced: a frame uploads every
// instance once and issues one call per shape and pass.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/desktop/ShaderProgram.h"
#include "platform/desktop/ShapeMeshes.h"
#include "platform/desktop/StreamBuffer.h"
#include "platform/engine/Math.h"

namespace desktop {

class CameraView;

// One drawn shape: where, in which colour, and how its stripes are shifted.
struct MeshInstance {
  engine::Mat4 model{1.0f};
  engine::Color color;
  float stripeShift = 0;  // a belt's texture offset, in stripes
  float glow = 0;         // 0 lit by the sun, 1 its own colour at full brightness
  float unused[2] = {0, 0};
};

class MeshLibrary {
 public:
  MeshLibrary() = default;
  ~MeshLibrary();
  MeshLibrary(const MeshLibrary&) = delete;
  MeshLibrary& operator=(const MeshLibrary&) = delete;

  // Uploads the shapes and builds the shader; false with the reason on failure.
  bool Create(std::string* error);
  // Sends this frame's instances (all shapes, back to back) and sets the camera.
  void Begin(const CameraView& view, const std::vector<MeshInstance>& instances);
  // Draws count instances of shape starting at first in the uploaded list. Back faces are
  // culled; mirrored instances (a negative scale) turn their corners round and say so.
  void Draw(engine::MeshRenderer::Shape shape, size_t first, size_t count, bool mirrored);

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  std::array<Mesh, ShapeMeshes::kShapeCount> meshes_{};
  StreamBuffer instances_;
  ShaderProgram shader_;
  int viewProjection_ = -1;
};

}  // namespace desktop
