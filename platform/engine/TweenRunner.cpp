#include "platform/engine/TweenRunner.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/tween.h"

namespace engine {
namespace {
// Frame times do not add up exactly (60 x 1/60 s falls short of 1 s in float): a tween within this
// of its duration has arrived, so that it lands on the frame its duration names, not the one after.
constexpr double kSlack = 1e-6;
}  // namespace

uint64_t TweenRunner::Start(Transform& t, Kind kind, Vec3 target, float duration, int64_t frame) {
  Tween tw{nextId_++, Ref<GameObject>(&t.gameObject()), kind, {}, target, {}, {}, duration, 0, frame};
  Begin(tw, t);
  if (duration <= 0) {
    Apply(tw, t, 1);
    return tw.id;
  }
  tweens_.push_back(tw);
  return tw.id;
}

void TweenRunner::Begin(Tween& tw, Transform& t) {
  // The start value is taken when the tween is made, as tween libraries do.
  switch (tw.kind) {
    case Kind::Move: tw.from = t.position(); break;
    case Kind::MoveLocalX: tw.from = Vec3(t.localPosition().x, 0, 0); break;
    case Kind::RotateLocal:
      tw.fromRot = t.localRotation();
      tw.toRot = QuatFromEuler(tw.to);
      break;
    case Kind::Scale: tw.from = t.localScale(); break;
  }
}

void TweenRunner::Apply(Tween& tw, Transform& t, float k) {
  switch (tw.kind) {
    case Kind::Move: t.SetPosition(k >= 1 ? tw.to : glm::mix(tw.from, tw.to, k)); break;
    case Kind::MoveLocalX: {
      Vec3 p = t.localPosition();
      p.x = k >= 1 ? tw.to.x : tw.from.x + (tw.to.x - tw.from.x) * k;
      t.SetLocalPosition(p);
      break;
    }
    case Kind::RotateLocal:
      if (k >= 1)
        t.SetLocalEulerAngles(tw.to);
      else
        t.SetLocalRotation(glm::slerp(tw.fromRot, tw.toRot, k));
      break;
    case Kind::Scale: t.SetLocalScale(k >= 1 ? tw.to : glm::mix(tw.from, tw.to, k)); break;
  }
}

void TweenRunner::Advance(double dt, int64_t frame) {
  // Applying a tween runs no game code, so the list cannot change under this loop.
  size_t w = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween& tw = tweens_[i];
    GameObject* go = tw.target.get();
    if (!go || go->destroying()) continue;  // its transform is gone: end quietly
    if (tw.born < frame) {
      tw.elapsed += dt;
      const bool arrived = tw.elapsed + kSlack >= tw.duration;
      Apply(tw, go->transform(), arrived ? 1.0f : static_cast<float>(tw.elapsed / tw.duration));
      if (arrived) continue;
    }
    if (w != i) tweens_[w] = std::move(tw);
    ++w;
  }
  tweens_.resize(w);
}

void TweenRunner::Kill(uint64_t id) {
  const auto it = Find(id);
  if (it != tweens_.end()) tweens_.erase(it);
}

void TweenRunner::KillAll(const Transform& t) {
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [&t](const Tween& tw) { return tw.target.get() == &t.gameObject(); }),
                tweens_.end());
}

bool TweenRunner::IsRunning(uint64_t id) const { return Find(id) != tweens_.end(); }

std::vector<TweenRunner::Tween>::const_iterator TweenRunner::Find(uint64_t id) const {
  const auto it =
      std::lower_bound(tweens_.begin(), tweens_.end(), id, [](const Tween& t, uint64_t key) { return t.id < key; });
  return it != tweens_.end() && it->id == id ? it : tweens_.end();
}

}  // namespace engine

namespace tween {
using engine::TweenRunner;
using engine::World;
namespace {
int64_t Frame() { return World::Current().time().frameCount; }
}  // namespace

Tween Move(engine::Transform& t, engine::Vec3 target, float d) {
  return Tween(World::Current().tweens().Start(t, TweenRunner::Kind::Move, target, d, Frame()));
}
Tween MoveLocalX(engine::Transform& t, float x, float d) {
  return Tween(World::Current().tweens().Start(t, TweenRunner::Kind::MoveLocalX, engine::Vec3(x, 0, 0), d, Frame()));
}
Tween RotateLocal(engine::Transform& t, engine::Vec3 euler, float d) {
  return Tween(World::Current().tweens().Start(t, TweenRunner::Kind::RotateLocal, euler, d, Frame()));
}
Tween Scale(engine::Transform& t, engine::Vec3 target, float d) {
  return Tween(World::Current().tweens().Start(t, TweenRunner::Kind::Scale, target, d, Frame()));
}
void Kill(TweenId id) { World::Current().tweens().Kill(id); }
void KillAll(engine::Transform& t) { World::Current().tweens().KillAll(t); }
bool IsRunning(TweenId id) { return World::Current().tweens().IsRunning(id); }
}  // namespace tween
