// State the engine and the framework keep for one run (the settings assets, the tuning model, the
// installed services, the date-time source) but that a tool or a test may also set up before any
// world exists. The current world holds it, so that runs side by side on their own threads share
// none of it and a run's state goes with its world.
#pragma once

#include <memory>

#include "platform/engine/World.h"

namespace engine {

// The current world's T; with no world on this thread, the one T kept for what is done outside any
// world (set-up before the first world, a tool that runs none).
template <class T>
T& OfWorld() {
  if (World* w = World::CurrentOrNull()) return w->Shared<T>();
  static T outside;
  return outside;
}

// An installed service. One installed while a world is current belongs to that world; one
// installed outside any world serves every world that installs none of its own. A world that finds
// neither makes its own Fallback on first use, so that no two running worlds share one unasked.
template <class Interface, class Fallback>
class InstalledSlot {
 public:
  static Interface& Get() {
    Held& outside = OutsideAnyWorld();
    World* w = World::CurrentOrNull();
    if (!w) {
      if (outside.service) return *outside.service;
      Held& fallback = OutsideFallback();  // not installed: worlds still make their own
      if (!fallback.service) fallback.service = std::make_unique<Fallback>();
      return *fallback.service;
    }
    Held& own = w->Shared<Held>();
    if (own.service) return *own.service;
    if (outside.service) return *outside.service;
    own.service = std::make_unique<Fallback>();
    return *own.service;
  }
  // Null gives the world a new Fallback; outside any world, it leaves each world to make its own.
  static void Set(std::unique_ptr<Interface> service) {
    if (World* w = World::CurrentOrNull())
      w->Shared<Held>().service = service ? std::move(service) : std::make_unique<Fallback>();
    else
      OutsideAnyWorld().service = std::move(service);
  }

 private:
  struct Held {
    std::unique_ptr<Interface> service;
  };
  static Held& OutsideAnyWorld() {
    static Held held;
    return held;
  }
  static Held& OutsideFallback() {
    static Held held;
    return held;
  }
};

}  // namespace engine
