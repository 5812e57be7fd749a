// Base of everything the engine hands out handles to (objects and components).
// A handle (Ref) observes the object's life token and reads as dead once the object is freed.
#pragma once

#include <memory>

namespace engine {

class Object {
 public:
  Object() = default;
  // A copy is a new object: it never shares the original's life token.
  Object(const Object&) {}
  Object& operator=(const Object&) { return *this; }  // NOLINT(bugprone-unhandled-self-assignment): keeps nothing
  virtual ~Object() {
    if (life_) *life_ = nullptr;
  }

  // The shared cell that handles watch; created on first use so objects nobody refers to pay nothing.
  const std::shared_ptr<Object*>& LifeToken() {
    if (!life_) life_ = std::make_shared<Object*>(this);
    return life_;
  }

 private:
  std::shared_ptr<Object*> life_;
};

// A weak handle to an engine object: tests false after the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  Ref(T& p) { Reset(&p); }

  void Reset(T* p) {
    ptr_ = p;
    token_ = p ? static_cast<Object*>(p)->LifeToken() : nullptr;
  }
  T* get() const { return token_ && *token_ ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<Object*> token_;
};

}  // namespace engine
