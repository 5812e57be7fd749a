// Advances the running tweens once per frame by the game frame time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class Transform;
class GameObject;

class TweenRunner {
 public:
  enum class Kind : uint8_t { Move, MoveLocalX, RotateLocal, Scale };

  uint64_t Start(Transform& t, Kind kind, Vec3 target, float duration);
  void Kill(uint64_t id);
  void KillAll(const Transform& t);
  bool IsRunning(uint64_t id) const;
  // Steps every tween by dt; finished ones land exactly on their targets.
  void Advance(float dt);
  size_t runningCount() const { return tweens_.size(); }

 private:
  struct Tween {
    uint64_t id;
    Ref<GameObject> target;
    Kind kind;
    Vec3 from, to;
    Quat fromRot, toRot;
    float duration, elapsed;
    uint64_t born;  // Advance count when made: a tween first moves in the frame after it was made
  };
  void Begin(Tween& tw, Transform& t);
  static void Apply(Tween& tw, Transform& t, float k);

  std::vector<Tween> tweens_;
  uint64_t nextId_ = 1;
  uint64_t advances_ = 0;
};

}  // namespace engine
