// One simulated play session: the real game headless with the fixed clock, the bot playing by a
// policy, and the figures the report needs gathered as it goes.
#pragma once

#include <functional>
#include <string>

#include "app/Options.h"
#include "app/SimReport.h"
#include "game/control/AutoPlayPolicy.h"

struct SimOptions {
  double minutes = 240;
  AutoPlayPolicy::Style style = AutoPlayPolicy::Style::Greedy;
  Options game;  // remote config, ads and data folder as the game takes them
};

// Runs one session with this seed; progress(fraction) is called now and then.
SimRun RunSimulation(const SimOptions& options, unsigned seed, const std::function<void(double)>& progress);
