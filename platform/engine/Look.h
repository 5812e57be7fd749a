// What a drawn thing is, for a renderer that dresses plain shapes as models of several parts:
// the game marks its objects with a look where it builds them, and the renderer reads the look,
// never the object's name or tag. The kinds say how a thing is drawn, not what it does in the
// game. An object without a look is drawn as its mesh's own shape. Headless runs draw nothing.
#pragma once

#include <cstdint>

#include "platform/engine/CloneMap.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace engine {

class Look : public ComponentOf<Look> {
 public:
  // The model the object's mesh is drawn as; each fills the object's scaled unit cube.
  enum class Kind : uint8_t {
    Plain,         // the mesh's own shape
    Hidden,        // nothing: a neighbour's model draws it (an open crate's inside, a closed crate's lid)
    Floor,         // a tiled floor with painted edges
    Ground,        // the ground around the floors; its colour is the picture's clear colour
    Table,         // a slab on a darker foot
    Belt,          // a belt between rails, its stripes scrolled by the mesh's texture offset
    EntryMachine,  // the machine the products come out of, its chute on the -Z side
    OpenCrate,     // a crate with its flaps folded open
    ClosedCrate,   // a crate closed with a taped lid
    Worker,        // a worker standing on the bottom of its box, working towards +X
  };

  // drawing
  Kind kind = Kind::Plain;
  int index = 0;         // Worker: which model, 0 the person, then machines from the smallest; past the last, the last
  bool flipped = false;  // Worker: turned half round, working towards -X

  // placement of the object and everything under it
  bool pinned = false;         // drawn at rest at its parent's origin, wherever its own transform goes
  Ref<GameObject> replacedBy;  // while that object is active it stands in this one's place: none of this is drawn

  void VisitRefs(CloneMap& map) override { map(replacedBy); }

  // True while the object and its children are not to be drawn at all.
  bool Replaced() const {
    const GameObject* other = replacedBy.get();
    return other && other->activeSelf();
  }
};

}  // namespace engine
