#include "platform/engine/TriggerPass.h"

#include <algorithm>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Physics.h"

namespace engine {
namespace {
uint64_t Key(uint32_t x, uint32_t y) {
  if (x > y) std::swap(x, y);
  return (uint64_t{x} << 32) | y;
}

// Sorts slots by a key, keeping the order of equal keys; fast on the nearly sorted orders that
// carry over from the frame before.
template <class KeyOf>
void InsertionSort(std::vector<uint32_t>& order, KeyOf keyOf) {
  for (size_t i = 1; i < order.size(); ++i) {
    const uint32_t s = order[i];
    const float k = keyOf(s);
    size_t j = i;
    for (; j > 0 && keyOf(order[j - 1]) > k; --j) order[j] = order[j - 1];
    order[j] = s;
  }
}
}  // namespace

void TriggerPass::Add(Collider& c) {
  if (std::find(slots_.begin(), slots_.end(), &c) != slots_.end()) return;
  const auto slot = static_cast<uint32_t>(slots_.size());
  slots_.push_back(&c);
  boxes_.push_back({{}, nullptr, c.AsSphere(), c.serial(), 0, false});
  byX_.push_back(slot);
  sweep_.push_back(slot);
  laidOut_ = false;
}

void TriggerPass::Remove(Collider& c) {
  const auto it = std::find(slots_.begin(), slots_.end(), &c);
  if (it != slots_.end()) {
    const auto slot = static_cast<uint32_t>(it - slots_.begin());
    slots_.erase(it);
    boxes_.erase(boxes_.begin() + slot);
    for (auto* order : {&byX_, &sweep_}) {
      std::erase(*order, slot);
      for (uint32_t& s : *order)
        if (s > slot) --s;
    }
    // A collider switched off ends its contacts: switched on again, it enters again. The slots
    // after it move down by one.
    std::erase_if(contacts_, [slot](const Hit& h) { return h.a == slot || h.b == slot; });
    for (Hit& h : contacts_) {
      if (h.a > slot) --h.a;
      if (h.b > slot) --h.b;
    }
    laidOut_ = false;
  }
  for (auto& e : enters_)
    if (e.first == &c || e.second == &c) e = {nullptr, nullptr};
}

void TriggerPass::AddBody(Rigidbody& b) {
  if (std::find(bodies_.begin(), bodies_.end(), &b) == bodies_.end()) bodies_.push_back(&b);
}

void TriggerPass::RemoveBody(Rigidbody& b) { std::erase(bodies_, &b); }

void TriggerPass::Step(float dt) {
  MoveBodies(dt);
  TakeBoxes();
  SortSweep();
  Sweep();
  MergeContacts();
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

void TriggerPass::TakeBoxes() {
  // Each collider's box and body, taken once: the sweep looks at them many times. (Its shape and
  // serial were taken when it was added.)
  for (size_t s = 0; s < slots_.size(); ++s) {
    // Field by field: a whole Box built aside and copied in stalls on the partial stores.
    Box& b = boxes_[s];
    Collider* c = slots_[s];
    b.bounds = c->worldBounds();
    // The cached body while its ancestry stands, without the call.
    b.body = c->bodyStamp_ == c->gameObject().transform().ancestryStamp() ? c->body_ : c->attachedRigidbody();
    b.trigger = c->isTrigger;
  }
  InsertionSort(byX_, [this](uint32_t s) { return boxes_[s].bounds.min.x; });
  for (size_t i = 0; i < byX_.size(); ++i) boxes_[byX_[i]].rank = static_cast<uint32_t>(i);
}

void TriggerPass::SortSweep() {
  // The axis on which the boxes' lower corners spread furthest cuts most pairs short.
  Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Box& b : boxes_) {
    lo = glm::min(lo, b.bounds.min);
    hi = glm::max(hi, b.bounds.min);
  }
  const Vec3 spread = hi - lo;
  int axis = axis_;
  for (int k = 0; k < 3; ++k)
    if (spread[k] > spread[axis]) axis = k;
  const bool turned = axis != axis_;
  axis_ = axis;
  // The axis fixed at compile time: a vector indexed at run time is a branch per read.
  if (axis == 0) SortAlong<0>(turned);
  if (axis == 1) SortAlong<1>(turned);
  if (axis == 2) SortAlong<2>(turned);
}

template <int A>
void TriggerPass::SortAlong(bool turned) {
  const auto lo = [](const Bounds& b) { return A == 0 ? b.min.x : A == 1 ? b.min.y : b.min.z; };
  const auto hi = [](const Bounds& b) { return A == 0 ? b.max.x : A == 1 ? b.max.y : b.max.z; };
  const auto key = [this, &lo](uint32_t s) { return lo(boxes_[s].bounds); };
  if (turned)
    std::sort(sweep_.begin(), sweep_.end(), [&key](uint32_t a, uint32_t b) { return key(a) < key(b); });
  else
    InsertionSort(sweep_, key);
  spans_.resize(sweep_.size());
  for (size_t i = 0; i < sweep_.size(); ++i) {
    const uint32_t s = sweep_[i];
    const Box& b = boxes_[s];
    spans_[i] = {lo(b.bounds), hi(b.bounds), b.body, s, b.trigger, b.bounds};
  }
}

void TriggerPass::Sweep() {
  // Hits are written through a plain pointer into room made ahead (the vector's own push_back
  // reloads its ends after every store), and the room doubled when it runs out.
  hits_.resize(std::max<size_t>(hits_.capacity(), 16));
  Hit* out = hits_.data();
  Hit* end = out + hits_.size();
  const Span* spans = spans_.data();
  const size_t n = spans_.size();
  for (size_t i = 0; i < n; ++i) {
    const Span& a = spans[i];
    for (size_t j = i + 1; j < n; ++j) {
      const Span& b = spans[j];
      if (b.lo > a.hi) break;
      if (!a.trigger && !b.trigger) continue;
      if ((!a.body && !b.body) || a.body == b.body) continue;
      if (!a.bounds.Overlaps(b.bounds)) continue;
      const Box& ba = boxes_[a.slot];
      const Box& bb = boxes_[b.slot];
      if ((ba.sphere || bb.sphere) && !Touch(ba, bb)) continue;
      if (out == end) {
        const size_t count = hits_.size();
        hits_.resize(2 * count);
        out = hits_.data() + count;
        end = hits_.data() + hits_.size();
      }
      *out++ = {std::min(a.slot, b.slot), std::max(a.slot, b.slot)};
    }
  }
  hits_.resize(static_cast<size_t>(out - hits_.data()));
}

bool TriggerPass::Touch(const Box& a, const Box& b) const {
  // The exact test behind the box test, where a sphere is involved.
  if (a.sphere && b.sphere) {
    const float r = a.sphere->worldRadius() + b.sphere->worldRadius();
    const Vec3 d = a.sphere->worldCenter() - b.sphere->worldCenter();
    return glm::dot(d, d) <= r * r;
  }
  const SphereCollider* s = a.sphere ? a.sphere : b.sphere;
  const Bounds& box = (a.sphere ? b : a).bounds;
  const Vec3 c = s->worldCenter();
  const Vec3 p = glm::clamp(c, box.min, box.max);
  const float r = s->worldRadius();
  return glm::dot(c - p, c - p) <= r * r;
}

void TriggerPass::MergeContacts() {
  // A hit that was no contact the pass before is new; new contacts are raised in the order of
  // their pair keys.
  enters_.clear();
  fresh_.clear();
  if (!laidOut_) LayOutTouching();
  // Many frames find the very contacts of the frame before in the same sweep order: nothing is new.
  if (hits_.size() == contacts_.size() && std::equal(hits_.begin(), hits_.end(), contacts_.begin(), [](const Hit& x, const Hit& y) {
        return x.a == y.a && x.b == y.b;
      }))
    return;
  for (const Hit& h : hits_) {
    const size_t bit = Bit(h);
    if (!(touching_[bit >> 6] >> (bit & 63) & 1)) fresh_.push_back(h);
  }
  for (const Hit& h : contacts_) touching_[Bit(h) >> 6] = 0;
  for (const Hit& h : hits_) touching_[Bit(h) >> 6] |= uint64_t{1} << (Bit(h) & 63);
  contacts_.swap(hits_);
  if (fresh_.empty()) return;
  const auto key = [this](const Hit& h) { return Key(boxes_[h.a].serial, boxes_[h.b].serial); };
  std::sort(fresh_.begin(), fresh_.end(), [&key](const Hit& x, const Hit& y) { return key(x) < key(y); });
  // Of a new pair, the collider first in the X order is raised first.
  for (const Hit& h : fresh_) {
    const bool swap = boxes_[h.b].rank < boxes_[h.a].rank;
    enters_.emplace_back(slots_[swap ? h.b : h.a], slots_[swap ? h.a : h.b]);
  }
}

void TriggerPass::LayOutTouching() {
  stride_ = (slots_.size() + 63) / 64 * 64;
  touching_.assign(slots_.size() * stride_ / 64, 0);
  for (const Hit& h : contacts_) touching_[Bit(h) >> 6] |= uint64_t{1} << (Bit(h) & 63);
  laidOut_ = true;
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
  for (uint32_t s : byX_) {
    Collider* c = slots_[s];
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
