// Owns a set of GameObjects: the running world's live objects, or the objects of one prefab.
// Hierarchy links live in the transforms; ownership is flat so re-parenting costs nothing here.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class World;

class ObjectSpace {
 public:
  ObjectSpace(World* world, bool live);
  ~ObjectSpace();
  ObjectSpace(const ObjectSpace&) = delete;
  ObjectSpace& operator=(const ObjectSpace&) = delete;

  // A new object, active, at the local origin of parent (or of the world).
  GameObject& Create(std::string name, Transform* parent = nullptr);
  // Frees one object now; its children must be gone or re-parented already.
  void Free(GameObject& object);
  // Drops the slots of freed objects; called once per frame.
  void Compact();

  bool live() const { return live_; }
  World* world() const { return world_; }
  // Objects in creation order; entries may be null until the next Compact.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

 private:
  World* world_;
  bool live_;
  bool holes_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

}  // namespace engine
