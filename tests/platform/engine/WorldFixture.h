// A fresh headless world per test, stepped at 1/60 s, and a type that counts its live copies so
// tests can prove that captured values are freed.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/engine.h"
#include "tests/support/FrameSteps.h"

namespace enginetest {

using testing_support::kFrame;

struct WorldFixture : ::testing::Test {
  engine::World world;
  void Frames(int n) { testing_support::StepFrames(world, n); }
};

// Counts how many copies are alive; a value captured by a routine frame must die with it.
struct Counted {
  static inline int alive = 0;
  Counted() { ++alive; }
  Counted(const Counted&) { ++alive; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --alive; }
};

// A component with no behaviour of its own, to run routines and tweens on.
class Host : public engine::ComponentOf<Host> {};

// Runs an action in its first Update, so that tests can start things in the middle of a frame.
class OnFirstUpdate : public engine::ComponentOf<OnFirstUpdate> {
 public:
  std::function<void()> action;
  void Update() override {
    if (!action) return;
    auto run = std::move(action);
    action = nullptr;
    run();
  }
};

}  // namespace enginetest
