// How the renderer dresses what the scenes hold: the scenes give each thing one plain shape and
// mark with an engine::Look what it is (the hall's ground, a floor, a stand's table, a belt, the
// entry machine, a crate, a worker and its model); the renderer draws each marked thing as a
// model of several bevelled parts, and anything unmarked as its own shape. Nothing here changes
// the scene.
#pragma once

#include "platform/desktop/MeshLibrary.h"
#include "platform/desktop/ShapeMeshes.h"
#include "platform/engine/Look.h"
#include "platform/engine/Math.h"

namespace engine {
class MeshRenderer;
}  // namespace engine

namespace desktop {

// Where the parts of a look go.
class PartSink {
 public:
  virtual ~PartSink() = default;
  virtual void Add(MeshShape shape, const MeshInstance& part) = 0;
  // The colour of the hall's ground, which lies under everything and reaches the horizon.
  virtual void Ground(engine::Color color) = 0;
};

class ModelLooks {
 public:
  // The worker models, the person first and then the machines from the smallest to the largest.
  static constexpr int kWorkerModels = 6;

  // The object's look: its enabled engine::Look, or the plain look of an unmarked object.
  static const engine::Look& Of(const engine::GameObject& go);
  // The look of an object that carries no enabled engine::Look: its mesh's own shape.
  static const engine::Look& Plain();
  // Appends the parts of the look for an object drawn with `model` (its world matrix, moved by
  // any animator motion), its mesh's shape and the colour it is drawn in (the mesh's own, or
  // tinted while the mesh is boosted).
  static void Append(const engine::Look& look, const engine::MeshRenderer& mesh, engine::Color color,
                     const engine::Mat4& model, PartSink& out);
  static void Append(const engine::Look& look, const engine::MeshRenderer& mesh, const engine::Mat4& model,
                     PartSink& out) {
    Append(look, mesh, mesh.color, model, out);
  }
};

}  // namespace desktop
