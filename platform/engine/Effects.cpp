// The presentation effects list: raising, ageing and the caps.
#include "platform/engine/Effects.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace engine {
namespace {
// Makes room for one more entry: the oldest goes when the list is full.
template <class T>
T& Append(std::vector<T>& list, size_t cap) {
  // New entries go to the back, so the front is the oldest: with a cap of 6, a seventh flight
  // removes the first.
  if (list.size() >= cap) list.erase(list.begin());
  return list.emplace_back();
}

// Ages first, then tests: life 0.3 at age 0.25 with dt 0.1 reaches 0.35 and goes in this call. The
// gone test ends an entry early.
template <class T, class Gone>
void Age(std::vector<T>& list, float dt, Gone gone) {
  for (T& e : list) e.age += dt;
  std::erase_if(list, [&](const T& e) { return e.age >= e.life || gone(e); });
}
}  // namespace

// The pointer leads into labels_, so use it at once: a later FloatLabel, Advance or Clear may move
// or remove the label.
Effects::Label* Effects::FloatLabel(std::string text, Vec3 position, Color color, float life, uintptr_t key) {
  if (!shown_) return nullptr;
  Label& l = Append(labels_, kMaxLabels);
  l.text = std::move(text);
  l.position = position;
  l.color = color;
  l.life = life;
  l.key = key;
  return &l;
}

Effects::Label* Effects::LabelOf(uintptr_t key) {
  // Unkeyed labels all carry 0, so a search for it would return somebody else's label.
  if (key == 0) return nullptr;
  for (Label& l : labels_)
    if (l.key == key) return &l;
  return nullptr;
}

void Effects::FlyTo(Vec3 from, GameObject& target, std::string sprite, int count, float life) {
  if (!shown_ || count <= 0) return;
  Flight& f = Append(flights_, kMaxFlights);
  f.from = from;
  f.target.Reset(&target);
  f.sprite = std::move(sprite);
  f.count = count;
  f.life = life;
}

void Effects::SquashObject(GameObject& object, float life) {
  if (!shown_) return;
  // A second squash of the same object starts it over instead of stacking.
  std::erase_if(squashes_, [&](const Squash& s) { return s.object.get() == &object; });
  Squash& s = Append(squashes_, kMaxSquashes);
  s.object.Reset(&object);
  s.life = life;
}

bool Effects::FirstTime(int mark) {
  // Shifting a 64-bit value by 64 or more is undefined, hence the range test. A call while not
  // shown leaves the mark unused for later.
  if (!shown_ || mark < 0 || mark >= 64) return false;
  const uint64_t bit = uint64_t{1} << mark;
  if (marks_ & bit) return false;
  marks_ |= bit;
  return true;
}

void Effects::Advance(float realSeconds) {
  if (labels_.empty() && flights_.empty() && squashes_.empty()) return;
  Age(labels_, realSeconds, [](const Label&) { return false; });
  Age(flights_, realSeconds, [](const Flight& f) { return !f.target; });
  Age(squashes_, realSeconds, [](const Squash& s) { return !s.object; });
}

void Effects::Clear() {
  labels_.clear();
  flights_.clear();
  squashes_.clear();
  // Marks start over too, so FirstTime can return true again; shown_ stays as the host set it.
  marks_ = 0;
}

const Effects::Squash* Effects::SquashOf(const GameObject& object) const {
  for (const Squash& s : squashes_)
    if (s.object.get() == &object) return &s;
  return nullptr;
}

}  // namespace engine
