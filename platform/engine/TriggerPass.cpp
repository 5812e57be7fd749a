#include "platform/engine/TriggerPass.h"

#include <algorithm>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Physics.h"

namespace engine {
namespace {
uint64_t g_epoch = 1;

uint64_t Key(const Collider* a, const Collider* b) {
  uint64_t x = a->serial(), y = b->serial();
  if (x > y) std::swap(x, y);
  return (x << 32) | y;
}

// Exact test behind the box test, where a sphere is involved.
bool Touch(Collider* a, Collider* b) {
  const SphereCollider* sa = a->AsSphere();
  const SphereCollider* sb = b->AsSphere();
  if (!sa && !sb) return true;
  if (sa && sb) {
    const float r = sa->worldRadius() + sb->worldRadius();
    const Vec3 d = sa->worldCenter() - sb->worldCenter();
    return glm::dot(d, d) <= r * r;
  }
  const SphereCollider* s = sa ? sa : sb;
  const Bounds& box = (sa ? b : a)->worldBounds();
  const Vec3 c = s->worldCenter();
  const Vec3 p = glm::clamp(c, box.min, box.max);
  const float r = s->worldRadius();
  return glm::dot(c - p, c - p) <= r * r;
}
}  // namespace

void TriggerPass::HierarchyChanged() { ++g_epoch; }
uint64_t TriggerPass::hierarchyEpoch() { return g_epoch; }

void TriggerPass::Add(Collider& c) {
  if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) colliders_.push_back(&c);
}

void TriggerPass::Remove(Collider& c) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
  // A collider switched off ends its contacts: switched on again, it enters again.
  const uint64_t s = c.serial();
  contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                 [s](uint64_t k) { return (k >> 32) == s || (k & 0xffffffffu) == s; }),
                  contacts_.end());
  for (auto& e : enters_)
    if (e.first == &c || e.second == &c) e = {nullptr, nullptr};
}

void TriggerPass::AddBody(Rigidbody& b) {
  if (std::find(bodies_.begin(), bodies_.end(), &b) == bodies_.end()) bodies_.push_back(&b);
}

void TriggerPass::RemoveBody(Rigidbody& b) { std::erase(bodies_, &b); }

void TriggerPass::Step(float dt) {
  MoveBodies(dt);
  FindContacts();
  RaiseEnters();
}

void TriggerPass::MoveBodies(float dt) {
  if (dt <= 0) return;
  for (Rigidbody* body : bodies_) {
    if (body->isKinematic) continue;
    if (body->useGravity) body->velocity += gravity * dt;
    Transform& t = body->transform();
    t.SetPosition(t.position() + body->velocity * dt);
  }
}

void TriggerPass::FindContacts() {
  // Each collider's box and body, taken once: the sweep looks at them many times.
  boxes_.clear();
  for (Collider* c : colliders_) boxes_.push_back({c, c->worldBounds(), c->attachedRigidbody()});
  // Insertion sort: the order barely changes from frame to frame.
  for (size_t i = 1; i < boxes_.size(); ++i) {
    const Box b = boxes_[i];
    size_t j = i;
    while (j > 0 && boxes_[j - 1].bounds.min.x > b.bounds.min.x) {
      boxes_[j] = boxes_[j - 1];
      --j;
    }
    boxes_[j] = b;
  }
  for (size_t i = 0; i < boxes_.size(); ++i) colliders_[i] = boxes_[i].collider;
  found_.clear();
  enters_.clear();
  struct Hit {
    uint64_t key;
    Collider* a;
    Collider* b;
  };
  static thread_local std::vector<Hit> hits;
  hits.clear();
  const size_t n = boxes_.size();
  for (size_t i = 0; i < n; ++i) {
    const Box& a = boxes_[i];
    for (size_t j = i + 1; j < n; ++j) {
      const Box& b = boxes_[j];
      if (b.bounds.min.x > a.bounds.max.x) break;
      if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
      if ((!a.body && !b.body) || a.body == b.body) continue;
      if (!a.bounds.Overlaps(b.bounds) || !Touch(a.collider, b.collider)) continue;
      hits.push_back({Key(a.collider, b.collider), a.collider, b.collider});
    }
  }
  std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.key < y.key; });
  for (const Hit& h : hits) {
    found_.push_back(h.key);
    if (!std::binary_search(contacts_.begin(), contacts_.end(), h.key)) enters_.emplace_back(h.a, h.b);
  }
  contacts_.swap(found_);
}

void TriggerPass::RaiseEnters() {
  // Handlers may switch colliders off (Remove clears their pending entries) or add colliders.
  for (size_t i = 0; i < enters_.size(); ++i) {
    auto [a, b] = enters_[i];
    if (!a || !b) continue;
    for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
      if (!enters_[i].first) break;
      GameObject& go = self->gameObject();
      if (!go.activeInHierarchy()) continue;
      const size_t count = go.components().size();
      for (size_t k = 0; k < count && k < go.components().size(); ++k) {
        Component* comp = go.components()[k].get();
        if (comp->enabled()) comp->OnTriggerEnter(*other);
        if (!enters_[i].first) break;
      }
    }
  }
  enters_.clear();
}

Collider* TriggerPass::Raycast(Vec3 origin, Vec3 dir) const {
  Collider* best = nullptr;
  float bestT = std::numeric_limits<float>::max();
  for (Collider* c : colliders_) {
    const Bounds& b = c->worldBounds();
    float t0 = 0, t1 = bestT;
    bool hit = true;
    for (int k = 0; k < 3 && hit; ++k) {
      if (std::abs(dir[k]) < 1e-9f) {
        hit = origin[k] >= b.min[k] && origin[k] <= b.max[k];
        continue;
      }
      float ta = (b.min[k] - origin[k]) / dir[k], tb = (b.max[k] - origin[k]) / dir[k];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      hit = t0 <= t1;
    }
    if (hit && t0 < bestT) {
      bestT = t0;
      best = c;
    }
  }
  return best;
}

}  // namespace engine
