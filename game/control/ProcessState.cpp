/*
 * Resets the framework's state first and then the game's statics: the controller pointer is only
 * cleared, not destroyed, both boost multipliers return to 1 and the boost flags to false.
 */
#include "game/control/ProcessState.h"

#include "framework/boot/ProcessState.h"
#include "game/control/GameManager.h"
#include "game/line/RunTally.h"
#include "game/line/EnterMachineController.h"
#include "game/line/OperatorController.h"

void ResetProcessState() {
  Velmora::ResetProcessState();
  GameManager::Instance = nullptr;
  GameManager::RewardSpeedMultp = 1;
  GameManager::RewardPriceMultp = 1;
  OperatorController::fast = false;
  OperatorController::tapFast = false;
  OperatorController::doublePay = false;
  EnterMachineController::fast = false;
  EnterMachineController::tapFast = false;
  RunTally::Reset();
}
