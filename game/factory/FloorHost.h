// The game controller as the floors see it (GameManager implements it): besides what their line
// sees, the saved income of every factory and the purchase widgets a floor opens and closes. The
// floors and the economy holder find it here instead of including the controller.
#pragma once

#include <vector>

#include "game/line/LineContext.h"
#include "platform/engine.h"

class FloorHost : public LineHost {
 public:
  // The controller's purchase widgets, under the controller's names for them.
  struct PurchaseWidgets {
    engine::Button* AddOpButton = nullptr;
    engine::Button* UpgradeButton = nullptr;
    engine::Button* AddStandButton = nullptr;
    engine::Image* UpBack = nullptr;          // backdrop of the merge price
    engine::GameObject* UpTextObj = nullptr;  // holder of the merge price
  };
  virtual PurchaseWidgets Widgets() const = 0;
  // The saved income per second of each factory (the controller's MoneyPer).
  virtual const std::vector<double>& SavedIncome() const = 0;

  // The current world's running controller (GameManager::Instance()), or nullptr; the controller
  // sets itself when it wakes and clears itself when it goes.
  static FloorHost* Current() { return engine::Shared<CurrentHost>().host; }
  static void SetCurrent(FloorHost* host) { engine::Shared<CurrentHost>().host = host; }

 protected:
  ~FloorHost() = default;

 private:
  struct CurrentHost {
    FloorHost* host = nullptr;
  };
};
