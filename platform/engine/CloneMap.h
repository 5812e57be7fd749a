// Maps objects and components of a tree being cloned to their copies. Components list their
// reference fields in VisitRefs; each one that points inside the original tree is rewritten.
#pragma once

#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Transform;

class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original] = copy; }

  // Rewrites p if it points into the cloned tree; leaves outside references alone.
  template <class T>
  void operator()(T*& p) const {
    static_assert(std::is_base_of_v<Object, T>);
    if (!p) return;
    auto it = map_.find(static_cast<const Object*>(p));
    if (it != map_.end()) p = static_cast<T*>(it->second);
  }
  // Transforms are mapped through their objects.
  void operator()(Transform*& t) const;
  template <class T>
  void operator()(Ref<T>& r) const {
    T* p = r.get();
    (*this)(p);
    r.Reset(p);
  }
  template <class T>
  void operator()(std::vector<T>& list) const {
    for (auto& e : list) (*this)(e);
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
