// Short-lived presentation effects the game raises and a renderer draws over the world: a label
// that rises and fades, sprites that fly from a point of the scene to a widget, and a squash of an
// object. They change nothing of the game and are never saved. In a world that nobody draws (a
// headless run) raising one costs one test and keeps nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class GameObject;

class Effects {
 public:
  // A text at a point of the scene, rising and fading over its life.
  struct Label {
    std::string text;
    Vec3 position{0, 0, 0};  // world position it starts at
    Color color{1, 1, 1, 1};
    float age = 0, life = 1;  // real seconds
    // Whose it is (0: nobody's), and the amount it shows for a caller that gathers into it.
    uintptr_t key = 0;
    double amount = 0;
  };
  // count sprites leaving a point of the scene one after the other for the widget target, read
  // where the widget is while they fly.
  struct Flight {
    Vec3 from{0, 0, 0};
    Ref<GameObject> target;
    std::string sprite;
    int count = 1;
    float age = 0, life = 1;
  };
  // An object drawn squashed and stretched about its origin for a moment, its transform untouched.
  struct Squash {
    Ref<GameObject> object;
    float age = 0, life = 0.3f;
  };

  // Set by a host that draws the world; until then raising an effect does nothing.
  void SetShown(bool shown) { shown_ = shown; }
  bool shown() const { return shown_; }

  // The label raised, or nullptr while nobody draws the world.
  Label* FloatLabel(std::string text, Vec3 position, Color color, float life, uintptr_t key = 0);
  // The showing label raised under key (not 0), or nullptr: a caller that keeps one label per
  // key at a time writes into it instead of raising another.
  Label* LabelOf(uintptr_t key);
  void FlyTo(Vec3 from, GameObject& target, std::string sprite, int count, float life);
  void SquashObject(GameObject& object, float life);
  // True the first time a mark (0..63) is asked for while shown; says "first appearance" for
  // effects that introduce something once per run.
  bool FirstTime(int mark);

  // Ages every effect by realSeconds and drops the ended ones and those whose object is gone.
  void Advance(float realSeconds);
  // Forgets every effect and mark (a scene change, a test).
  void Clear();

  const std::vector<Label>& labels() const { return labels_; }
  const std::vector<Flight>& flights() const { return flights_; }
  const std::vector<Squash>& squashes() const { return squashes_; }
  // The squash of object, or nullptr.
  const Squash* SquashOf(const GameObject& object) const;

  // Share 0..1 of its life an effect of this age has lived.
  static float Progress(float age, float life) { return life > 0 ? (age < life ? age / life : 1.0f) : 1.0f; }

  // The most effects of each kind kept at once: a busy line drops the oldest instead of growing.
  static constexpr size_t kMaxLabels = 48, kMaxFlights = 6, kMaxSquashes = 16;

 private:
  bool shown_ = false;
  uint64_t marks_ = 0;
  std::vector<Label> labels_;
  std::vector<Flight> flights_;
  std::vector<Squash> squashes_;
};

}  // namespace engine
