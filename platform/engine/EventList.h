// A list of parameterless callbacks authored with a scene or an asset and invoked in order. A
// callback bound to a target object is skipped once that object has been destroyed.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class EventList {
 public:
  using ListenerId = int;

  // A callback that needs nothing alive but itself.
  ListenerId AddListener(std::function<void()> call) { return Add(std::move(call), {}, false); }
  // A callback on target (a component or object): it runs only while target lives.
  ListenerId AddListener(Object& target, std::function<void()> call) {
    return Add(std::move(call), Ref<Object>(&target), true);
  }
  // Harmless for an id that was removed already.
  void RemoveListener(ListenerId id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Runs every callback in the order added; callbacks added meanwhile wait for the next Invoke.
  void Invoke() const {
    const std::vector<Entry> now = entries_;
    for (const Entry& e : now)
      if (!e.bound || e.target) e.call();
  }

 private:
  struct Entry {
    std::function<void()> call;
    Ref<Object> target;
    bool bound;
    ListenerId id;
  };
  ListenerId Add(std::function<void()> call, Ref<Object> target, bool bound) {
    entries_.push_back({std::move(call), std::move(target), bound, nextId_});
    return nextId_++;
  }
  std::vector<Entry> entries_;
  ListenerId nextId_ = 1;
};

}  // namespace engine
