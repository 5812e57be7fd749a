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
// A corner's coordinate on axis k without glm's switch on the index.
float On(const Vec3& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }
}  // namespace

void Transform::NoteCollidersMoved() const {
  for (Collider* c = colliders_; c; c = c->nextOnObject_) c->pass_->Queue(*c);
}

TriggerPass::~TriggerPass() {
  // Objects may outlive the pass (a world's objects go after it): they must not reach it.
  for (Collider* c : slots_) {
    c->gameObject().transform().colliders_ = nullptr;
    c->pass_ = nullptr;
    c->nextOnObject_ = nullptr;
    c->queued_ = false;
  }
}

void TriggerPass::Add(Collider& c) {
  if (c.pass_ == this) return;
  const auto slot = static_cast<uint32_t>(slots_.size());
  slots_.push_back(&c);
  boxes_.push_back({{}, nullptr, c.AsSphere(), dynamic_cast<const BoxCollider*>(&c), c.serial(), false, {}, {}});
  byX_.push_back(slot);
  rank_.push_back(slot);
  lastMoved_.push_back(pass_);
  moving_.push_back(1);
  places_.emplace_back();
  c.pass_ = this;
  c.slot_ = slot;
  Transform& t = c.gameObject().transform();
  c.nextOnObject_ = t.colliders_;
  t.colliders_ = &c;
  Queue(c);
  xChanged_ = true;
  laidOut_ = false;
  moversChanged_ = true;
}

void TriggerPass::Remove(Collider& c) {
  if (c.pass_ == this) {
    const uint32_t slot = c.slot_;
    Unqueue(c);
    for (Collider** link = &c.gameObject().transform().colliders_; *link; link = &(*link)->nextOnObject_)
      if (*link == &c) {
        *link = c.nextOnObject_;
        break;
      }
    c.pass_ = nullptr;
    c.nextOnObject_ = nullptr;
    slots_.erase(slots_.begin() + slot);
    boxes_.erase(boxes_.begin() + slot);
    lastMoved_.erase(lastMoved_.begin() + slot);
    places_.erase(places_.begin() + slot);
    rank_.pop_back();
    for (uint32_t s = slot; s < slots_.size(); ++s) slots_[s]->slot_ = s;
    std::erase(byX_, slot);
    for (uint32_t& s : byX_)
      if (s > slot) --s;
    for (uint32_t i = 0; i < byX_.size(); ++i) rank_[byX_[i]] = i;
    // A collider switched off ends its contacts: switched on again, it enters again. The slots
    // after it move down by one.
    std::erase_if(contacts_, [slot](const Hit& h) { return h.a == slot || h.b == slot; });
    for (Hit& h : contacts_) {
      if (h.a > slot) --h.a;
      if (h.b > slot) --h.b;
    }
    // A mover's going leaves the resting ends as they are, but for the slots after it.
    std::erase(movingSlots_, slot);
    for (uint32_t& m : movingSlots_)
      if (m > slot) --m;
    if (moving_[slot]) {
      moversChanged_ = true;
      for (auto* ends : {&lowers_, &uppers_})
        for (End& e : *ends)
          if (e.slot > slot) --e.slot;
      for (uint32_t& r : restingSpheres_)
        if (r > slot) --r;
    } else {
      restingChanged_ = true;
    }
    moving_.erase(moving_.begin() + slot);
    laidOut_ = false;
  }
  for (auto& e : enters_)
    if (e.first == &c || e.second == &c) e = {nullptr, nullptr};
}

void TriggerPass::Queue(Collider& c) {
  if (c.queued_) return;
  c.queued_ = true;
  queued_.push_back(&c);
}

void TriggerPass::Unqueue(Collider& c) {
  if (!c.queued_) return;
  c.queued_ = false;
  std::erase(queued_, &c);
}

void TriggerPass::AddBody(Rigidbody& b) {
  if (std::find(bodies_.begin(), bodies_.end(), &b) == bodies_.end()) bodies_.push_back(&b);
}

void TriggerPass::RemoveBody(Rigidbody& b) { std::erase(bodies_, &b); }

void TriggerPass::Step(float dt) {
  ++pass_;
  MoveBodies(dt);
  CheckShapes();
  TakeMoved();
  SortByX();
  SortSets();
  if (!laidOut_) LayOutTouching();
  fresh_.clear();
  enters_.clear();
  contactsEnded_ = false;
  MoversWithResting();
  MoversWithMovers();
  FinishContacts();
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

Vec3 TriggerPass::ShapeOf(const Collider& c, const Box& b) const {
  if (b.box) return b.box->size;
  if (b.sphere) return Vec3(b.sphere->radius);
  return c.ShapeSize();
}

void TriggerPass::CheckShapes() {
  // The shape and the trigger flag are plain fields: a change of them is found by looking.
  for (size_t s = 0; s < slots_.size(); ++s) {
    Collider& c = *slots_[s];
    const Box& b = boxes_[s];
    if (c.queued_) continue;  // taken again anyway
    if (c.isTrigger != b.trigger || c.center != b.center || ShapeOf(c, b) != b.shape) Queue(c);
  }
}

void TriggerPass::TakeMoved() {
  for (Collider* c : queued_) {
    c->queued_ = false;
    const uint32_t s = c->slot_;
    Box& b = boxes_[s];
    const float oldX = b.bounds.min.x;
    Rigidbody* const oldBody = b.body;
    const bool oldTrigger = b.trigger;
    b.bounds = c->worldBounds();
    // The cached body while its ancestry stands, without the call.
    b.body = c->bodyStamp_ == c->gameObject().transform().ancestryStamp() ? c->body_ : c->attachedRigidbody();
    b.trigger = c->isTrigger;
    b.center = c->center;
    b.shape = ShapeOf(*c, b);
    // NaN never equals itself: a box that was or is NaN sorts again, as it always did.
    if (!(b.bounds.min.x == oldX)) xChanged_ = true;
    // What the pair test takes besides the box changed: its pairs are settled afresh.
    if (b.body != oldBody || b.trigger != oldTrigger) places_[s].settled = false;
    lastMoved_[s] = pass_;
    if (!moving_[s]) {
      moving_[s] = 1;
      restingChanged_ = true;
    }
  }
  queued_.clear();
  for (uint32_t s : movingSlots_)
    if (pass_ - lastMoved_[s] > kRestingPasses) {
      moving_[s] = 0;
      restingChanged_ = true;
    }
}

void TriggerPass::SortByX() {
  if (!xChanged_) return;
  xChanged_ = false;
  InsertionSort(byX_, [this](uint32_t s) { return boxes_[s].bounds.min.x; });
  for (uint32_t i = 0; i < byX_.size(); ++i) rank_[byX_[i]] = i;
}

void TriggerPass::SortSets() {
  if (!restingChanged_) {
    if (moversChanged_) ListMovers();
    return;
  }
  restingChanged_ = false;
  // The axis on which the boxes' lower corners spread furthest parts most pairs.
  Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const Box& b : boxes_) {
    lo = glm::min(lo, b.bounds.min);
    hi = glm::max(hi, b.bounds.min);
  }
  const Vec3 spread = hi - lo;
  for (int k = 0; k < 3; ++k)
    if (spread[k] > spread[axis_]) axis_ = k;
  uppers_.clear();
  lowers_.clear();
  restingSpheres_.clear();
  for (uint32_t s = 0; s < slots_.size(); ++s) {
    const Bounds& b = boxes_[s].bounds;
    places_[s].settled = false;
    if (moving_[s]) continue;
    if (boxes_[s].sphere) {
      restingSpheres_.push_back(s);
    } else if (On(b.min, axis_) == On(b.min, axis_) && On(b.max, axis_) == On(b.max, axis_)) {
      // A NaN end fails every comparison: such a box touches nothing and is left out.
      lowers_.push_back({On(b.min, axis_), s});
      uppers_.push_back({On(b.max, axis_), s});
    }
  }
  const auto byAt = [](const End& x, const End& y) { return x.at < y.at; };
  std::sort(lowers_.begin(), lowers_.end(), byAt);
  std::sort(uppers_.begin(), uppers_.end(), byAt);
  ListMovers();
}

void TriggerPass::ListMovers() {
  moversChanged_ = false;
  movingSlots_.clear();
  movers_.clear();
  for (uint32_t s = 0; s < slots_.size(); ++s)
    if (moving_[s]) {
      movingSlots_.push_back(s);
      movers_.push_back({0, 0, s, nullptr});
    }
  // The pairs of two movers as they stand, for the movers' sweep to end those that no longer touch.
  moverContacts_.clear();
  for (const Hit& h : contacts_)
    if (moving_[h.a] && moving_[h.b]) moverContacts_.push_back(h);
}

bool TriggerPass::Touches(uint32_t x, uint32_t y) const {
  const Box& a = boxes_[x];
  const Box& b = boxes_[y];
  if (!a.trigger && !b.trigger) return false;
  if ((!a.body && !b.body) || a.body == b.body) return false;
  if (!a.bounds.Overlaps(b.bounds)) return false;
  return !(a.sphere || b.sphere) || Touch(a, b);
}

void TriggerPass::SetTouching(const Hit& h, bool on) {
  const uint64_t bit = uint64_t{1} << (Bit(h) & 63);
  if (on)
    touching_[Bit(h) >> 6] |= bit;
  else
    touching_[Bit(h) >> 6] &= ~bit;
}

void TriggerPass::Settle(uint32_t x, uint32_t y) {
  const Hit h{std::min(x, y), std::max(x, y)};
  const bool now = Touches(x, y);
  if (now == Touching(h)) return;
  SetTouching(h, now);
  if (now)
    fresh_.push_back(h);
  else
    contactsEnded_ = true;
}

void TriggerPass::OthersOf(const Bounds& b, float out[4]) const {
  const int u = axis_ == 2 ? 0 : axis_ + 1, v = axis_ == 0 ? 2 : axis_ - 1;
  out[0] = On(b.min, u), out[1] = On(b.max, u), out[2] = On(b.min, v), out[3] = On(b.max, v);
}

void TriggerPass::QueryResting(uint32_t m) {
  for (const End& e : uppers_) Settle(m, e.slot);
  for (uint32_t r : restingSpheres_) Settle(m, r);
  Place& p = places_[m];
  const Bounds& b = boxes_[m].bounds;
  const float lo = On(b.min, axis_), hi = On(b.max, axis_);
  p.belowLo = static_cast<uint32_t>(
      std::lower_bound(uppers_.begin(), uppers_.end(), lo, [](const End& e, float x) { return e.at < x; }) -
      uppers_.begin());
  p.atOrBelowHi = static_cast<uint32_t>(
      std::upper_bound(lowers_.begin(), lowers_.end(), hi, [](float x, const End& e) { return x < e.at; }) -
      lowers_.begin());
  OthersOf(b, p.others);
  // A sphere's pairs are exact tests that any move may change; a NaN end compares with nothing.
  p.settled = !boxes_[m].sphere && lo == lo && hi == hi;
}

void TriggerPass::MoversWithResting() {
  for (uint32_t m : movingSlots_) {
    Place& p = places_[m];
    const Bounds& b = boxes_[m].bounds;
    float others[4];
    OthersOf(b, others);
    if (!p.settled || others[0] != p.others[0] || others[1] != p.others[1] || others[2] != p.others[2] ||
        others[3] != p.others[3]) {
      QueryResting(m);
      continue;
    }
    // Only a resting collider whose end this mover's end passed may have changed: its lower end
    // against their upper ends (lo <= r.hi), its upper end against their lower ends (hi >= r.lo).
    const float lo = On(b.min, axis_), hi = On(b.max, axis_);
    if (!(lo == lo && hi == hi)) {
      QueryResting(m);
      continue;
    }
    uint32_t a = p.belowLo;
    const uint32_t nu = static_cast<uint32_t>(uppers_.size());
    while (a < nu && uppers_[a].at < lo) Settle(m, uppers_[a++].slot);
    while (a > 0 && !(uppers_[a - 1].at < lo)) Settle(m, uppers_[--a].slot);
    p.belowLo = a;
    uint32_t c = p.atOrBelowHi;
    const uint32_t nl = static_cast<uint32_t>(lowers_.size());
    while (c < nl && lowers_[c].at <= hi) Settle(m, lowers_[c++].slot);
    while (c > 0 && lowers_[c - 1].at > hi) Settle(m, lowers_[--c].slot);
    p.atOrBelowHi = c;
    for (uint32_t r : restingSpheres_) Settle(m, r);
  }
}

void TriggerPass::MoversWithMovers() {
  for (Span& m : movers_) {
    const Box& b = boxes_[m.slot];
    m.lo = On(b.bounds.min, axis_);
    m.hi = On(b.bounds.max, axis_);
    m.body = b.body;
  }
  // The order of the pass before is nearly sorted still.
  for (size_t i = 1; i < movers_.size(); ++i) {
    const Span m = movers_[i];
    size_t j = i;
    for (; j > 0 && movers_[j - 1].lo > m.lo; --j) movers_[j] = movers_[j - 1];
    movers_[j] = m;
  }
  // A NaN end fails every comparison and meets no one.
  moverHits_.clear();
  const size_t n = movers_.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n && movers_[j].lo <= movers_[i].hi; ++j) {
      if (movers_[i].body == movers_[j].body) continue;  // one body's own colliders never touch
      const uint32_t x = movers_[i].slot, y = movers_[j].slot;
      if (!Touches(x, y)) continue;
      const Hit h{std::min(x, y), std::max(x, y)};
      moverHits_.push_back(h);
      if (!Touching(h)) {
        SetTouching(h, true);
        fresh_.push_back(h);
      }
    }
  // Pairs of movers touching before and not found now have ended.
  for (const Hit& h : moverContacts_) {
    const bool found =
        std::any_of(moverHits_.begin(), moverHits_.end(), [&h](const Hit& x) { return x.a == h.a && x.b == h.b; });
    if (!found) {
      SetTouching(h, false);
      contactsEnded_ = true;
    }
  }
  moverContacts_.swap(moverHits_);
}

void TriggerPass::FinishContacts() {
  if (contactsEnded_) std::erase_if(contacts_, [this](const Hit& h) { return !Touching(h); });
  contacts_.insert(contacts_.end(), fresh_.begin(), fresh_.end());
  if (fresh_.empty()) return;
  // New contacts are raised in the order of their pair keys; of a new pair, the collider first in
  // the X order is raised first.
  const auto key = [this](const Hit& h) { return Key(boxes_[h.a].serial, boxes_[h.b].serial); };
  std::sort(fresh_.begin(), fresh_.end(), [&key](const Hit& x, const Hit& y) { return key(x) < key(y); });
  for (const Hit& h : fresh_) {
    const bool swap = rank_[h.b] < rank_[h.a];
    enters_.emplace_back(slots_[swap ? h.b : h.a], slots_[swap ? h.a : h.b]);
  }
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
