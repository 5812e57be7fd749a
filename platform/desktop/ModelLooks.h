// How the renderer dresses what the scenes hold: the scenes give each thing one plain shape, a
// name and a tag; the renderer recognises the hall's ground, the floor, the stand tables, the belts, the entry
// machine, the crates at the end of the line and the workers of every tier by them, and draws
// each as a model of several bevelled parts. Anything it does not recognise is drawn as its own
// shape. Nothing here changes the scene.
#pragma once

#include "platform/desktop/MeshLibrary.h"
#include "platform/desktop/ShapeMeshes.h"
#include "platform/engine/Math.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace desktop {

enum class LookKind { Plain, Hidden, Floor, Ground, Table, Belt, EntryMachine, OpenCrate, ClosedCrate, Worker };

struct Look {
  LookKind kind = LookKind::Plain;
  int tier = 0;         // workers: 1 the person, 2 to 6 the machines from smallest to largest
  bool flipped = false;  // workers: the belt is on the object's -X side rather than its +X side
};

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
  static constexpr int kTiers = 6;

  // The look of an object that carries a mesh.
  static Look Of(const engine::GameObject& go);
  // Appends the parts of the look for an object drawn with `model` (its world matrix, moved by
  // any animator motion), its mesh's shape and the colour it is drawn in (the mesh's own, or
  // tinted while the mesh is boosted).
  static void Append(const Look& look, const engine::MeshRenderer& mesh, engine::Color color, const engine::Mat4& model,
                     PartSink& out);
  static void Append(const Look& look, const engine::MeshRenderer& mesh, const engine::Mat4& model, PartSink& out) {
    Append(look, mesh, mesh.color, model, out);
  }

  // A filled box is drawn where its box stands, whatever its transform says: the box pays out
  // at its place on the line. True for the object that the renderer pins to its parent's origin.
  static bool PinnedToParent(const engine::GameObject& go);
  // Objects not drawn at all: the replacement crate while the filled one stands in its place.
  static bool HiddenWithChildren(const engine::GameObject& go);
};

}  // namespace desktop
