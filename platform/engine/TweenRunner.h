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

  // A tween made during (or after) frame `frame` first moves in the next frame's Advance, so that
  // it lands when the game time has grown by its duration.
  uint64_t Start(Transform& t, Kind kind, Vec3 target, float duration, int64_t frame);
  void Kill(uint64_t id);
  void KillAll(const Transform& t);
  // False once the tween has landed, was killed, or found its transform gone.
  bool IsRunning(uint64_t id) const;
  // Steps every tween by dt of frame `frame`; finished ones land exactly on their targets.
  void Advance(double dt, int64_t frame);
  size_t runningCount() const { return tweens_.size(); }

 private:
  struct Tween {
    uint64_t id;
    Ref<GameObject> target;
    Kind kind;
    Vec3 from, to;
    Quat fromRot, toRot;
    double duration, elapsed;
    int64_t born;  // frame it was made in
  };
  // tweens_ stays in order of id: new ones go last and removals keep the order.
  std::vector<Tween>::const_iterator Find(uint64_t id) const;
  void Begin(Tween& tw, Transform& t);
  static void Apply(Tween& tw, Transform& t, float k);

  std::vector<Tween> tweens_;
  uint64_t nextId_ = 1;
};

}  // namespace engine
