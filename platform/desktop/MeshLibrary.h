// The shapes on the GPU, one vertex array each, drawn instanced: a frame uploads every
// instance once and issues one call per shape and pass. The lit pass shades with the sun, the
// sky and the shadow map; the depth pass draws the same instances from the sun into that map.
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

// How a surface is patterned on top of its colour. A slab is plain but casts no shadow: it lies
// flat, and its edge would only draw a jagged line on the floor.
enum class Surface { Plain = 0, FloorTiles = 1, Ground = 2, Hazard = 3, Slab = 4 };

// One drawn shape: where, in which colour, and how its surface is finished.
struct MeshInstance {
  engine::Mat4 model{1.0f};
  engine::Color color;
  float stripeShift = 0;  // a belt's texture offset, in stripes
  float glow = 0;         // 0 lit by the sun, 1 its own colour at full brightness; glowing casts no shadow
  float bevel = 0;        // width of the bevelled edges in world units (bevelled shapes only)
  float surface = 0;      // a Surface
};

class MeshLibrary {
 public:
  MeshLibrary() = default;
  ~MeshLibrary();
  MeshLibrary(const MeshLibrary&) = delete;
  MeshLibrary& operator=(const MeshLibrary&) = delete;

  // Uploads the shapes and builds the shaders; false with the reason on failure.
  bool Create(std::string* error);
  // Sends this frame's instances (all shapes, back to back).
  void Upload(const std::vector<MeshInstance>& instances);
  // Starts the depth pass seen from the sun (the shadow map's framebuffer bound by the caller)
  // over its own instances, which later Draw calls index.
  void BeginDepth(const engine::Mat4& lightViewProjection, const std::vector<MeshInstance>& casters);
  // Starts the lit pass: the camera, and the shadow map (a depth texture seen through
  // lightViewProjection) on texture unit 0.
  void BeginLit(const CameraView& view, const engine::Mat4& lightViewProjection, unsigned shadowTexture);
  // Starts drawing slabs of the hall's ground: flat, facing up and in the sun everywhere.
  void BeginGround(const CameraView& view);
  // Draws count instances of shape starting at first in the uploaded list, in the pass begun
  // last. Back faces are culled in the lit pass; mirrored instances (a negative scale) turn
  // their corners round and say so.
  // Returns the number of triangles drawn.
  int Draw(MeshShape shape, size_t first, size_t count, bool mirrored);

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  static Mesh Upload(const ShapeMesh& shape);
  std::array<Mesh, ShapeMeshes::kShapeCount> meshes_{};
  StreamBuffer instances_, casters_;
  // A lit program and its uniforms.
  struct Lit {
    ShaderProgram program;
    int viewProjection = -1, light = -1, shadow = -1, axes = -1, sun = -1, sunColor = -1, sky = -1, ground = -1;
    bool Build(const char* vertex, const char* fragment, std::string* error);
    void Begin(const CameraView& view, const engine::Mat4& lightViewProjection) const;
  };
  Lit lit_, ground_;
  const Lit* current_ = &lit_;
  ShaderProgram depth_;
  int depthViewProjection_ = -1, depthAxes_ = -1;
  bool depthPass_ = false;
};

}  // namespace desktop
