// A headless world with a game controller, a factory and its economy as plain holders (their own
// frame steps switched off), and makers for the line's parts: products, workers, pieces, boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "framework/boot/ProcessState.h"
#include "game/control/GameManager.h"
#include "game/factory/EconomyManager.h"
#include "game/factory/FactoryManager.h"
#include "game/line/BoxController.h"
#include "game/line/FinishManager.h"
#include "game/line/MoveTriggerController.h"
#include "game/line/OperatorController.h"
#include "game/line/ProductController.h"
#include "game/line/RunTally.h"
#include "platform/engine.h"
#include "tests/support/FrameSteps.h"

namespace linetest {

using testing_support::kFrame;

struct LineFixture : ::testing::Test {
  engine::World world;
  GameManager* gm = nullptr;
  FactoryManager* factory = nullptr;
  EconomyManager* economy = nullptr;

  LineFixture() {
    Velmora::ResetProcessState();
    gm = &Holder<GameManager>("Game");
    engine::GameObject& floor = world.CreateObject("Factory");
    factory = &floor.AddComponent<FactoryManager>();
    factory->SetEnabled(false);
    economy = &floor.AddComponent<EconomyManager>();
    economy->SetEnabled(false);
    economy->payment = {1, 10, 100, 1000, 10000, 100000};
    economy->paymentMultiplier = 1;
    economy->speedDown = 2;
    economy->speedUp = 4;
    economy->turnTime = 0.4f;
    economy->productSpeedUp = 1;
    factory->economy = economy;
    factory->boxCapacity = 10;
    GameManager::SetInstance(gm);
    gm->_currentFactory = factory;
  }
  ~LineFixture() override { Velmora::ResetProcessState(); }

  void Frames(int n, double dt = kFrame) { testing_support::StepFrames(world, n, dt); }
  void Seconds(double s, double dt = kFrame) { testing_support::StepSeconds(world, s, dt); }

  // A component on its own object whose frame steps are off: it only holds data.
  template <class T>
  T& Holder(const std::string& name) {
    T& c = world.CreateObject(name).AddComponent<T>();
    c.SetEnabled(false);
    return c;
  }

  // A product like the template's: tagged root with body and trigger, seven forms, a trail and
  // a turn trigger child.
  ProductController& MakeProduct(engine::Vec3 at = engine::Vec3(0)) {
    engine::GameObject& root = world.CreateObject("Product");
    root.SetTag("ProductObj");
    root.transform().SetPosition(at);
    root.AddComponent<engine::Rigidbody>();
    root.AddComponent<engine::BoxCollider>().size = engine::Vec3(0.5f);
    auto& p = root.AddComponent<ProductController>();
    for (int i = 0; i < 7; ++i) {
      engine::GameObject& form = world.CreateObject("Form" + std::to_string(i), &root.transform());
      form.SetActive(i == 0);
      p.Form.push_back(&form.transform());
    }
    p._trail = &root.AddComponent<engine::TrailRenderer>();
    engine::GameObject& turn = world.CreateObject("Turn", &root.transform());
    turn.AddComponent<engine::BoxCollider>().size = engine::Vec3(0.2f);
    turn.AddComponent<MoveTriggerController>()._parent = &root.transform();
    return p;
  }

  // A worker of a tier: tagged object with a trigger and its controller.
  engine::BoxCollider& MakeWorker(const std::string& tag, engine::Vec3 at = engine::Vec3(0, 0, -3)) {
    engine::GameObject& o = world.CreateObject("Worker " + tag);
    o.SetTag(tag);
    o.transform().SetPosition(at);
    o.AddComponent<OperatorController>();
    auto& c = o.AddComponent<engine::BoxCollider>();
    c.size = engine::Vec3(1, 1, 0.5f);
    return c;
  }

  // A stand conveyor piece tagged "Stand": an unscaled object with a long trigger along its -Z.
  engine::GameObject& MakePiece(engine::Vec3 at, float yawDegrees, float length = 6) {
    engine::GameObject& o = world.CreateObject("Piece");
    o.SetTag("Stand");
    o.transform().SetPosition(at);
    o.transform().SetLocalEulerAngles({0, yawDegrees, 0});
    auto& c = o.AddComponent<engine::BoxCollider>();
    c.size = engine::Vec3(1, 0.4f, length);
    c.center = engine::Vec3(0, 0, -length / 2);
    return o;
  }
};

// The form currently shown, or -1 when none or several are.
inline int ShownForm(const ProductController& p) {
  int shown = -1;
  for (size_t i = 0; i < p.Form.size(); ++i)
    if (p.Form[i]->gameObject().activeSelf()) {
      if (shown >= 0) return -1;
      shown = static_cast<int>(i);
    }
  return shown;
}

}  // namespace linetest
