// The running engine: live objects, the frame loop and its subsystems. One World is current at a
// time on each thread (the game's, a test's, one simulator run's); the static helpers (Time, Input,
// PlayerPrefs, FindObjectOfType, Instantiate, Destroy) act on the calling thread's.
#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Effects.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/MainThread.h"
#include "platform/engine/ObjectSpace.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/TriggerPass.h"
#include "platform/engine/TweenRunner.h"

namespace engine {

class PreferenceStore;
class Prefab;

class World {
 public:
  // Becomes the current world of the thread making it; the previous one is current again when this
  // one goes. A world is used on the thread that made it.
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Inline: the game reads its per-world state through it in every frame's hottest paths.
  static World& Current() {
    assert(current_ && "no engine::World exists: create one (tests: a World on the stack) first");
    return *current_;
  }
  static World* CurrentOrNull() { return current_; }

  // One frame of realSeconds of real time, in the order: time, posted work, input, triggers,
  // pending Starts, Updates, routines, tweens, routines that awaited a tween ended this frame,
  // destruction, scene load, preference commit, presentation effects.
  void Step(double realSeconds);

  // Tells every started, active component that the run stops or may be stopped unseen
  // (OnSuspend), then commits the preference writes at once instead of at the end of a frame.
  void Suspend();

  // objects
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Deep copy of original's tree (live or prefab) with its components; references inside the
  // tree point at the copies. Awake and OnEnable of the copies run before this returns.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Marks the object and its subtree; they are freed at the end of the frame.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  void DontDestroyOnLoad(GameObject& object);

  // The first live component of type T on an active object, or nullptr. T is a component class or
  // an interface that components implement.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) {
    return As<T>(FindByType(
        typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }, includeInactive));
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Component* c : AllOfType(
             typeid(T), [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }, includeInactive))
      out.push_back(As<T>(c));
    return out;
  }

  // While a Batch lives, Awake/OnEnable of new components wait; they run, in creation order, when
  // the last Batch ends. Scene builders use it so that wiring is complete before Awake.
  class Batch {
   public:
    explicit Batch(World& w);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    World& world_;
  };

  // State a game keeps for one world rather than for the process (its controller, boosts and
  // tallies): one T per world, made on first use and destroyed with the world after its objects,
  // so that worlds side by side (tests, the simulator's runs) share nothing and a new world starts
  // afresh.
  template <class T>
  T& Shared() {
    // Read in every frame's hottest paths: a look along a few keys, the newest types last. The key
    // is a constant's address, so that no process-wide id has to be handed out.
    const void* key = &kSharedKey<T>;
    for (size_t i = 0; i < sharedKeys_.size(); ++i)
      if (sharedKeys_[i] == key) return *static_cast<T*>(shared_[i].get());
    return MakeShared<T>(key);
  }

  // subsystems
  Time::State& time() { return time_; }
  Input& input() { return input_; }
  RoutineScheduler& routines() { return routines_; }
  TweenRunner& tweens() { return tweens_; }
  TriggerPass& triggers() { return triggers_; }
  SceneManager& scenes() { return scenes_; }
  MainThread& mainThread() { return mainThread_; }
  ObjectSpace& objects() { return objects_; }
  // What a renderer draws over the world for a moment; aged by real time at the end of each frame.
  Effects& effects() { return effects_; }
  // The preference store; a world without one set uses an in-memory store.
  PreferenceStore& prefs();
  void SetPrefs(std::unique_ptr<PreferenceStore> store);

  size_t updateListSize() const { return updateCount_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;

  // lifecycle plumbing, called by GameObject
  void OnAttached(Component& c);
  void Activate(Component& c);    // object became active in hierarchy (or component enabled)
  void Deactivate(Component& c);  // the reverse
  void JoinUpdates(Component& c);
  void LeaveUpdates(Component& c);
  void RunPendingAwakes();
  void RunPendingStarts();
  void RunUpdates();
  void FlushDestroyed();
  void FreeTree(GameObject& object);
  void Unregister(Component& c);
  void CloseTypeListHoles();
  static bool Findable(const Component* c, bool includeInactive);
  // Destroys every non-persistent root now; used by scene loads.
  void DestroySceneObjectsNow();

  Component* FindByType(std::type_index t, bool (*is)(Component*), bool includeInactive);
  std::vector<Component*> AllOfType(std::type_index t, bool (*is)(Component*), bool includeInactive);
  // A found component as T: a plain cast for component classes, across the class tree for an
  // interface.
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);
  }

  template <class T>
  static constexpr char kSharedKey = 0;
  template <class T>
  [[gnu::noinline]] T& MakeShared(const void* key) {
    // Made before it is listed: T's constructor may itself ask for shared state.
    auto made = std::make_shared<T>();
    T& out = *made;
    sharedKeys_.push_back(key);
    shared_.push_back(std::move(made));
    return out;
  }

  static inline thread_local World* current_ = nullptr;
  // Makes its world current from before the other members are made until after they are gone, so
  // that what an object or a service does while it is destroyed acts on its own world.
  class CurrentScope {
   public:
    explicit CurrentScope(World* w) : previous_(current_) { current_ = w; }
    ~CurrentScope() { current_ = previous_; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    World* previous_;
  };
  CurrentScope currentScope_{this};
  // First, so that they go last: objects may read the shared state while they are destroyed.
  std::vector<const void*> sharedKeys_;  // shared_[i] is the T whose kSharedKey<T> is sharedKeys_[i]
  std::vector<std::shared_ptr<void>> shared_;
  Time::State time_;
  ObjectSpace objects_;
  Input input_;
  RoutineScheduler routines_;
  TweenRunner tweens_;
  TriggerPass triggers_;
  SceneManager scenes_;
  MainThread mainThread_;
  Effects effects_;
  std::unique_ptr<PreferenceStore> prefs_;

  std::vector<Component*> updates_;  // entries become null when they leave; compacted per frame
  size_t updateCount_ = 0;
  bool updatesHoles_ = false;
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> startsRunning_;  // the pass RunPendingStarts is in
  std::vector<Component*> pendingAwakes_;
  int batchDepth_ = 0;
  std::vector<GameObject*> toDestroy_;
  std::vector<Component*> componentsToDestroy_;
  // Live components by exact type, in creation order. Node-based, so the lists stay put and each
  // component keeps a pointer to its own; freed ones are null until CloseTypeListHoles.
  std::unordered_map<std::type_index, std::vector<Component*>> byType_;
  std::vector<std::vector<Component*>*> typeListsWithHoles_;
};

// Shorthands on the current world.
inline GameObject& CreateObject(std::string name, Transform* parent = nullptr) {
  return World::Current().CreateObject(std::move(name), parent);
}
inline GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr) {
  return World::Current().Instantiate(original, parent);
}
inline GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation) {
  return World::Current().Instantiate(original, position, rotation);
}
inline void Destroy(GameObject& object) { World::Current().Destroy(object); }
inline void DontDestroyOnLoad(GameObject& object) { World::Current().DontDestroyOnLoad(object); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Current().FindObjectOfType<T>(includeInactive);
}
template <class T>
T& Shared() {
  return World::Current().Shared<T>();
}

}  // namespace engine
